// The change table's assembly without a display: which columns a movement of each bill type and
// sign reaches (worked out by hand from the column list), the other groups that take the types no
// group names, class sums along the parent chain, totals, closing and opening, the view's rows
// and its negated out columns.
#include "uMathPublic.h"
#include "uStringExGridCore.h"
#include "uWareChangeListRules.h"
#include <gtest/gtest.h>

namespace cl = changelist;

namespace {

// A class K with one ware W under it.
std::vector<cl::Ware> tree()
{
    cl::Ware k, w;
    k.SelfID = QStringLiteral("00001");
    k.ParentID = QStringLiteral("00000");
    k.CodeName = QStringLiteral("K");
    k.NodeSum = 1;
    k.NodeIndex = 1;
    w.SelfID = QStringLiteral("0000100001");
    w.ParentID = k.SelfID;
    w.CodeName = QStringLiteral("W");
    w.NodeIndex = 2;
    return {k, w};
}

} // namespace

TEST(ChangeListRules, EachTypeAndSignReachesItsGroup)
{
    const struct
    {
        int type;
        double q;
        int col;
    } cases[] = {
        {112, 5, 13},   {122, 5, 16},   {116, 5, 19},   {135, 5, 22},   {134, 5, 25},   {148, 5, 28},   {142, 5, 31},
        {136, 5, 34},   {137, 5, 37},   {222, 5, 40},   {223, 5, 43},   {153, 5, 46},   {155, 5, 49},   {131, 5, 52},
        {144, 5, 55},   {147, 5, 58},   {138, 5, 64},   {161, 5, 67},   {165, 5, 70},   {167, 5, 73},   {170, 5, 76},
        {119, 5, 79},   {120, 5, 82},   {224, 5, 85},   {227, 5, 88},   {115, -5, 97},  {121, -5, 100}, {113, -5, 103},
        {135, -5, 106}, {133, -5, 109}, {149, -5, 112}, {141, -5, 115}, {136, -5, 118}, {137, -5, 121}, {222, -5, 124},
        {223, -5, 127}, {151, -5, 133}, {157, -5, 136}, {132, -5, 139}, {145, -5, 142}, {146, -5, 145}, {138, -5, 148},
        {162, -5, 151}, {164, -5, 154}, {168, -5, 157}, {169, -5, 160}, {119, -5, 163}, {120, -5, 166}, {225, -5, 169},
        {226, -5, 172},
        // A price change of quantity 0 moves value out; types no group names go to the other
        // groups by their sign (materials, value adjustments, anything new).
        {138, 0, 148},  {179, -5, 175}, {150, 0, 175},  {150, 5, 91},   {999, 5, 91},   {999, -5, 175},
    };
    for (const auto& k : cases) {
        TStringExGridCore g;
        cl::BuildData(g, tree(), {{QStringLiteral("0000100001"), k.type, k.q, 2 * k.q, 10}}, {}, {});
        const QString what = QStringLiteral("%1 of %2").arg(k.type).arg(k.q);
        for (int row : {1, 2}) {
            EXPECT_EQ(g.GetCells(k.col, row), RoundToKindStr(1, k.q)) << what.toStdString() << " row " << row;
            EXPECT_EQ(g.GetCells(k.col + 1, row), RoundToKindStr(1, 2 * k.q)) << what.toStdString();
            EXPECT_EQ(g.GetCells(k.col + 2, row), QStringLiteral("10")) << what.toStdString();
        }
        // The totals count every group, the other groups too, and the opening is what the
        // closing (nothing in stock now) was before them.
        const bool in = k.col < cl::cFirstOut;
        EXPECT_EQ(g.GetCells(in ? cl::cInTotal + 2 : cl::cOutTotal + 2, 2), QStringLiteral("10")) << what.toStdString();
        EXPECT_EQ(g.GetCells(cl::cOpen + 2, 2), QStringLiteral("-10")) << what.toStdString();
        int filled = 0;
        for (int c = cl::cFirstIn; c < cl::cClose; ++c)
            filled += g.GetCells(c, 2).isEmpty() ? 0 : 1;
        // Its group and its side's totals, nothing else (a total of 0 is blank).
        EXPECT_EQ(filled, k.q == 0 ? 4 : 6) << what.toStdString();
    }
}

TEST(ChangeListRules, ClosingOpeningTotalsAndTheView)
{
    TStringExGridCore g;
    const QString w = QStringLiteral("0000100001");
    // In: 112 of 10 for 80; out: a sale of 4 (-32), a transfer out and back that cancels out.
    // Current stock 7 (56); after the period a return of 1 (+8).
    cl::BuildData(g, tree(),
                  {{w, 112, 10, 0, 80}, {w, 115, -4, 0, -32}, {w, 136, 2, 0, 16}, {w, 136, -2, 0, -16}, {QStringLiteral("0009"), 112, 1, 0, 1}},
                  {{w, 1, 0, 8}}, {{w, 7, 0, 56}});
    for (int row : {1, 2}) {
        EXPECT_EQ(g.GetCells(cl::cClose, row), QStringLiteral("6")) << row;
        EXPECT_EQ(g.GetCells(cl::cClose + 2, row), QStringLiteral("48")) << row;
        EXPECT_EQ(g.GetCells(cl::cInTotal, row), QStringLiteral("12"));
        EXPECT_EQ(g.GetCells(cl::cOutTotal, row), QStringLiteral("-6"));
        EXPECT_EQ(g.GetCells(cl::cOpen, row), QString()) << "opening 6 - 12 + 6 = 0: blank";
        EXPECT_EQ(g.GetCells(cl::cOpen + 2, row), QString()) << "48 - 96 + 48";
    }
    EXPECT_EQ(g.GetCells(cl::kParentRow, 2), QStringLiteral("1"));
    EXPECT_EQ(g.GetCells(cl::kParentRow, 1), QStringLiteral("0"));

    // The view: the class at the top, the ware in it and in the list; out columns negated.
    EXPECT_EQ(cl::ViewRows(g, QStringLiteral("00000"), false, cl::dcAll), std::vector<int>{1});
    EXPECT_EQ(cl::ViewRows(g, QStringLiteral("00001"), false, cl::dcAll), std::vector<int>{2});
    EXPECT_EQ(cl::ViewRows(g, QStringLiteral("00000"), true, cl::dcAll), std::vector<int>{2});
    EXPECT_EQ(cl::ViewCell(g, 2, 97), QStringLiteral("4"));
    EXPECT_EQ(cl::ViewCell(g, 2, 99), QStringLiteral("32"));
    EXPECT_EQ(cl::ViewCell(g, 2, cl::cOutTotal), QStringLiteral("6"));
    EXPECT_EQ(cl::ViewCell(g, 2, 34), QStringLiteral("2"));
    // Display choices: a ware whose only movements cancel out within their group (a purchase
    // and its red reversal) shows "0" there and is no "change".
    TStringExGridCore still;
    cl::BuildData(still, tree(), {{w, 112, 2, 0, 16}, {w, 112, -2, 0, -16}}, {}, {{w, 3, 0, 30}});
    EXPECT_EQ(still.GetCells(13, 2), QStringLiteral("0"));
    EXPECT_EQ(still.GetCells(cl::cInTotal, 2), QString());
    EXPECT_TRUE(cl::ViewRows(still, QStringLiteral("00000"), true, cl::dcChanged).empty());
    EXPECT_EQ(cl::ViewRows(still, QStringLiteral("00000"), true, cl::dcNonZero), std::vector<int>{2});
    EXPECT_EQ(still.GetCells(cl::cOpen, 2), QStringLiteral("3")) << "a ware without net change: opening = closing";
    // Captions kept apart by their blanks; reference columns known; every third from 12 an amount.
    const QStringList& c = cl::Captions();
    ASSERT_EQ(c.size(), cl::cColumns);
    EXPECT_EQ(c[55], QStringLiteral("本期入库| 其它入库数量 "));
    EXPECT_EQ(c[91], QStringLiteral("本期入库|其它入库数量") + QChar(0x3000));
    EXPECT_EQ(c[171], QStringLiteral("本期出库|配送入库退货出库金额"));
    EXPECT_EQ(c[183], QStringLiteral("本期存|本期金额"));
    EXPECT_TRUE(cl::IsReferColumn(11) && cl::IsReferColumn(182) && !cl::IsReferColumn(181));
    EXPECT_TRUE(cl::IsAmountColumn(12) && cl::IsAmountColumn(183) && !cl::IsAmountColumn(181));
    EXPECT_EQ(cl::ColumnKind(3), 0);
    EXPECT_EQ(cl::ColumnKind(100), 1);
    EXPECT_EQ(cl::ColumnKind(102), 3);
}
