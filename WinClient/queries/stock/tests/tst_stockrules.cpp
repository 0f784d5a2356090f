// The stock queries' rules without a display: the batch picker's buttons by kind and mode, which
// row Select takes and the position a save sends; the six price bases (captions, fields, masks);
// the red row, the batch button's three refusals and the spreads' level steps.
#include "uQueryStockRules.h"
#include "uQueryWareStockBlock.h"
#include <gtest/gtest.h>

TEST(StockRules, BatchPickerButtonsByKindAndMode)
{
    const struct
    {
        char kind, mode;
        bool select, add, edit, del;
    } cases[] = {
        {'G', 'S', true, false, false, false},  {'G', 'A', true, true, false, false}, {'I', 'W', false, true, true, true},
        {'I', 'R', false, false, false, false}, {'G', 'R', false, false, false, false}, {'D', 'S', true, false, false, false},
        {'D', 'A', true, true, false, false},   {'D', 'W', true, false, false, false}, {'D', 'R', false, false, false, false},
    };
    for (const auto& k : cases) {
        const TBatchButtons b = BatchButtonsOf(QLatin1Char(k.kind), QLatin1Char(k.mode));
        // The label, such as G/S, tells which table row failed, since the loop reports every row
        // from the same lines.
        const QString what = QStringLiteral("%1/%2").arg(k.kind).arg(k.mode);
        EXPECT_EQ(b.Select, k.select) << what.toStdString();
        EXPECT_EQ(b.Add, k.add) << what.toStdString();
        EXPECT_EQ(b.Edit, k.edit) << what.toStdString();
        EXPECT_EQ(b.Delete, k.del) << what.toStdString();
    }
    EXPECT_EQ(BatchTableOf(QLatin1Char('G')), QStringLiteral("AAAAAEY"));
    EXPECT_EQ(BatchTableOf(QLatin1Char('I')), QStringLiteral("AAAAAFB"));
    EXPECT_EQ(BatchTableOf(QLatin1Char('D')), QStringLiteral("AAAAAEQ"));
    EXPECT_TRUE(BatchRowSelectable(QLatin1Char('S'), QString())) << "mode S takes a blank row: WareOrder -9999";
    // A single space counts as blank, so mode A refuses it.
    EXPECT_FALSE(BatchRowSelectable(QLatin1Char('A'), QStringLiteral(" ")));
    EXPECT_TRUE(BatchRowSelectable(QLatin1Char('A'), QStringLiteral("2")));
    // All three spellings must come back empty, while a real position such as 00003 passes through
    // unchanged.
    for (const char* all : {"%", "00000", ""})
        EXPECT_EQ(BatchSavePosition(QString::fromLatin1(all)), QString()) << all;
    EXPECT_EQ(BatchSavePosition(QStringLiteral("00003")), QStringLiteral("00003"));
    // Only the four characters of the row prefix are compared; the wording for code -52 is not
    // pinned here.
    EXPECT_EQ(BatchSaveMessage(2, -52).left(4), QStringLiteral("第2行：")) << "a refusal names its row";
}

TEST(StockRules, PriceBases)
{
    // Bases 0 and 7 lie outside 1 to 6: they get an empty caption but the fields and the mask of
    // basis 1, so an unknown basis still hides the cost.
    const struct
    {
        int basis;
        const char *caption, *price, *amount;
        bool masked;
    } cases[] = {
        {1, "成本均价", "CostPrice", "SumTo", true},      {2, "预设售价1", "prepPrice1", "SumTo1", false},
        {3, "预设售价2", "prepPrice2", "SumTo2", false},  {4, "预设售价3", "prepPrice3", "SumTo3", false},
        {5, "零售价", "PriceRetail", "SumTo4", false},    {6, "最近折后进价", "IntoPrice", "SumTo5", true},
        {0, "", "CostPrice", "SumTo", true},              {7, "", "CostPrice", "SumTo", true},
    };
    for (const auto& k : cases) {
        const TPriceBasis b = PriceBasisOf(k.basis);
        EXPECT_EQ(b.Caption, QString::fromUtf8(k.caption)) << k.basis;
        EXPECT_EQ(b.PriceField, QString::fromLatin1(k.price)) << k.basis;
        EXPECT_EQ(b.AmountField, QString::fromLatin1(k.amount)) << k.basis;
        EXPECT_EQ(b.Masked, k.masked) << k.basis;
    }
    // The menu item is built as & plus the number, a dot and the caption, which makes 6 the
    // shortcut key.
    EXPECT_EQ(PriceBasisOf(6).Item, QStringLiteral("&6.最近折后进价"));
}

TEST(StockRules, RedRowsRefusalsAndLevels)
{
    // The limit comes first and the stock second: 13 is under 20 and turns red, while 5 against 5
    // does not, because the comparison is strict.
    EXPECT_TRUE(IsBelowStockLimit(20, 13));
    EXPECT_FALSE(IsBelowStockLimit(0, -5)) << "no limit: never red";
    EXPECT_FALSE(IsBelowStockLimit(5, 5));
    // Each refused call breaks one condition only: no single store, a class row marked by the
    // arrow, or costing method 0. The order of the checks is therefore not fixed by this test.
    EXPECT_EQ(BatchButtonRefusal(QStringLiteral("%"), QStringLiteral("1"), 3), QStringLiteral("当查看批次详情时，必须选择一个仓库！"));
    EXPECT_EQ(BatchButtonRefusal(QStringLiteral("00001"), QStringLiteral("1 ↓"), 3), QStringLiteral("不能查看某类商品的批次详情！"));
    EXPECT_EQ(BatchButtonRefusal(QStringLiteral("00001"), QStringLiteral("1"), 0), QStringLiteral("该商品成本算法是加权平均法，不能查看批次！"));
    EXPECT_EQ(BatchButtonRefusal(QStringLiteral("00001"), QStringLiteral("1"), 3), QString());
    EXPECT_EQ(StockDisplayFilter(0), QStringLiteral(" Quantity = 0 "));
    EXPECT_EQ(StockDisplayFilter(2), QString());
    // Each level takes five characters. 0000100002 loses its last five and gives 00001, and a
    // single level steps up to the root 00000.
    EXPECT_EQ(SpreadLevelUp(QStringLiteral("0000100002")), QStringLiteral("00001"));
    EXPECT_EQ(SpreadLevelUp(QStringLiteral("00001")), QStringLiteral("00000"));
    EXPECT_EQ(SpreadLevelUp(QStringLiteral("00000")), QString()) << "Esc at the top does nothing";
}
