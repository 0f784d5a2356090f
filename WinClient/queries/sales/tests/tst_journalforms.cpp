// The bill statistics list, the trade and money journals and the sales below cost as a user
// reaches them: the program started in the main window on a real TarvoServer holding the sales
// fixture with its transfer and journal additions (testkit/SalesFixture.h), each form opened from
// its menu item beside a second form of its kind, its conditions answered, its figures read from
// the grid. The rules behind the layouts, masks, filters and derived cells run headless as tables.
#include "BillFormContract.h"
#include "helper_mdiforms.h"
#include "ClientLogin.h"
#include "MainWindow.h"
#include "SalesFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBillStatisticsListRules.h"
#include "uQueryBillStatisticsList.h"
#include "uQueryDeficientCost.h"
#include "uQuerySellBillStat.h"
#include "uQuerySellWasteBook.h"
#include "uQueryUserSelfDesign.h"
#include "uIniFile.h"
#include <QAction>
#include "uSalesJournalRules.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// ---------------------------------------------------------------- rules

TEST(BillStatisticsRules, EachTypeHasTheColumnsOfItsLayout)
{
    // One row per bill type. columns counts the whole grid, col8 and field11 name grid columns 8
    // and 11, and cleared holds grid column numbers too. billstat::Columns leaves out the first
    // eight columns, so grid column n is entry n - 8 of its list.
    struct Case
    {
        int kind;
        const char* caption;
        int columns;          // the grid's, the row number and the ware's seven included
        const char* col8;
        const char* field11;
        QList<int> cleared;
    };
    // Bill types with differing layouts, plus 999, a type the rules do not know: it gets an empty
    // caption and an empty first heading, yet still seven columns of its own with SumToIn in grid
    // column 11. The cleared columns of 112 are what the test without the cost right later sees
    // blank in the purchase list.
    const Case cases[] = {
        {115, "销售出库单统计", 15, "销售数据|销售数量", "SumToIn", {}},
        {112, "进货入库单统计", 15, "进货数据|进货数量", "SumToIn", {11, 13, 14}},
        {141, "领料单统计", 14, "领料数据|领料数量", "SumToIn", {11}},
        {164, "借出单统计", 12, "借出数据|借出数量", "SumToOut", {11}},
        {138, "调价单统计", 14, "调价数据|调价数量", "SumToOut", {11, 12, 13}},
        {136, "同价调拨单统计", 20, "入库数据|入库数量", "SumToIn", {11, 16, 18}},
        {114, "销售订货单统计", 18, "订货数据|订货售价", "Quantity2", {}},
        {999, "", 15, "", "SumToIn", {}},
    };
    for (const Case& k : cases) {
        const billstat::KindInfo info = billstat::KindOf(k.kind);
        const QList<billstat::Column> cols = billstat::Columns(k.kind);
        EXPECT_EQ(info.caption, QString::fromUtf8(k.caption)) << k.kind;
        // The row number and the ware's seven columns make the 8, so type 115 with 15 grid columns
        // must return 7 entries here, and type 164 with 12 must return 4.
        EXPECT_EQ(8 + cols.size(), k.columns) << k.kind;
        EXPECT_EQ(cols.value(0).caption, QString::fromUtf8(k.col8)) << k.kind;
        // value(3) gives a default entry when the list is too short, so a missing column shows up
        // as a failed comparison and not as an access past the end.
        EXPECT_EQ(cols.value(3).field, QLatin1String(k.field11)) << k.kind;
        EXPECT_EQ(billstat::ClearedColumns(k.kind), k.cleared) << k.kind;
    }
    // The caption of two types depends on names passed in. Type 143 starts with the third argument
    // (库位 gives 库位调拨单统计) and ignores the second, while type 135 starts with the second (组装单 gives
    // 组装单统计).
    EXPECT_EQ(billstat::KindOf(143, QStringLiteral("组装单"), QStringLiteral("库位")).caption, QStringLiteral("库位调拨单统计"));
    EXPECT_EQ(billstat::KindOf(135, QStringLiteral("组装单")).caption, QStringLiteral("组装单统计"));
    EXPECT_EQ(billstat::Columns(145).value(1).caption, QStringLiteral("其它出库数据|出库辅助数量"));
    // Entry 2 of type 115 is grid column 10; its refer flag marks it as a reference quantity.
    EXPECT_TRUE(billstat::Columns(115).value(2).refer);
}

TEST(BillStatisticsRules, ZeroFiltersDialogsDrillDownsAndDerivedCells)
{
    // The second argument is the choice in the filter box: 0 filters nothing, 1 keeps rows at
    // zero, 2 keeps rows that moved. Which fields are tested depends on the type: a transfer (136)
    // has to be zero on both sides, so its parts are joined with AND, whereas 164 looks at the
    // outgoing quantity alone.
    EXPECT_EQ(billstat::ZeroFilter(136, 1), QStringLiteral("QUANTITYIN = 0 AND QUANTITYOUT = 0"));
    EXPECT_EQ(billstat::ZeroFilter(164, 2), QStringLiteral("QUANTITYOUT <> 0"));
    EXPECT_EQ(billstat::ZeroFilter(114, 1), QStringLiteral("Quantity1 = 0 AND Quantity2 = 0 AND Quantity3 = 0"));
    EXPECT_EQ(billstat::ZeroFilter(115, 0), QString());
    EXPECT_EQ(billstat::DialogOf(133).client, 'N');
    EXPECT_EQ(billstat::DialogOf(138).client, 'B') << "a type without drill-down asks for a partner";
    EXPECT_EQ(billstat::DialogOf(143).mode, 4);
    EXPECT_EQ(billstat::DialogOf(166).mode, 3);
    EXPECT_FALSE(billstat::HasDrillDown(136));
    EXPECT_EQ(billstat::BookKind(114), 'Z');
    EXPECT_EQ(billstat::BookKind(133), '2');
    EXPECT_EQ(billstat::ModuleOf(106), 459);
    EXPECT_EQ(billstat::ModuleOf(221), 481);
    // The input cells are passed as the texts of the grid row, so an empty string stands for a
    // column the type does not fill. cell is the text expected in the derived column.
    struct Derived
    {
        int kind;
        const char *quantity, *before, *after, *total, *cell;
    };
    // A sale derives its price, 112 / 8 = 14; a price adjustment derives the difference of its two
    // amounts, 30 - 24 = 6, and leaves its quantity of 3 out of it. The same 24, 30 and 6 appear
    // in the adjustment list opened through the menu below.
    const Derived derived[] = {
        {115, "8", "", "", "112", "14"},
        {115, "0", "", "", "30", "30"},   // at quantity 0 the total itself
        {138, "3", "24", "30", "", "6"},
        {133, "2", "", "", "10", ""},     // nothing derived
    };
    for (const Derived& d : derived)
        EXPECT_EQ(billstat::DerivedCell(d.kind, QLatin1String(d.quantity), QLatin1String(d.before), QLatin1String(d.after), QLatin1String(d.total)),
                  QLatin1String(d.cell))
            << d.kind;
}

TEST(DeficientCostRules, TheLossIsTheCostLessTheRevenueWithTax)
{
    // cls tells a class row from a ware row. relation, average and loss are the three derived
    // texts expected back from the figures before them.
    struct Case
    {
        const char* name;
        bool cls;
        const char *unit, *unit2;
        double rate, q, sum, taxSum, cost;
        const char *relation, *average, *loss;
    };
    // The loss is cost less revenue, so a gain comes out negative: 100 - 90 = 10, but 20 - 30 =
    // -10. The average is 90 / 5 = 18; with quantity 0 the division is skipped and the amount
    // itself, 15, is shown. A class row gets no unit relation even though a second unit and a rate
    // of 12 are given.
    const Case cases[] = {
        {"below cost", false, "个", "箱", 12, 5, 90, 90, 100, "1箱=12个", "18", "10"},
        {"above cost", false, "个", "", 0, 1, 30, 30, 20, "", "30", "-10"},
        {"nothing sold", false, "个", "", 0, 0, 15, 15, 0, "", "15", "-15"},
        {"a class", true, "", "箱", 12, 6, 120, 120, 120, "", "20", "0"},
    };
    for (const Case& k : cases) {
        // The two literal zeros are arguments the table does not vary; none of the expected texts
        // depends on another value for them.
        const deficient::Cells c = deficient::CellsOf(k.cls, QString::fromUtf8(k.unit), QString::fromUtf8(k.unit2), k.rate, k.q, 0, k.sum, 0,
                                                      k.taxSum, k.cost);
        EXPECT_EQ(c.unitRelation, QString::fromUtf8(k.relation)) << k.name;
        EXPECT_EQ(c.averagePrice, QLatin1String(k.average)) << k.name;
        EXPECT_EQ(c.loss, QLatin1String(k.loss)) << k.name;
    }
}

TEST(SellBillRules, SettlementFilterAndUnitPrices)
{
    EXPECT_EQ(sellbill::SettlementFilterText(0), QString());
    // An open balance may lie on either side of zero, hence the OR. The margin of 0.00001 keeps
    // rounding remainders out: a balance of 0.000001 counts as settled, one of -3 stays in the
    // list. Choice 0 gives an empty text, which means no filter.
    EXPECT_EQ(sellbill::SettlementFilterText(1), QStringLiteral("BalanceSumTo > 0.00001 OR BalanceSumTo < -0.00001"));
    // The zero case differs between the helpers and must not be unified: here 90 at quantity 0
    // gives 0, whereas billstat::DerivedCell and deficient::CellsOf give back the amount itself.
    EXPECT_EQ(sellbill::UnitPrice(90, 0), QStringLiteral("0")) << "a ware of quantity 0 shows 0";
    EXPECT_EQ(sellbill::UnitPrice(90, 5), QStringLiteral("18"));
}

TEST(UserReportRules, PlaceholdersAreReplacedOnceAndQuoted)
{
    // The values are filled by position, so their order matters: the client comes first, the staff
    // member second, the bill number sixth, then the start and end dates. The empty ones are
    // conditions this table does not use.
    const userreport::Values v{QStringLiteral("00001"), QStringLiteral("00002"), QString(), QString(), QString(), QStringLiteral("x' OR '1'='1"),
                               QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31")};
    // flags says which placeholders are switched on, one bit per condition; the two dates have a
    // switch of their own. A placeholder whose switch is off has to come back unchanged in out.
    struct Case
    {
        const char* name;
        const char* sql;
        int flags;
        bool dates;
        const char* out;
    };
    // Substitution adds the quotes itself, so the report text carries bare placeholders. In the
    // bill number row each quote inside the value is doubled, which leaves a single SQL literal:
    // x' OR '1'='1 becomes 'x'' OR ''1''=''1'. Matching is case sensitive, so @clientid is
    // ordinary text.
    const Case cases[] = {
        {"a client", "C = @ClientID", userreport::fClient, false, "C = '00001'"},
        {"lower case stays", "C = @clientid", userreport::fClient, false, "C = @clientid"},
        {"a filter that is off stays", "P = @PersonID", userreport::fClient, false, "P = @PersonID"},
        {"every occurrence", "@ClientID,@ClientID", userreport::fClient, false, "'00001','00001'"},
        {"a bill number cannot end its quote", "N = @BillNumber", userreport::fBillNumber, false, "N = 'x'' OR ''1''=''1'"},
        {"a value is not searched again", "A = @ClientID", userreport::fClient, false, "A = '00001'"},
        {"dates", "D BETWEEN @StartDate AND @EndDate", 0, true, "D BETWEEN '2025-01-01' AND '2025-12-31'"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(userreport::Substitute(QString::fromUtf8(k.sql), k.flags, k.dates, v), QString::fromUtf8(k.out)) << k.name;
    // Here the client's value is itself the text of another placeholder, with both filters on.
    // Replacing one placeholder after the other over the whole text would turn the inserted
    // @PersonID into 00002 as well; the expected result requires that inserted values are not
    // scanned again.
    userreport::Values tricky = v;
    tricky.client = QStringLiteral("@PersonID");
    EXPECT_EQ(userreport::Substitute(QStringLiteral("@ClientID @PersonID"), userreport::fClient | userreport::fStaff, false, tricky),
              QStringLiteral("'@PersonID' '00002'"));
    // The caption is the sole input, so the alias a report gives a column decides how it is
    // formatted. A caption without a known word, such as 名称, falls back to plain text.
    const std::pair<const char*, TDataTypePro> types[] = {{"销售金额", dpCurrency}, {"进货单价", dpPrice}, {"库存数量", dpQuantity},
                                                          {"应收", dpCurrency},     {"名称", dpString}};
    for (const auto& [caption, type] : types)
        EXPECT_EQ(userreport::ColumnType(QString::fromUtf8(caption)), type) << caption;
}

TEST(JournalRules, ColumnsFollowTheFigureModeAndTheCustomColumns)
{
    // mode chooses the group of figure columns near the end of the journal, memo adds the custom
    // columns after them, and figure is the caption expected on the first column of that group.
    struct Case
    {
        int kind, mode;
        bool memo;
        int count;
        const char* figure;
    };
    // The mode changes captions but not the count: kind 1 has 55 columns in modes 0 and 2 alike.
    // The custom columns add ten, 55 to 65 and 49 to 59.
    const Case cases[] = {{1, 0, false, 55, "长宽高|长度"}, {1, 2, false, 55, "电子称|毛重"}, {2, 3, false, 49, "材料|材料数量"},
                          {1, 0, true, 65, "长宽高|长度"}, {2, 0, true, 59, "长宽高|长度"}};
    for (const Case& k : cases) {
        const QList<journal::Column> cols = journal::TradeColumns(k.kind, k.mode, k.memo);
        EXPECT_EQ(cols.size(), k.count) << k.kind << " " << k.mode;
        // TradeColumns leaves out the row number, so grid column n is entry n - 1. For kind 1 the
        // figures start in grid column 50, entry 49, and fill the six columns up to 55; for kind 2
        // they start in 44 and run to 49.
        const int first = k.kind == 1 ? 50 : 44;   // grid columns, counted from 0
        EXPECT_EQ(cols.value(first - 1).caption, QString::fromUtf8(k.figure)) << k.kind << " " << k.mode;
        if (k.memo)
            EXPECT_EQ(cols.last().caption, QStringLiteral("自定义|自定义10"));
    }
    // Entry 34 is grid column 35 in both kinds but means different things: the cost in the sales
    // journal, the amount payable in the purchase journal. The form tests below read the cost of
    // 100 from that column.
    EXPECT_EQ(journal::TradeColumns(1, 0, false).value(34).caption, QStringLiteral("明细数据|成本"));
    EXPECT_EQ(journal::TradeColumns(2, 0, false).value(34).caption, QStringLiteral("明细数据|应付款"));
    // The caption ends in a full-width space, which is part of the text; trimming it here would
    // make the comparison fail.
    EXPECT_EQ(journal::TradeColumns(1, 2, false).value(52).caption, QStringLiteral("电子称|扣重　"));
    // The argument is the index of the form's cbRed box, so index 1 asks for a journal without
    // reversed bills and index 0 for one with them.
    EXPECT_EQ(journal::RedArgument(1), QStringLiteral("nored"));
    EXPECT_EQ(journal::RedArgument(0), QStringLiteral("All"));
    // With the first argument true the operator's own id is dropped and 00000 is sent in its
    // place, which widens the journal to every operator; with false the own id goes through and
    // narrows it.
    EXPECT_EQ(journal::OperatorFilter(false, QStringLiteral("00007")), QStringLiteral("00007"));
    EXPECT_EQ(journal::OperatorFilter(true, QStringLiteral("00007")), QStringLiteral("00000"));
    EXPECT_EQ(journal::BillTypeItems(2).value(5).second, 156);
}

// ---------------------------------------------------------------- forms

class JournalForms : public ::testing::Test
{
protected:
    // The order matters: the fixture is written first because its ids are used by the additions,
    // beforeStart runs while the program is still down, and the session starts last so that it
    // finds data and files in place. A failed ASSERT here keeps the test body from running on a
    // half-built fixture.
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0);
        ASSERT_GT(testkit::addInvoicingAndTransfer(server, fx), 0);
        jx = testkit::addJournalBills(server, fx);
        ASSERT_GT(jx.s7, 0);
        beforeStart();
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = qobject_cast<TfrmMainWindow*>(session->Main());
        ASSERT_TRUE(main);
    }
    // Ends the program while the server and the home folder it was started with still exist. main
    // belongs to the session and must not be used after this.
    void TearDown() override { session.reset(); }
    // Hook for files the program reads at its start. It is called from SetUp and not from a
    // constructor, so the override in a derived fixture is reached.
    virtual void beforeStart() {}

    template <class F>
    QList<F*> forms() const
    {
        return salestest::mdiForms<F>(main);
    }
    template <class F>
    F* newest() const
    {
        return salestest::newestMdiForm<F>(main);
    }
    // Reads by column id and not by position, so hidden or moved columns do not shift the result.
    // Commas are dropped, turning a formatted 1,234 into 1234; a blanked cell reads as an empty
    // string.
    static QString cell(TfrmBaseQueryForm* f, int col, int row) { return f->MainGrid->GetCellByColID(col, row).trimmed().remove(QLatin1Char(',')); }
    // Row 0 is the header. Grids are padded with empty rows, so reading stops at the first row
    // without a row number and not at RowCount; the result's size is therefore the number of real
    // rows.
    static QStringList column(TfrmBaseQueryForm* f, int col)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !cell(f, 0, r).isEmpty(); ++r)
            out << cell(f, col, r);
        return out;
    }
    // Returns 0 when nothing matches. That is the header row, not an error value, so callers check
    // for a row above 0 before they rely on the cells; an unchecked miss would read header texts.
    static int rowOf(TfrmBaseQueryForm* f, int col, const QString& text)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (cell(f, col, r) == text)
                return r;
        return 0;
    }
    // The row whose link column holds the bill id.
    static int billRow(TfrmBaseQueryForm* f, int linkCol, qint64 id)
    {
        // The link grid shares its row numbers with the visible grid, so the row found here can be
        // handed to cell() or ToggleRow(). The id sits in different link columns: 3 in the
        // journals, 2 in the settlement list.
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->MainGrid->LinkGrid()->GetCellByColID(linkCol, r).trimmed() == QString::number(id))
                return r;
        return 0;
    }
    void shoot(QWidget* w, const QString& name)
    {
        // The picture goes to the folder named by MERX_SHOTS, or to the temporary folder when it
        // is unset. Pending events are handled first so the windows are laid out before they are
        // grabbed.
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    // Queues the answer to a form's condition box; it has to be queued before the form opens,
    // since the box runs while the form is starting. Answers are handed out in the order queued,
    // so a test must queue them in the order in which its form asks.
    static void answerFilter(const QString& inStore = QString())
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("Stock2ID"), inStore}});
    }
    static void answerRange(const char* from = "2025-01-01", const char* to = "2025-12-31")
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QString::fromLatin1(from)},
                                      {QStringLiteral("end"), QString::fromLatin1(to)}});
    }
    // Returns the newest form of the kind, which can be an earlier one if the menu item opened
    // nothing. That is why the tests compare the pointer with the forms they already hold.
    template <class F>
    F* open(const char* item)
    {
        main->RunItem(QLatin1String(item));
        QCoreApplication::processEvents();
        return newest<F>();
    }

    // The session is constructed from the server and the home path, so both are declared before
    // it: members are destroyed in reverse order, and the session goes first.
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::SalesFixture fx;
    testkit::JournalFixture jx;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

TEST_F(JournalForms, BillStatisticsOfATypeOfEachLayoutBesideEachOther)
{
    // Sales: the two classes; C1 8 for 112, its price with tax 14 worked out on the row.
    answerFilter();
    // The statistics list asks for its conditions first and its dates second; the journals further
    // down ask the other way round.
    answerRange();
    auto* sales = open<TfrmQueryBillStatisticsList>("menu_qn_102");
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->windowTitle(), QStringLiteral("单据统计表-销售出库单统计【日期:2025-01-01至2025-12-31】"));
    // Captions such as 销售数据|销售数量 describe a two-level heading. The header cell holds the part
    // after the bar, so that is what is compared here.
    EXPECT_EQ(sales->MainGrid->GetCellByColID(8, 0), QStringLiteral("销售数量"));
    EXPECT_EQ(column(sales, 1), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    const int c1 = rowOf(sales, 1, QStringLiteral("C1"));
    EXPECT_EQ(cell(sales, 8, c1), QStringLiteral("8"));
    EXPECT_EQ(cell(sales, 11, c1), QStringLiteral("112"));
    EXPECT_EQ(cell(sales, 13, c1), QStringLiteral("14"));
    EXPECT_EQ(sales->lab_dw->text(), QStringLiteral("所有单位"));

    // Each case opens one more list and checks single cells, given as pairs of column id and text,
    // on the row of one ware.
    struct Case
    {
        const char* item;
        const char* name;
        QList<std::pair<int, const char*>> cells;   // of the ware's row in list mode
        const char* ware;
    };
    // The figures of a row belong together. The order has a price of 15: 10 ordered make 150, 4 of
    // them make 60, and the remaining 6 make 90. The purchase derives its price as 100 / 5 = 20,
    // the adjustment its difference as 30 - 24 = 6.
    const Case cases[] = {
        {"menu_qn_481", "loss", {{8, "2"}, {11, "10"}}, "W2"},
        {"menu_qn_122", "adjustment", {{8, "3"}, {11, "24"}, {12, "30"}, {13, "6"}}, "W1"},
        {"menu_qn_477", "transfer", {{8, "2"}, {11, "40"}, {12, "70"}, {13, "2"}, {16, "40"}, {18, "0"}}, "W3"},
        {"menu_qn_184", "order", {{8, "15"}, {9, "10"}, {11, "4"}, {13, "6"}, {15, "150"}, {16, "60"}, {17, "90"}}, "W1"},
        {"menu_qn_104", "purchase", {{8, "5"}, {11, "100"}, {13, "20"}, {14, "100"}}, "W7"},
    };
    for (const Case& k : cases) {
        answerFilter();
        answerRange();
        auto* f = open<TfrmQueryBillStatisticsList>(k.item);
        ASSERT_TRUE(f && f != sales) << k.name;
        // The list opens on classes, as the sales one above shows with C1 and C2. Switching to
        // list mode puts the wares themselves in the rows, without which the search by ware code
        // would find nothing.
        f->tbListClick();
        QCoreApplication::processEvents();
        const int row = rowOf(f, 1, QLatin1String(k.ware));
        ASSERT_GT(row, 0) << k.name;
        for (const auto& [col, text] : k.cells)
            EXPECT_EQ(cell(f, col, row), QLatin1String(text)) << k.name << " column " << col;
    }
    EXPECT_EQ(forms<TfrmQueryBillStatisticsList>().size(), 6);
    // "数量为0" on the transfer keeps only wares where neither side moved.
    auto* transfer = forms<TfrmQueryBillStatisticsList>().value(3);
    // The forms are listed in the order they were opened: sales 0, loss 1, adjustment 2, transfer
    // 3. The type is checked because the index would silently pick another list if a case were
    // added before the transfer.
    ASSERT_EQ(transfer->BillKind, 136);
    // Index 2 keeps the wares that moved, so W3 with its 2 stays; index 1 keeps those at zero and
    // drops it. These are the same numbers ZeroFilter takes.
    transfer->cbxFilter->setCurrentIndex(2);
    EXPECT_EQ(column(transfer, 1), QStringList{QStringLiteral("W3")});
    transfer->cbxFilter->setCurrentIndex(1);
    EXPECT_FALSE(column(transfer, 1).contains(QStringLiteral("W3")));
    EXPECT_EQ(column(sales, 1).size(), 2) << "the first list keeps its rows";
    shoot(main, QStringLiteral("bill-statistics"));
    // An answer left over would mean that an expected box did not appear.
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(JournalForms, BillStatisticsWithoutTheCostRightBlankThePurchaseAmounts)
{
    // The operator holds just the right listed here, so the right to see costs is missing for the
    // forms opened below.
    testkit::OperatorRights rights({{434, 1}});
    answerFilter();
    answerRange();
    auto* bought = open<TfrmQueryBillStatisticsList>("menu_qn_104");
    ASSERT_TRUE(bought);
    bought->tbListClick();
    QCoreApplication::processEvents();
    const int w7 = rowOf(bought, 1, QStringLiteral("W7"));
    ASSERT_GT(w7, 0);
    EXPECT_EQ(cell(bought, 8, w7), QStringLiteral("5"));
    // Columns 11 and 14 are among the cleared columns of type 112, while the quantity in 8 is not.
    // Type 115 clears none, which is why the sales amount of 112 further down survives the same
    // missing right.
    EXPECT_EQ(cell(bought, 11, w7), QString());
    EXPECT_EQ(cell(bought, 14, w7), QString());
    answerFilter();
    answerRange();
    auto* sold = open<TfrmQueryBillStatisticsList>("menu_qn_102");
    ASSERT_TRUE(sold);
    EXPECT_EQ(cell(sold, 11, rowOf(sold, 1, QStringLiteral("C1"))), QStringLiteral("112")) << "a sale's amounts stay";
    // A cancelled range closes the form.
    answerFilter();
    // The condition box is confirmed and the range box after it cancelled, so the form already
    // exists when it has to close itself. The count of 2 is the purchase and the sales list from
    // above.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    main->RunItem(QStringLiteral("menu_qn_102"));
    QCoreApplication::processEvents();
    EXPECT_EQ(forms<TfrmQueryBillStatisticsList>().size(), 2);
}

TEST_F(JournalForms, JournalsMarkReversedBillsRedAndLeaveThemOutWhenAsked)
{
    answerRange();
    answerFilter();
    auto* all = open<TfrmQuerySellWasteBook>("menu_qn_365");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->windowTitle(), QStringLiteral("销售流水报表【日期：2025-01-01 至 2025-12-31】"));
    EXPECT_EQ(column(all, 1).size(), 9);
    const int s3 = billRow(all, 3, fx.s3);
    ASSERT_GT(s3, 0);
    EXPECT_EQ(all->MainGrid->GetRowFont(s3)->Color, QColor(Qt::red));
    // Link column 2 carries the mark for a reversed bill, link column 3 the bill id that billRow
    // searches.
    EXPECT_EQ(all->MainGrid->LinkGrid()->GetCellByColID(2, s3), QStringLiteral("是"));
    const int s7 = rowOf(all, 15, QStringLiteral("坚果礼盒"));
    EXPECT_EQ(all->MainGrid->GetRowFont(s7)->Color, QColor(Qt::black));
    EXPECT_EQ(cell(all, 29, s7), QStringLiteral("90"));
    EXPECT_EQ(cell(all, 35, s7), QStringLiteral("100"));
    // The journal shows revenue less cost, 90 - 100 = -10. The report of sales below cost shows
    // the same sale with the sign turned, as a loss of 10.
    EXPECT_EQ(cell(all, 36, s7), QStringLiteral("-10"));
    // A second journal without the reversed bills.
    answerRange();
    answerFilter();
    auto* nored = open<TfrmQuerySellWasteBook>("menu_qn_365");
    ASSERT_TRUE(nored && nored != all);
    nored->cbRed->setCurrentIndex(1);
    QCoreApplication::processEvents();
    // Two of the nine rows belong to reversed bills and drop out, leaving seven. The type chosen
    // next narrows those seven to five, so both filters apply together.
    EXPECT_EQ(column(nored, 1).size(), 7);
    EXPECT_EQ(column(all, 1).size(), 9) << "the first keeps its rows";
    // One type only.
    nored->CB_BillType->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(nored, 1).size(), 5);
    shoot(main, QStringLiteral("sales-journal"));
    // The receipts: S1's 50 in cash; payments: P7's 100.
    answerRange();
    answerFilter();
    auto* in = open<TfrmQueryAccountWasteBook>("menu_qn_713");
    ASSERT_TRUE(in);
    EXPECT_EQ(column(in, 10), QStringList{QStringLiteral("50")});
    answerRange();
    answerFilter();
    auto* out = open<TfrmQueryAccountWasteBook>("menu_qn_714");
    // Receipts and payments share one form class and differ by menu item, so the pointer check and
    // the heading of column 10 tell the two windows apart.
    ASSERT_TRUE(out && out != in);
    EXPECT_EQ(column(out, 10), QStringList{QStringLiteral("100")});
    EXPECT_EQ(out->MainGrid->GetCellByColID(10, 0), QStringLiteral("付款金额"));
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(JournalForms, TheJournalsBlankCostOrAmountsWithoutTheCostRight)
{
    // The clerk holds the journals, every operator's bills and every department, on the server too.
    QString limit(1300 * 7, QLatin1Char('0'));
    // The rights are one long text with seven characters per module, so module m starts at m * 7;
    // for 431 that is position 3017. Setting the first of the seven matches the pairs {431, 1}
    // given to the client below.
    for (int m : {431, 432, 558, 591})
        limit[m * 7] = QLatin1Char('1');
    // The server reads its own copy of the rights, so it has to agree with what OperatorRights
    // sets in the client. LIMIT is an SQL keyword and needs the quotes to be taken as a column
    // name.
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')").arg(limit));
    testkit::OperatorRights rights({{431, 1}, {432, 1}, {558, 1}, {591, 1}});
    answerRange();
    answerFilter();
    auto* sales = open<TfrmQuerySellWasteBook>("menu_qn_365");
    ASSERT_TRUE(sales);
    const int s7 = rowOf(sales, 15, QStringLiteral("坚果礼盒"));
    ASSERT_GT(s7, 0);
    // Column 35 is the cost, and the three after it are blanked with it, since the profit of -10
    // beside the visible revenue of 90 would give the cost away.
    for (int c = 35; c <= 38; ++c)
        EXPECT_EQ(cell(sales, c, s7), QString()) << c;
    EXPECT_EQ(cell(sales, 29, s7), QStringLiteral("90")) << "the sale's amount stays";
    answerRange();
    answerFilter();
    auto* bought = open<TfrmQuerySellWasteBook>("menu_qn_364");
    ASSERT_TRUE(bought);
    const int p7 = rowOf(bought, 15, QStringLiteral("坚果礼盒"));
    ASSERT_GT(p7, 0);
    // In the purchase journal the amounts themselves are costs, so more columns are blanked than
    // in the sales journal; the quantity in column 21 stays.
    for (int c : {25, 26, 28, 29, 31, 32})
        EXPECT_EQ(cell(bought, c, p7), QString()) << c;
    EXPECT_EQ(cell(bought, 21, p7), QStringLiteral("5"));
    // Without the right to every operator's bills the journal asks for the clerk's own: none.
    rights.allow(558, 1, false);
    answerRange();
    answerFilter();
    auto* own = open<TfrmQuerySellWasteBook>("menu_qn_365");
    ASSERT_TRUE(own && own != sales);
    EXPECT_TRUE(column(own, 1).isEmpty());
}

TEST_F(JournalForms, SalesBelowCostWalkIntoTheClass)
{
    answerRange();
    auto* loss = open<TfrmQueryDeficientCost>("menu_qn_562");
    ASSERT_TRUE(loss);
    EXPECT_EQ(loss->windowTitle(), QStringLiteral("销售亏损报表【日期:2025-01-01至2025-12-31】"));
    EXPECT_EQ(column(loss, 1), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    // The arrow at the end of the row number marks a class that can be entered.
    EXPECT_TRUE(cell(loss, 0, 1).endsWith(QStringLiteral("↓")));
    // A second one, walked into C2: W7 5 sold for 90 at a cost of 100 shows a loss of 10.
    answerRange();
    auto* c2 = open<TfrmQueryDeficientCost>("menu_qn_562");
    ASSERT_TRUE(c2 && c2 != loss);
    // The double click acts on the grid's current row, so the row has to be set first.
    c2->MainGrid->SetRow(rowOf(c2, 1, QStringLiteral("C2")));
    c2->MainGridDblClick();
    QCoreApplication::processEvents();
    const int w7 = rowOf(c2, 1, QStringLiteral("W7"));
    ASSERT_GT(w7, 0);
    EXPECT_EQ(cell(c2, 8, w7), QStringLiteral("1箱=12个"));
    EXPECT_EQ(cell(c2, 9, w7), QStringLiteral("5"));
    EXPECT_EQ(cell(c2, 11, w7), QStringLiteral("18"));
    EXPECT_EQ(cell(c2, 15, w7), QStringLiteral("90"));
    EXPECT_EQ(cell(c2, 16, w7), QStringLiteral("100"));
    EXPECT_EQ(cell(c2, 17, w7), QStringLiteral("10"));
    // A ware sold at a gain is listed too, with a negative loss.
    EXPECT_EQ(cell(c2, 17, rowOf(c2, 1, QStringLiteral("W3"))), QStringLiteral("-10"));
    EXPECT_EQ(column(loss, 1).size(), 2) << "the first stays at the top";
    shoot(main, QStringLiteral("deficient-cost"));
    {
        // The braces limit the reduced rights to this refresh. W7 is found again afterwards, so
        // the refresh keeps the form inside C2; its quantity remains and columns 11 to 17, prices
        // and amounts, turn blank.
        testkit::OperatorRights rights({{484, 1}});
        c2->PostRefresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(cell(c2, 9, rowOf(c2, 1, QStringLiteral("W7"))), QStringLiteral("5"));
        for (int c = 11; c <= 17; ++c)
            EXPECT_EQ(cell(c2, c, rowOf(c2, 1, QStringLiteral("W7"))), QString()) << c;
    }
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(JournalForms, ABatchOfTwoBillsIsSummedPerWareAndARefusedBillStops)
{
    answerRange();
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("client"), fx.a}});
    auto* bills = open<TfrmQuerySellBillStat>("menu_qn_469");
    ASSERT_TRUE(bills);
    EXPECT_EQ(bills->lab_dw->text(), QStringLiteral("甲客户"));
    // A's S1, R1 and S7; S1 80, 55 settled of which 5 a discount: 50 settled, 25 open.
    // The return shows its amount as the settlement list does, unsigned.
    EXPECT_EQ(column(bills, 5), (QStringList{QStringLiteral("80"), QStringLiteral("15"), QStringLiteral("90")}));
    const int s1 = billRow(bills, 2, fx.s1);
    EXPECT_EQ(cell(bills, 8, s1), QStringLiteral("50"));
    EXPECT_EQ(cell(bills, 9, s1), QStringLiteral("25"));
    bills->cbInvoiceState->setCurrentIndex(1);
    EXPECT_EQ(column(bills, 5), (QStringList{QStringLiteral("80"), QStringLiteral("15"), QStringLiteral("90")}));
    bills->cbInvoiceState->setCurrentIndex(0);
    // Nothing ticked: nothing sent.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_EQ(bills->tbCommitClick(), -1);
    QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().text, QStringLiteral("请选择单据再试!"));
    // The count is taken from the server's table, which shows that the commit with nothing ticked
    // created no batch there.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_invoice_batch")).toInt(), 0);
    // S1 and S7: W1 4 for 60, W2 2 for 20, W7 5 for 90.
    bills->ToggleRow(s1);
    bills->ToggleRow(billRow(bills, 2, jx.s7));
    seam::queueAnswer(QStringLiteral("myok"));
    // Returns the number of the new batch, or -1 when nothing was sent or the server refused. On
    // success it also opens the window with the wares of the batch, which is read next.
    const int batch = bills->tbCommitClick();
    ASSERT_GT(batch, 0);
    auto* wares = newest<TfrmQueryWareSellBillDetail>();
    ASSERT_TRUE(wares);
    EXPECT_EQ(wares->windowTitle(), QStringLiteral("商品明细汇总表【日期:2025-01-01至2025-12-31】"));
    EXPECT_EQ(wares->lab_dw->text(), QStringLiteral("甲客户"));
    EXPECT_EQ(column(wares, 1), (QStringList{QStringLiteral("可乐"), QStringLiteral("雪碧"), QStringLiteral("坚果礼盒")}));
    EXPECT_EQ(column(wares, 4), (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("5")}));
    // The rows add up to the bills: 60 and 20 make S1's 80, and 90 is S7. The price in column 5 is
    // worked out from them, 90 / 5 = 18.
    EXPECT_EQ(column(wares, 6), (QStringList{QStringLiteral("60"), QStringLiteral("20"), QStringLiteral("90")}));
    EXPECT_EQ(cell(wares, 5, 3), QStringLiteral("18"));
    shoot(main, QStringLiteral("invoice-batch"));
    // A second window of the bills; S3 is reversed meanwhile for B: a bill the server refuses stops
    // the batch with the message.
    answerRange();
    // An empty client leaves the list open to every customer, so a bill that is not among the rows
    // of the first window can be ticked here.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("client"), QString()}});
    auto* every = open<TfrmQuerySellBillStat>("menu_qn_469");
    ASSERT_TRUE(every && every != bills);
    const int s2 = billRow(every, 2, fx.s2);
    ASSERT_GT(s2, 0);
    every->ToggleRow(s2);
    // The bill is marked reversed after the window has loaded its rows, so the window still offers
    // it and the refusal has to come from the server.
    server.sql(QStringLiteral("UPDATE AAAAABG SET OldAbolish = 'T' WHERE BillID = %1").arg(fx.s2));
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_EQ(every->tbCommitClick(), -1);
    asked = seam::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().text, QStringLiteral("开票发生错误!"));
    // The one window is from the first batch; the refused one opened none.
    EXPECT_EQ(forms<TfrmQueryWareSellBillDetail>().size(), 1);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

// The report files of the "Design" folder, written before the program starts so its menus list them.
class UserReports : public JournalForms
{
protected:
    // One report: name becomes the file name and the menu text, sql the lines of its statement,
    // conditions the filters it switches on.
    struct File
    {
        const char* name;
        QStringList sql;
        QList<std::pair<const char*, const char*>> conditions;
    };
    void beforeStart() override
    {
        QDir().mkpath(home.path() + QStringLiteral("/Design"));
        const File files[] = {
            {"无条件", {QStringLiteral("SELECT CodeName AS 商品编号, LongName AS 商品名称, PriceRetail AS 零售单价"),
                        QStringLiteral("FROM AAAAAFT WHERE NodeSum = 0 AND SelfID <> '00000' ORDER BY SelfID")}, {}},
            {"单位", {QStringLiteral("SELECT '@clientid' AS 原文, LongName AS 名称 FROM AAAAABY WHERE SelfID = @ClientID")}, {{"单位过滤", "1"}}},
            {"单据编号", {QStringLiteral("SELECT Number AS 编号 FROM AAAAABG WHERE Number = @BillNumber")}, {{"单据编号过滤", "1"}}},
            {"删除", {QStringLiteral("DELETE FROM AAAAAFT")}, {}},
            {"查询再更新", {QStringLiteral("SELECT 1 AS a"), QStringLiteral("UPDATE AAAAAFT SET LongName = 'x'")}, {}},
            {"图片", {QStringLiteral("SELECT 0x89504E47 AS 图, NULL AS 空, 12.5 AS 销售金额, 3 AS 库存数量, 2.5 AS 进货单价")}, {}},
            {"日期", {QStringLiteral("SELECT Number AS 编号 FROM AAAAABG WHERE Date BETWEEN @StartDate AND @EndDate")}, {{"日期过滤", "1"}}},
        };
        for (const File& f : files) {
            TIniFile ini(home.path() + QStringLiteral("/Design/") + QString::fromUtf8(f.name) + QStringLiteral(".ini"));
            // The statement is stored line by line under SQL0, SQL1 and so on, numbered from 0
            // without a gap.
            for (int i = 0; i < f.sql.size(); ++i)
                ini.WriteString(QStringLiteral("算法"), QStringLiteral("SQL%1").arg(i), f.sql[i]);
            for (const auto& [key, value] : f.conditions)
                ini.WriteString(QStringLiteral("条件"), QString::fromUtf8(key), QLatin1String(value));
        }
    }
    TfrmQueryUserSelfDesign* run(const char* name)
    {
        // Both the object name's prefix and the text are compared, so another action that happens
        // to carry the same text is not triggered. The form returned is the newest of its kind,
        // which is an earlier report if the one started closed itself.
        for (QAction* a : main->findChildren<QAction*>())
            if (a->objectName().startsWith(QLatin1String("DesignMenu_")) && a->text() == QString::fromUtf8(name)) {
                a->trigger();
                QCoreApplication::processEvents();
                return newest<TfrmQueryUserSelfDesign>();
            }
        ADD_FAILURE() << "no menu entry " << name;
        return nullptr;
    }
};

TEST_F(UserReports, ReportsRunReadOnlyAsTheirFilesSay)
{
    // A digest of the server's rows, compared again after the refused statements to show that no
    // report run in between changed the data.
    const QByteArray before = server.rowsDigest();
    // No condition: it runs at once, without a dialog; captions type the columns; 28 rows.
    auto* wares = run("无条件");
    ASSERT_TRUE(wares);
    EXPECT_EQ(wares->windowTitle(), QStringLiteral("无条件"));
    EXPECT_EQ(column(wares, 1), (QStringList{QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3"), QStringLiteral("W7")}));
    EXPECT_EQ(cell(wares, 3, 1), QStringLiteral("18"));
    // ColDataTypes is indexed like the grid, with the row number at 0, so the third column of the
    // query, 零售单价, is entry 3 and becomes a price.
    EXPECT_EQ(wares->ColDataTypes[3], dpPrice);
    // The grid is padded to 28 rows although the report returns four.
    EXPECT_EQ(wares->MainGrid->RowCount(), 28);
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    // A client picked: its placeholder replaced, the lower-case one kept as written.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("ClientID"), fx.a}});
    auto* client = run("单位");
    ASSERT_TRUE(client && client != wares);
    // The lower-case name stands inside a string literal of the query and comes back as data,
    // while @ClientID in the same statement was replaced and found the client.
    EXPECT_EQ(column(client, 1), QStringList{QStringLiteral("@clientid")});
    EXPECT_EQ(cell(client, 2, 1), QStringLiteral("甲客户"));
    // A typed bill number stays one quoted value: it finds nothing.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("BillNumber"), QStringLiteral("x' OR '1'='1")}});
    auto* number = run("单据编号");
    ASSERT_TRUE(number);
    EXPECT_TRUE(column(number, 1).isEmpty());
    EXPECT_EQ(number->lab_bn->text(), QStringLiteral("x' OR '1'='1"));
    // A write, alone or after a query: the message names the statement; nothing changed, nothing fetched.
    seam::takeAsked();
    for (const char* name : {"删除", "查询再更新"}) {
        seam::queueAnswer(QStringLiteral("myok"));
        auto* refused = run(name);
        ASSERT_TRUE(refused) << name;
        EXPECT_EQ(refused->LastResult, -3) << name;
        const QList<seam::ModalRequest> asked = seam::takeAsked();
        // Exactly one message per refused report. This count relies on the messages having been
        // taken before the loop and on each pass taking its own.
        ASSERT_EQ(asked.size(), 1) << name;
        EXPECT_TRUE(asked.first().text.startsWith(QStringLiteral("报表语句只能查询数据"))) << name;
        EXPECT_TRUE(column(refused, 1).isEmpty()) << name;
    }
    EXPECT_EQ(server.rowsDigest(), before);
    // A blob shows "图片", a null nothing; captions give money, quantity and price columns.
    auto* picture = run("图片");
    ASSERT_TRUE(picture);
    EXPECT_EQ(cell(picture, 1, 1), QStringLiteral("图片"));
    EXPECT_EQ(cell(picture, 2, 1), QString());
    EXPECT_EQ(picture->ColDataTypes[3], dpCurrency);
    EXPECT_EQ(picture->ColDataTypes[4], dpQuantity);
    EXPECT_EQ(picture->ColDataTypes[5], dpPrice);
    shoot(main, QStringLiteral("user-report"));
    // The date range goes into the caption; a cancelled range closes the report.
    answerRange("2025-03-01", "2025-03-31");
    auto* dated = run("日期");
    ASSERT_TRUE(dated);
    EXPECT_EQ(dated->windowTitle(), QStringLiteral("日期【日期:2025-03-01至2025-03-31】"));
    EXPECT_EQ(column(dated, 1).size(), 2) << "P1 and S1";
    // The count is compared because run() would return the earlier report here, which says nothing
    // about whether the cancelled one closed.
    const int open = forms<TfrmQueryUserSelfDesign>().size();
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    run("日期");
    EXPECT_EQ(forms<TfrmQueryUserSelfDesign>().size(), open);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

} // namespace
