// The sales ranking, the consignment settlement, the sales cost statistics and the business
// analysis as a user reaches them: the program started in the main window on a real TarvoServer
// holding the sales fixture with its supplier and consignment additions (testkit/SalesFixture.h),
// each form opened from its menu item beside a second form of its kind, its conditions answered,
// its figures read from the grid. The rules behind the shares, the levels, the roll-up, the
// filters, the margins and the chart's points run headless as tables.
#include "BillFormContract.h"
#include "helper_mdiforms.h"
#include "ClientLogin.h"
#include "uEntryProcs.h"
#include "MainWindow.h"
#include "SalesFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uMathPublic.h"
#include "uQueryInvoice.h"
#include "uQuerySalsCostList.h"
#include "uQuerySalsOrderList.h"
#include "uQuerySalsYearMonthDayAnalyse.h"
#include "uSalesReportRules.h"
#include "uBaseBillForm.h"
#include "uBaseRecord.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace salesreport;

// ---------------------------------------------------------------- rules

TEST(SalesReportRules, SharesOfTheRankingAndTheBusinessRows)
{
    // A total of 0 would divide by zero, so the outcome depends on the row: 5 of 0 is blank, while
    // a row that is itself practically 0 shows 0.00%. Otherwise it is plain division, 97 / 127 =
    // 76.38%.
    struct Share
    {
        double row, total;
        const char* text;
    };
    const Share sales[] = {
        {97, 127, "76.38%"}, {30, 127, "23.62%"}, {0, 127, "0.00%"},
        {5, 0, ""},          // the amounts cancel out: no share to show, not the row's amount
        {0.000001, 0, "0.00%"},
    };
    for (const Share& s : sales)
        EXPECT_EQ(SalesShareText(s.row, s.total), QString::fromLatin1(s.text)) << s.row << "/" << s.total;
    // A total as small as 0.000001 counts as zero and leaves the share blank. A negative total is
    // still divided by, so -3 of -6 is 50.00%.
    const Share profit[] = {{47, 57, "82.46%"}, {10, 57, "17.54%"}, {0, 57, "0.00%"}, {5, 0.000001, ""}, {-3, -6, "50.00%"}};
    for (const Share& s : profit)
        EXPECT_EQ(ProfitShareText(s.row, s.total), QString::fromLatin1(s.text)) << s.row << "/" << s.total;
    EXPECT_EQ(MarginText(38, 80), QStringLiteral("47.5000%"));
    EXPECT_EQ(MarginText(19, 47), QStringLiteral("40.4255%"));
    EXPECT_EQ(MarginText(5, 0), QString());
    EXPECT_EQ(ProfitPartText(38, 57), QStringLiteral("66.67%"));
    EXPECT_EQ(ProfitPartText(38, 0), QString());
    // With nothing to divide by, the average amount is "0" but the average number of items is
    // blank; the two must not be merged into one helper.
    EXPECT_EQ(AverageAmountText(80, 0), QStringLiteral("0"));
    EXPECT_EQ(AverageItemsText(2, 0), QString());
    EXPECT_EQ(AverageItemsText(3, 2), QStringLiteral("1.5"));
}

TEST(SalesReportRules, KindsLevelsAndFilters)
{
    struct Kind
    {
        char kind;
        int columns, first;
        bool tree;
    };
    const Kind kinds[] = {{'P', 17, 9, true}, {'B', 17, 8, true}, {'E', 16, 6, true}, {'K', 12, 4, true},
                          {'C', 20, 12, false}, {'G', 16, 8, true}, {'T', 20, 8, false}, {'S', 20, 8, false}};
    for (const Kind& k : kinds) {
        // An unknown kind gives null, as 'X' does below, so the pointer is asserted before it is
        // read.
        const RankKind* r = RankKindOf(QChar::fromLatin1(k.kind));
        ASSERT_TRUE(r) << k.kind;
        EXPECT_EQ(r->columnCount, k.columns) << k.kind;
        EXPECT_EQ(r->firstFigure, k.first) << k.kind;
        EXPECT_EQ(!r->treeKind.isNull(), k.tree) << k.kind;
        // The columns fit: descriptive, eight figures, extras.
        EXPECT_EQ(1 + std::max<int>(r->columns.size(), k.first - 1) + 8 + r->extras.size(), k.columns) << k.kind;
    }
    EXPECT_FALSE(RankKindOf(QLatin1Char('X')));
    // Ids hold five digits a level. Going up from a shown row drops its own group and its
    // parent's: 000010000200003 leads to 00001, and 0000100002, with nothing left over, to the
    // root 00000. A five-digit id has no level above it, hence the empty optional.
    EXPECT_EQ(RankLevelUp(QStringLiteral("00001")), std::nullopt) << "the top stays";
    EXPECT_EQ(RankLevelUp(QStringLiteral("0000100002")), QStringLiteral("00000"));
    EXPECT_EQ(RankLevelUp(QStringLiteral("000010000200003")), QStringLiteral("00001"));
    // Item 0 means no filter and gives an empty expression; item 3 keeps the negative quantities.
    EXPECT_EQ(RankQuantityFilter(0), QString());
    EXPECT_EQ(RankQuantityFilter(3), QStringLiteral("Quantity<0"));
    struct Pass
    {
        int item;
        double shipped, left;
        bool passes;
    };
    // Item 1 keeps what still has something left. Item 2 keeps what was shipped and has nothing
    // left, so a ware with 0 shipped and 0 left does not count as settled. Item 0 passes
    // everything.
    const Pass settle[] = {{0, 0, 0, true}, {1, 3, 1, true}, {1, 3, 0, false}, {2, 3, 0, true}, {2, 0, 0, false}, {2, 3, 1, false}};
    for (const Pass& p : settle)
        EXPECT_EQ(PassesSettlement(p.item, p.shipped, p.left), p.passes) << p.item << " " << p.shipped << " " << p.left;
    // The class test is a prefix test on the id: ware 0000100001 lies in 00001 but not in 00002,
    // and an empty class lets the ware through. The second argument hides wares with nothing
    // shipped.
    EXPECT_TRUE(WareListPasses(0, false, QString(), QStringLiteral("0000100001"), 0, 0));
    EXPECT_FALSE(WareListPasses(0, true, QString(), QStringLiteral("0000100001"), 0, 0)) << "never shipped";
    EXPECT_FALSE(WareListPasses(0, false, QStringLiteral("00002"), QStringLiteral("0000100001"), 3, 1)) << "another class";
    EXPECT_TRUE(WareListPasses(1, false, QStringLiteral("00001"), QStringLiteral("0000100001"), 3, 15));
    EXPECT_TRUE(WareListPasses(2, false, QString(), QStringLiteral("0000100001"), 3, 0));
    // Turns the position in the bill type box into a bill type, 2 into 116 and 8 into 227. Type 0
    // produces no filter text.
    EXPECT_EQ(CostBillTypeOf(2), 116);
    EXPECT_EQ(CostBillTypeOf(8), 227);
    EXPECT_EQ(CostBillTypeFilter(116), QStringLiteral("(BillType=116)"));
    EXPECT_EQ(CostBillTypeFilter(0), QString());
}

TEST(SalesReportRules, TheRollUpAddsLeavesIntoEveryClassAndPricesThemAsAWhole)
{
    // C1 (W1 3 for 45, W2 2 for 20) under a class D; a second top class C2 with nothing.
    QList<ConsignRow> rows(5);
    // nodeSum is the number of direct children and nodeIndex the depth, starting at 1. The rows
    // are listed depth first, a parent ahead of its children.
    rows[0].selfId = QStringLiteral("00001"), rows[0].nodeSum = 1, rows[0].nodeIndex = 1;
    rows[1].selfId = QStringLiteral("0000100001"), rows[1].nodeSum = 2, rows[1].nodeIndex = 2;
    rows[2].selfId = QStringLiteral("000010000100001"), rows[2].nodeIndex = 3;
    // Figures are entered on the two leaves only; the class rows stay at 0 until the roll-up fills
    // them.
    rows[2].f[cfShipQty] = 3, rows[2].f[cfShipPrice] = 15, rows[2].f[cfShipSum] = 45, rows[2].f[cfLeftQty] = 1, rows[2].f[cfOpenSum] = 15;
    rows[3].selfId = QStringLiteral("000010000100002"), rows[3].nodeIndex = 3;
    rows[3].f[cfShipQty] = 2, rows[3].f[cfShipPrice] = 10, rows[3].f[cfShipSum] = 20, rows[3].f[cfLeftQty] = 1, rows[3].f[cfOpenSum] = 10;
    rows[4].selfId = QStringLiteral("00002"), rows[4].nodeSum = 0, rows[4].nodeIndex = 1;
    RollUpConsignRows(rows);
    // parentRow is a position in the same list, not an id, and -1 marks a top class. Reordering
    // the list afterwards would make these positions wrong.
    EXPECT_EQ(rows[2].parentRow, 1);
    EXPECT_EQ(rows[1].parentRow, 0);
    EXPECT_EQ(rows[4].parentRow, -1);
    // D and C1 expect the same figures because C1 is D's only child. A leaf must reach D once:
    // adding C1's total on top of the leaves would give 10 shipped instead of 5.
    for (int r : {0, 1}) {
        EXPECT_DOUBLE_EQ(rows[r].f[cfShipQty], 5) << r;
        EXPECT_DOUBLE_EQ(rows[r].f[cfShipSum], 65) << r;
        EXPECT_DOUBLE_EQ(rows[r].f[cfShipPrice], 13) << r << ": 65 / 5, not 15 + 10";
        EXPECT_DOUBLE_EQ(rows[r].f[cfLeftQty], 2) << r;
        EXPECT_DOUBLE_EQ(rows[r].f[cfOpenSum], 25) << r;
    }
    // The price is sum divided by quantity, so a quantity of 0 needs its own branch; it yields 0
    // and not an invalid number.
    EXPECT_DOUBLE_EQ(rows[1].f[cfSetPrice], 0) << "nothing settled: no price";
}

TEST(SalesReportRules, TheChartTakesPlainNumbersOnly)
{
    // Labels and values are matched by position. The total row, whose label is no number, and the
    // blank row are left out, so 127 does not become a third point.
    const auto points = ChartPoints({QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("合计"), QString()},
                                    {QStringLiteral("80"), QStringLiteral("47"), QStringLiteral("127"), QString()});
    // The result can be empty, as the percent column below shows, so it is checked before it is
    // dereferenced, and its size before at(1).
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 2);
    EXPECT_EQ(points->at(1).label, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(points->at(1).value, 47);
    EXPECT_FALSE(ChartPoints({QStringLiteral("3")}, {QStringLiteral("47.5000%")})) << "a percent column draws no chart";
}

// ---------------------------------------------------------------- forms

class SalesReportForms : public ::testing::Test
{
protected:
    // The additions build on the fixture's ids, so the order matters, and all data is in place
    // before the program starts. The business analysis needs the fiscal year row; without a year
    // the server answers with a failure. A failed ASSERT here keeps the test body from running,
    // but TearDown still runs.
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0);
        add = testkit::addSupplierAndConsignment(server, fx);
        ASSERT_GT(add.c153, 0);
        server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2025')"));
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        // A borrowed pointer: the window belongs to the session and must not be used after the
        // session is reset.
        main = qobject_cast<TfrmMainWindow*>(session->Main());
        ASSERT_TRUE(main);
    }
    // Ends the program while its server and home folder still exist. Resetting an empty pointer is
    // harmless, so this also holds when SetUp stopped early.
    void TearDown() override { session.reset(); }

    template <class F>
    QList<F*> forms() const
    {
        return salestest::mdiForms<F>(main);
    }
    // A plain count per form type with one common signature, so that its address can be put into a
    // table of cases that deal with different forms.
    template <class F>
    int openCount() const
    {
        return int(forms<F>().size());
    }
    // If a form fails to open, the newest is still the earlier one. That is why the tests compare
    // the result with the form they already hold instead of just checking for null.
    template <class F>
    F* newest() const
    {
        return salestest::newestMdiForm<F>(main);
    }
    // Returns the displayed text without padding and grouping commas, so "1,047.50" becomes
    // "1047.50". Comparisons are on text: decimals and percent signs count.
    static QString cell(TfrmBaseQueryForm* f, int col, int row) { return f->MainGrid->GetCellByColID(col, row).trimmed().remove(QLatin1Char(',')); }
    static QStringList column(TfrmBaseQueryForm* f, int col)
    {
        QStringList out;
        // Row 0 is the heading. The end of the data is the first row with an empty column 0, not
        // an empty cell in the wanted column, so blanks inside the data stay in the result.
        for (int r = 1; r < f->MainGrid->RowCount() && !cell(f, 0, r).isEmpty(); ++r)
            out << cell(f, col, r);
        return out;
    }
    // Calls the grid's key handler directly, so no keyboard focus is needed. k is a local copy
    // that the handler may change, and pending events are run before the caller looks at the
    // result.
    static void key(TfrmBaseQueryForm* f, int k)
    {
        f->MainGridKeyDown(k, Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    void shoot(QWidget* w, const QString& name)
    {
        // Pictures go to the folder named by the variable, or to the temporary folder. A folder
        // that does not exist makes the save, and with it the test, fail.
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    // Queues the answer of a period dialog before it is asked. Answers are consumed in the order
    // queued, so a test must queue them in the order the dialogs appear.
    static void answerPeriod(const char* from, const char* to)
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QString::fromLatin1(from)},
                                      {QStringLiteral("end"), QString::fromLatin1(to)}});
    }
    // Confirms the condition dialog with empty ids, which restrict nothing. A supplier travels
    // under the partner's key, ClientID.
    static void answerFilters(const QString& supplier = QString())
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("WareID"), QString()}, {QStringLiteral("ClientID"), supplier},
                                      {QStringLiteral("StaffID"), QString()}, {QStringLiteral("DeptID"), QString()},
                                      {QStringLiteral("StockID"), QString()}});
    }
    // The ranking asks for its filters first and its period second; the cost statistics ask the
    // other way round and cannot use this helper.
    static void answerRanking(const QString& supplier = QString())
    {
        answerFilters(supplier);
        answerPeriod("2025-03-01", "2025-07-31");
    }

    // The server and home folder are declared before the session built on them, because members
    // are destroyed in reverse order.
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::SalesFixture fx;
    testkit::ConsignmentAdditions add;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

TEST_F(SalesReportForms, TheWareRankingWalksItsLevelsBesideAListOfEveryWare)
{
    answerRanking();
    main->RunItem(QStringLiteral("menu_qn_157"));
    auto* top = newest<TfrmQuerySalsOrderList>();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->windowTitle(), QStringLiteral("商品销售排行榜【日期:2025-03-01至2025-07-31】"));
    // Columns: 1 code, 9.. quantity, amount, with tax, cost, tax, share, profit, profit share.
    EXPECT_EQ(column(top, 1), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    EXPECT_EQ(column(top, 0), (QStringList{QStringLiteral("1 ↓"), QStringLiteral("2 ↓")}));
    // Amount, cost, profit and the two shares, not in column order. For C1: 97 - 50 = 47, 97 / 127
    // = 76.38% and 47 / 57 = 82.46%. C2 has the rest, 30 and 10, so both share columns add up to
    // 100%.
    const QStringList c1{cell(top, 10, 1), cell(top, 12, 1), cell(top, 15, 1), cell(top, 14, 1), cell(top, 16, 1)};
    EXPECT_EQ(c1, (QStringList{QStringLiteral("97"), QStringLiteral("50"), QStringLiteral("47"), QStringLiteral("76.38%"), QStringLiteral("82.46%")}));
    EXPECT_EQ(cell(top, 14, 2), QStringLiteral("23.62%"));
    EXPECT_EQ(cell(top, 16, 2), QStringLiteral("17.54%"));
    EXPECT_EQ(top->WareInfo_Label->isVisible(), false) << "the ware is the level shown";
    // Down into C1 and back; Esc at the top stays.
    top->MainGrid->SetRow(1);
    // Enter acts on the current row, so the row is set first. It replaces the rows in the same
    // form and opens no second one.
    key(top, Qt::Key_Return);
    EXPECT_EQ(column(top, 1), (QStringList{QStringLiteral("W1"), QStringLiteral("W2")}));
    key(top, Qt::Key_Escape);
    EXPECT_EQ(column(top, 1), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    key(top, Qt::Key_Escape);
    EXPECT_EQ(forms<TfrmQuerySalsOrderList>().size(), 1) << "the top level stays open";
    // The quantity filter refilters without asking the server.
    const int loads = top->LoadCount;
    // Changing the index runs the filter at once. An unchanged LoadCount shows that the rows came
    // from those already fetched, and index 0 brings both classes back without a new request.
    top->cbx_gl->setCurrentIndex(4);
    EXPECT_EQ(top->LoadCount, loads);
    EXPECT_TRUE(column(top, 1).isEmpty()) << "no class sold nothing";
    top->cbx_gl->setCurrentIndex(0);
    EXPECT_EQ(column(top, 1).size(), 2);

    // A second one as a flat list: every ware, amount first.
    answerRanking();
    main->RunItem(QStringLiteral("menu_qn_157"));
    auto* list = newest<TfrmQuerySalsOrderList>();
    ASSERT_NE(list, top);
    // Switches from the levels to one flat list; the button then names the way back. The wares are
    // ordered by amount: W1 with 77, W3 with 30, W2 with 20, so W3 stands between two wares of C1.
    list->tbListClick();
    EXPECT_EQ(list->tbList->text(), QStringLiteral("标准"));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("W1"), QStringLiteral("W3"), QStringLiteral("W2")}));
    EXPECT_EQ(column(top, 1).size(), 2) << "the first keeps its level";
    shoot(main, QStringLiteral("sales-ranking"));

    // A cancelled filter dialog opens nothing.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    // One answer is queued, for the filter dialog alone: after a cancel the period must not be
    // asked.
    main->RunItem(QStringLiteral("menu_qn_157"));
    QCoreApplication::processEvents();
    EXPECT_EQ(forms<TfrmQuerySalsOrderList>().size(), 2);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(SalesReportForms, ClientsCardsAndTheJointSuppliersSettlement)
{
    answerRanking();
    main->RunItem(QStringLiteral("menu_qn_158"));
    auto* clients = newest<TfrmQuerySalsOrderList>();
    ASSERT_TRUE(clients);
    // Clients: figures from column 8.
    EXPECT_EQ(column(clients, 1), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // This kind's figures start one column earlier than the wares', so the amount is in 9, not 10.
    // For A: 65 - 34 = 31, 65 / 127 = 51.18% and 31 / 57 = 54.39%. B's 62 and 26 complete the same
    // totals of 127 and 57.
    EXPECT_EQ((QStringList{cell(clients, 9, 1), cell(clients, 11, 1), cell(clients, 14, 1), cell(clients, 13, 1), cell(clients, 15, 1)}),
              (QStringList{QStringLiteral("65"), QStringLiteral("34"), QStringLiteral("31"), QStringLiteral("51.18%"), QStringLiteral("54.39%")}));
    EXPECT_EQ((QStringList{cell(clients, 9, 2), cell(clients, 11, 2), cell(clients, 14, 2)}),
              (QStringList{QStringLiteral("62"), QStringLiteral("36"), QStringLiteral("26")}));

    // Staff members as a flat list beside it: the one member's sales, as in the tree.
    answerRanking();
    main->RunItem(QStringLiteral("menu_qn_159"));
    auto* staff = newest<TfrmQuerySalsOrderList>();
    ASSERT_TRUE(staff && staff != clients);
    staff->tbListClick();
    EXPECT_EQ(staff->tbList->text(), QStringLiteral("标准"));
    ASSERT_EQ(column(staff, 1).size(), 1) << "the list mode answers";
    // Here the figures start at column 6. One member made all the sales, so the amount is the full
    // 127 and the cost 70, the 34 and 36 of the two clients.
    EXPECT_EQ((QStringList{cell(staff, 6, 1), cell(staff, 7, 1), cell(staff, 9, 1)}),
              (QStringList{QStringLiteral("8"), QStringLiteral("127"), QStringLiteral("70")}));
    shoot(main, QStringLiteral("sales-ranking-staff-list"));
    // Closed so that the form count after the cards counts the clients' form alone.
    staff->close();
    QCoreApplication::processEvents();

    // Cards: no tree, no levels; none sold on a card here. Esc closes it.
    answerRanking();
    main->RunItem(QStringLiteral("menu_qn_535"));
    auto* cards = newest<TfrmQuerySalsOrderList>();
    ASSERT_NE(cards, clients);
    EXPECT_TRUE(column(cards, 1).isEmpty());
    EXPECT_TRUE(cards->TreeView->isHidden());
    // Enter has no level to open here and must do nothing; the Esc after it closes the form, where
    // in a list with levels it stays open at the top.
    key(cards, Qt::Key_Return);
    key(cards, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(forms<TfrmQuerySalsOrderList>().size(), 1);

    // Joint sales: X sold 30, 3 deducted, 27 owed, nothing paid, 27 open.
    answerRanking();
    main->RunItem(QStringLiteral("menu_qn_544"));
    auto* joint = newest<TfrmQuerySalsOrderList>();
    ASSERT_TRUE(joint);
    EXPECT_EQ(joint->Label_Client->text(), QStringLiteral("供应商："));
    EXPECT_EQ(column(joint, 1), QStringList{QStringLiteral("X")});
    // The settlement columns 16 to 19 follow the eight figures in 8 to 15: 30 - 3 = 27 owed, and
    // 27 - 0 paid leaves 27 open.
    EXPECT_EQ((QStringList{cell(joint, 9, 1), cell(joint, 16, 1), cell(joint, 17, 1), cell(joint, 18, 1), cell(joint, 19, 1)}),
              (QStringList{QStringLiteral("30"), QStringLiteral("3"), QStringLiteral("27"), QStringLiteral("0"), QStringLiteral("27")}));
    EXPECT_TRUE(joint->tbSellDetail->isVisible());
    EXPECT_TRUE(joint->tbPayDetail->isVisible());
    shoot(main, QStringLiteral("sales-ranking-joint"));
}

TEST_F(SalesReportForms, TheCostBillsRefilterByTypeWithoutTheServerAndKeepTheirPeriod)
{
    // Period first, then filters: the order in which this form asks.
    auto answer = [] {
        answerPeriod("2025-03-01", "2025-07-31");
        answerFilters();
    };
    answer();
    main->RunItem(QStringLiteral("menu_qn_63"));
    auto* cost = newest<TfrmQuerySalsCostList>();
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->windowTitle(), QStringLiteral("销售成本统计【日期:2025-03-01至2025-07-31】"));
    // Five bills with the return negative. The last two cancel out, 10 and -10, so the column adds
    // up to the 127 the ranking shows.
    EXPECT_EQ(column(cost, 4), (QStringList{QStringLiteral("80"), QStringLiteral("62"), QStringLiteral("-15"), QStringLiteral("10"),
                                            QStringLiteral("-10")}));
    // The three parts make up the bill's amount: 42 + 5 + 33 = 80. The return has the same signs
    // throughout: -15 less -8 leaves -7.
    EXPECT_EQ((QStringList{cell(cost, 5, 1), cell(cost, 6, 1), cell(cost, 7, 1)}),
              (QStringList{QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("33")}));
    EXPECT_EQ((QStringList{cell(cost, 5, 3), cell(cost, 7, 3)}), (QStringList{QStringLiteral("-8"), QStringLiteral("-7")}));
    // S3 and its copy are red, the others black.
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(cost->MainGrid->GetRowFont(r)->Color == QColor(Qt::red), r >= 4) << r;
    EXPECT_EQ(cost->lab_dw->text(), QStringLiteral("单位: 所有单位"));
    // The returns alone, from the rows fetched.
    const int loads = cost->LoadCount;
    // Position 2 is bill type 116, and one fetched row has it. LoadCount must not move, since the
    // choice filters the rows at hand.
    cost->cbBillType->setCurrentIndex(2);
    EXPECT_EQ(cost->LoadCount, loads);
    EXPECT_EQ(column(cost, 4), QStringList{QStringLiteral("-15")});

    // A new period, then a cancelled filter: the old period stays over the old rows.
    answerPeriod("2025-08-01", "2025-08-31");
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    // The new period is accepted before the filter is cancelled, so the form may take over the
    // dates only once both dialogs are confirmed. Otherwise title and printout would name August
    // over rows from March to July.
    cost->tbQuery->trigger();
    EXPECT_EQ(cost->DateFrom, QStringLiteral("2025-03-01"));
    EXPECT_EQ(cost->PrintEndDate, QStringLiteral("2025-07-31"));
    // The type filter chosen earlier is still in force, hence the single row.
    EXPECT_EQ(column(cost, 4), QStringList{QStringLiteral("-15")});

    // A second one for August: no bills is an answer, not a failure.
    answerPeriod("2025-08-01", "2025-08-31");
    answerFilters();
    main->RunItem(QStringLiteral("menu_qn_63"));
    auto* august = newest<TfrmQuerySalsCostList>();
    ASSERT_NE(august, cost);
    EXPECT_TRUE(column(august, 4).isEmpty());
    EXPECT_EQ(seam::pendingAnswers(), 0);
    shoot(main, QStringLiteral("sales-cost"));
}

TEST_F(SalesReportForms, TheBusinessYearWithItsMarginsSharesAndChart)
{
    // An empty date asks for the whole period of the form's kind; a date such as 2025-03-05 picks
    // one day.
    auto answer = [](const char* date) {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("date"), QString::fromLatin1(date)}});
    };
    answer("");
    main->RunItem(QStringLiteral("menu_qn_229"));
    auto* year = newest<TfrmQuerySalsYearMonthDayAnalyse>();
    ASSERT_TRUE(year);
    EXPECT_EQ(year->edt_Date->text(), QStringLiteral("全年"));
    // Months without sales get no row, so row 2 is July and not February. Later code must find a
    // month by column 1, not by row number.
    EXPECT_EQ(column(year, 1), (QStringList{QStringLiteral("3"), QStringLiteral("7")}));
    const QStringList march{cell(year, 3, 1), cell(year, 4, 1), cell(year, 5, 1), cell(year, 6, 1), cell(year, 7, 1),
                            cell(year, 8, 1), cell(year, 10, 1), cell(year, 12, 1), cell(year, 13, 1)};
    // March: 80 - 42 = 38 profit, 38 / 80 = 47.5000% margin and 38 / 57 = 66.67% of the year's
    // profit. July below earns the other 19 of the 57.
    EXPECT_EQ(march, (QStringList{QStringLiteral("80"), QStringLiteral("42"), QStringLiteral("38"), QStringLiteral("47.5000%"),
                                  QStringLiteral("66.67%"), QStringLiteral("50"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2")}));
    EXPECT_EQ((QStringList{cell(year, 3, 2), cell(year, 4, 2), cell(year, 5, 2), cell(year, 6, 2), cell(year, 7, 2)}),
              (QStringList{QStringLiteral("47"), QStringLiteral("28"), QStringLiteral("19"), QStringLiteral("40.4255%"), QStringLiteral("33.33%")}));

    // The chart of the sales column: a point a period; of the margin: none.
    std::unique_ptr<TfrmQueryWorkReportChart> chart(BuildWorkReportChart(QLatin1Char('Y'), year->MainGrid, QStringLiteral("销售收入"), 3, main));
    // The smart pointer owns the chart, which is therefore gone when the test body ends, before
    // TearDown closes the main window.
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Points, 2);
    EXPECT_EQ(chart->Label2->text(), QStringLiteral("横坐标: 月(会计期间)"));
    chart->show();
    shoot(chart.get(), QStringLiteral("business-chart"));
    // 打印 prints the chart: into a PDF file when the print dialog names one.
    const QString pdf = QDir(qEnvironmentVariable("MERX_SHOTS", QDir::tempPath())).filePath(QStringLiteral("business-chart.pdf"));
    // A PDF left by an earlier run would satisfy the size check below even if nothing were printed
    // now.
    QFile::remove(pdf);
    seam::queueAnswer(QVariantMap{{QStringLiteral("file"), pdf}});
    chart->tbPrint->click();
    EXPECT_EQ(seam::pendingAnswers(), 0) << "the print dialog was asked";
    EXPECT_GT(QFileInfo(pdf).size(), 1000) << "the chart printed";
    // Column 6 holds texts such as "47.5000%", which are no plain numbers, so no chart is built
    // and null comes back.
    EXPECT_FALSE(BuildWorkReportChart(QLatin1Char('Y'), year->MainGrid, QStringLiteral("毛利率"), 6, main));
    // One answer is queued, for the choice of the column. A chart shown after it would need an
    // answer of its own.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("index"), 4}});   // 毛利率
    year->tbGraphClick();
    EXPECT_EQ(seam::pendingAnswers(), 0) << "no chart was shown to answer";

    // Beside it, the day of S1: one row, its number.
    answer("2025-03-05");
    main->RunItem(QStringLiteral("menu_qn_231"));
    auto* day = newest<TfrmQuerySalsYearMonthDayAnalyse>();
    ASSERT_NE(day, year);
    // Exactly one row must exist before its cells are read.
    ASSERT_EQ(column(day, 1).size(), 1);
    EXPECT_EQ(cell(day, 3, 1), QStringLiteral("80"));
    EXPECT_TRUE(day->cbxFiscalYear->isHidden());
    shoot(main, QStringLiteral("business-year"));

    // A day without sales says so and opens nothing.
    answer("2025-03-06");
    // The second answer closes the message about the empty day; the two forms already open remain
    // the only ones.
    seam::queueAnswer(QStringLiteral("myok"));
    main->RunItem(QStringLiteral("menu_qn_231"));
    QCoreApplication::processEvents();
    EXPECT_EQ(forms<TfrmQuerySalsYearMonthDayAnalyse>().size(), 2);
}

TEST_F(SalesReportForms, ConsignmentsOutRollUpIntoTheirClassesAndInShowNoCost)
{
    auto answer = [](int modeUnused, const char* from = "2026-01-01", const char* to = "2026-01-31") {
        (void)modeUnused;
        // January 2026 is the default because the consignment bills lie there; the other forms in
        // these tests use 2025.
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QString::fromLatin1(from)},
                                      {QStringLiteral("end"), QString::fromLatin1(to)}});
    };
    answer(1);
    main->RunItem(QStringLiteral("menu_qn_223"));
    auto* out = newest<TfrmQueryInvoice>();
    ASSERT_TRUE(out);
    // The number of columns depends on the right to see the cost and on the direction: 16 here, 15
    // for goods received even with that right.
    EXPECT_EQ(out->MainGrid->ColCount(), 16) << "the administrator sees the cost";
    EXPECT_EQ(column(out, 1), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    // C1: 5 shipped for 65 at 13, 2 left, 25 open.
    EXPECT_EQ((QStringList{cell(out, 5, 1), cell(out, 6, 1), cell(out, 7, 1), cell(out, 13, 1), cell(out, 14, 1)}),
              (QStringList{QStringLiteral("5"), QStringLiteral("13"), QStringLiteral("65"), QStringLiteral("2"), QStringLiteral("25")}));
    out->MainGrid->SetRow(1);
    key(out, Qt::Key_Return);
    EXPECT_EQ(column(out, 1), (QStringList{QStringLiteral("W1"), QStringLiteral("W2")}));
    // The wares explain the class: W1 has 1 left for 15 and W2 1 left for 10, which makes C1's 2
    // left and 25 open.
    EXPECT_EQ((QStringList{cell(out, 10, 1), cell(out, 12, 1), cell(out, 13, 1), cell(out, 14, 1)}),
              (QStringList{QStringLiteral("2"), QStringLiteral("30"), QStringLiteral("1"), QStringLiteral("15")}));
    EXPECT_EQ((QStringList{cell(out, 8, 2), cell(out, 9, 2), cell(out, 13, 2), cell(out, 14, 2)}),
              (QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("10")}));
    // "已结算完商品": nothing is settled completely, and C2 was never shipped.
    out->cbFilter->setCurrentIndex(2);
    // Both wares still have 1 left, so neither is settled.
    EXPECT_TRUE(column(out, 1).isEmpty());
    // The filter is cleared before going up; C1 has 2 left and would be hidden by it as well.
    out->cbFilter->setCurrentIndex(0);
    key(out, Qt::Key_Escape);
    EXPECT_EQ(column(out, 1), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    shoot(main, QStringLiteral("consignment-out"));

    // Received on consignment, beside it: never a cost column.
    answer(2);
    main->RunItem(QStringLiteral("menu_qn_215"));
    auto* in = newest<TfrmQueryInvoice>();
    ASSERT_NE(in, out);
    EXPECT_EQ(in->MainGrid->ColCount(), 15);
    // Row 0 holds the captions, and for this direction they speak of goods received.
    EXPECT_EQ(in->MainGrid->GetCellByColID(5, 0), QStringLiteral("收货总量"));

    // An end before the start is refused with its message.
    answer(1, "2026-01-31", "2026-01-01");
    seam::queueAnswer(QStringLiteral("myok"));
    main->RunItem(QStringLiteral("menu_qn_223"));
    QCoreApplication::processEvents();
    // Two forms remain: the period was wrong, so a third must not have been created. The empty
    // queue below shows that the message was really shown and answered.
    EXPECT_EQ(forms<TfrmQueryInvoice>().size(), 2);
    EXPECT_EQ(seam::pendingAnswers(), 0);

    // Esc at the top closes the statistics.
    key(out, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // The key went to the first form although a newer one was open, and that one survives.
    EXPECT_EQ(forms<TfrmQueryInvoice>().size(), 1);
}

// A settlement bill's ware menu (the grid's right-click menu) names the bill's statistics by its
// type and opens the consignment statistics of its direction, beside the one already open.
TEST_F(SalesReportForms, ASettlementBillsWareMenuOpensItsConsignmentStatistics)
{
    struct Case
    {
        const char* billItem;
        int billType;
        const char* menuText;
        const char* title;
        int columns;
        // Compared with columns 1, 5 and 7 of the first row.
        QStringList firstRow;   // code, shipped, amount
    };
    const Case cases[] = {
        {"menu_qn_227", 152, "委托结算单统计", "委托代销统计", 16, {QStringLiteral("C1"), QStringLiteral("5"), QStringLiteral("65")}},
        {"menu_qn_219", 156, "受托结算单统计", "受托代销统计", 15, {QStringLiteral("C1"), QStringLiteral("0"), QStringLiteral("0")}},
    };
    // Finds the item by its Tag, not its text, since the text differs by bill type. An action
    // without the property reads as 0 and is passed over; null means the menu has no such item.
    auto statisticsItem = [](TfrmBaseBillForm* bill) -> QAction* {
        for (QAction* a : bill->GridPopupMenu->actions())
            if (a->property("Tag").toInt() == 30)
                return a;
        return nullptr;
    };
    // Kept past the loop, because the last part uses the first bill again with fewer rights.
    QList<TfrmBaseBillForm*> bills;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.billType);
        main->RunItem(QString::fromLatin1(c.billItem));
        QCoreApplication::processEvents();
        auto* bill = newest<TfrmBaseBillForm>();
        ASSERT_TRUE(bill);
        ASSERT_EQ(bill->BillType, c.billType);
        bills << bill;
        TBaseRecord w;
        w.SelfID = fx.w1;
        w.CodeName = QStringLiteral("W1");
        w.LongName = QStringLiteral("可乐");
        // The item belongs to the menu of rows holding a ware, so row 1 gets one and becomes
        // current before the menu is requested.
        bill->SetRowWare(w, 1);
        bill->MainGrid->SetRow(1);
        // The signal a right click would send, sent directly, so the menu is filled as for a user.
        // It is closed again because the test triggers the action itself.
        emit bill->MainGrid->customContextMenuRequested(QPoint(4, 4));
        bill->GridPopupMenu->close();
        QAction* item = statisticsItem(bill);
        ASSERT_TRUE(item) << "the bill's statistics in the ware rows' menu";
        EXPECT_EQ(item->text(), QString::fromUtf8(c.menuText));
        EXPECT_TRUE(item->isVisible());
        for (QAction* a : bill->PopupMenu_MenuClient->actions())
            EXPECT_NE(a->text(), QString::fromUtf8(c.menuText)) << "no second, dead item in the partner's menu";
        // Counted anew for each bill, since the statistics opened in the first round stay open.
        const int open = forms<TfrmQueryInvoice>().size();
        answerPeriod("2026-01-01", "2026-01-31");
        item->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(seam::pendingAnswers(), 0) << "the period was asked";
        ASSERT_EQ(forms<TfrmQueryInvoice>().size(), open + 1);
        auto* stats = newest<TfrmQueryInvoice>();
        EXPECT_EQ(stats->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(stats->MainGrid->ColCount(), c.columns);
        // The statistics start at the class level with C1, although the bill's row holds W1. The
        // received direction has the class too, with zeros.
        EXPECT_EQ((QStringList{cell(stats, 1, 1), cell(stats, 5, 1), cell(stats, 7, 1)}), c.firstRow);
    }
    shoot(main, QStringLiteral("consignment-from-bill"));

    // A clerk without the consignment right is told so; nothing opens.
    testkit::OperatorRights rights({{431, 1}});
    const int open = forms<TfrmQueryInvoice>().size();
    seam::queueAnswer(QStringLiteral("myok"));
    // This bill and its menu were made while the user still had all rights, so the refusal must
    // come from a check at the click.
    statisticsItem(bills.first())->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(seam::pendingAnswers(), 0) << "您没有使用此项功能的权限！";
    EXPECT_EQ(forms<TfrmQueryInvoice>().size(), open);
}

TEST_F(SalesReportForms, ABillsWareRankingTheMasksAndTheConsignmentsBillsAndWares)
{
    // Opened from a bill's linked query with W1: only W1's row, at the level the server gives it.
    answerRanking();
    // The third parameter is the ware's id. It limits the figures to that ware but does not change
    // the starting level, so the flat list is needed to see W1.
    RunEntryProc(QStringLiteral("ShowQuerySalsOrderList"), {494, QStringLiteral("P"), fx.w1}, QStringLiteral("商品销售排行榜"));
    auto* linked = newest<TfrmQuerySalsOrderList>();
    ASSERT_TRUE(linked);
    EXPECT_TRUE(column(linked, 1).isEmpty()) << "the top level holds classes only";
    linked->tbListClick();
    EXPECT_EQ(column(linked, 1), QStringList{QStringLiteral("W1")});

    // Without the cost right: dots in cost, profit and profit share; the rest as it was.
    {
        // The reduced rights last until the closing brace; the forms opened after it see the cost
        // again.
        testkit::OperatorRights rights({{494, 1}, {431, 1}, {450, 1}});
        answerRanking();
        main->RunItem(QStringLiteral("menu_qn_157"));
        auto* clerk = newest<TfrmQuerySalsOrderList>();
        ASSERT_NE(clerk, linked);
        // The sales share in column 14 stays readable because it is made from amounts alone. The
        // profit share is masked with the cost, as the cost could be worked out from it.
        EXPECT_EQ((QStringList{cell(clerk, 10, 1), cell(clerk, 12, 1), cell(clerk, 15, 1), cell(clerk, 16, 1), cell(clerk, 14, 1)}),
                  (QStringList{QStringLiteral("97"), QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("76.38%")}));
        answerPeriod("2025-03-01", "2025-07-31");
        answerFilters();
        main->RunItem(QStringLiteral("menu_qn_63"));
        auto* cost = newest<TfrmQuerySalsCostList>();
        ASSERT_TRUE(cost);
        EXPECT_EQ((QStringList{cell(cost, 4, 1), cell(cost, 5, 1), cell(cost, 6, 1), cell(cost, 7, 1)}),
                  (QStringList{QStringLiteral("80"), QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("...")}));
        // Goods received on consignment: their prices, amounts and open amounts are dots.
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2026-01-01")},
                                      {QStringLiteral("end"), QStringLiteral("2026-01-31")}});
        main->RunItem(QStringLiteral("menu_qn_215"));
        auto* in = newest<TfrmQueryInvoice>();
        ASSERT_TRUE(in);
        // Quantities are shown even when 0, while the masked cells show dots instead of their
        // value.
        EXPECT_EQ((QStringList{cell(in, 5, 1), cell(in, 6, 1), cell(in, 7, 1), cell(in, 13, 1), cell(in, 14, 1)}),
                  (QStringList{QStringLiteral("0"), QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("0"), QStringLiteral("...")}));
    }

    // The consignment's bills behind W1 and the flat list of C1's wares.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2026-01-01")},
                                  {QStringLiteral("end"), QStringLiteral("2026-01-31")}});
    main->RunItem(QStringLiteral("menu_qn_223"));
    auto* out = newest<TfrmQueryInvoice>();
    ASSERT_TRUE(out);
    out->MainGrid->SetRow(1);
    // Answers the question the list button asks; with this answer the list holds the wares of the
    // current class C1, and C2's ware is absent.
    seam::queueAnswer(QStringLiteral("partial"));
    out->tbListClick();
    auto* wares = newest<TfrmQueryAddtionLine>();
    ASSERT_TRUE(wares);
    EXPECT_EQ(column(wares, 1), (QStringList{QStringLiteral("W1"), QStringLiteral("W2")}));
    wares->cbFilter->setCurrentIndex(1);
    // Filter 1 wants wares with something left, which implies something shipped, so the box is
    // ticked and locked. Returning to filter 0 unlocks it and leaves the tick.
    EXPECT_TRUE(wares->ckbFilterZero->isChecked());
    EXPECT_FALSE(wares->ckbFilterZero->isEnabled());
    wares->cbFilter->setCurrentIndex(0);
    EXPECT_TRUE(wares->ckbFilterZero->isEnabled());
    EXPECT_TRUE(wares->ckbFilterZero->isChecked()) << "going back does not untick it";
    key(out, Qt::Key_Return);   // into C1
    // Entering C1 replaced the rows, so the current row is set again. The same key then opens a
    // separate form, because a ware has no level below it.
    out->MainGrid->SetRow(1);
    key(out, Qt::Key_Return);   // W1 is a ware: its bills
    auto* bills = newest<TfrmQueryInvoiceDetail>();
    ASSERT_TRUE(bills);
    EXPECT_EQ(bills->windowTitle(), QStringLiteral("委托代销查询明细"));
    // Two bills for W1: 3 shipped and 2 settled, which leaves the 1 seen in the statistics.
    EXPECT_EQ(column(bills, 6), (QStringList{QStringLiteral("3"), QStringLiteral("2")}));
    EXPECT_EQ(bills->MainGrid->ColCount(), 9) << "the administrator sees the cost";
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

// A server answer of -1 shows the form's own message and leaves no form with an empty grid open;
// the second of each kind opened beside the first.
TEST_F(SalesReportForms, AFailedAnswerShowsItsMessageAndOpensNothing)
{
    struct Case
    {
        const char* why;
        const char* item;
        QString setup;            // what makes the server answer -1
        QVariantMap conditions;   // the condition dialog's answer
        const char* title;
        const char* message;
        // A pointer to the count for the case's form type, called on the running test object,
        // which lets one loop handle both forms.
        int (SalesReportForms::*open)() const;
    };
    const QVariantMap january{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2026-01-01")},
                              {QStringLiteral("end"), QStringLiteral("2026-01-31")}};
    const QVariantMap wholeYear{{QStringLiteral("ok"), true}, {QStringLiteral("date"), QString()}};
    const Case cases[] = {
        {"consignments without wares", "menu_qn_223", QStringLiteral("UPDATE AAAAAFT SET Deleted = 1 WHERE SelfID <> '00000'"), january,
         "委托代销统计", "导入数据失败,请先添加商品！", &SalesReportForms::openCount<TfrmQueryInvoice>},
        {"a year the set does not name", "menu_qn_229", QStringLiteral("UPDATE AAAAAFH SET Value = '' WHERE Name = 'FiscalYear'"), wholeYear,
         "提示信息", "系统出现错误，请重试！", &SalesReportForms::openCount<TfrmQuerySalsYearMonthDayAnalyse>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // One that loads, then the failing one beside it.
        seam::queueAnswer(c.conditions);
        main->RunItem(QString::fromLatin1(c.item));
        QCoreApplication::processEvents();
        // Each case has its own form type, so the count starts at 0 even though the first case's
        // form is still open.
        ASSERT_EQ((this->*c.open)(), 1);
        // Run between the two openings, so that the same menu item first succeeds and then fails.
        // It is not undone: the second case runs with the wares already marked deleted.
        server.sql(c.setup);
        // Drops the requests recorded by the successful opening, so that the list below holds the
        // failing one's messages alone.
        seam::takeAsked();
        seam::queueAnswer(c.conditions);
        seam::queueAnswer(QStringLiteral("myok"));
        main->RunItem(QString::fromLatin1(c.item));
        QCoreApplication::processEvents();
        EXPECT_EQ(seam::pendingAnswers(), 0);
        QStringList messages;
        for (const seam::ModalRequest& r : seam::takeAsked())
            if (r.kind == QLatin1String("ShowMsg"))
                messages << r.title + QLatin1Char('|') + r.text;
        // Comparing the whole list also catches a second message or a wrong title.
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.title) + QLatin1Char('|') + QString::fromUtf8(c.message)});
        EXPECT_EQ((this->*c.open)(), 1) << "the first stays, nothing beside it";
    }
}

TEST_F(SalesReportForms, TheMonthAndThePeriodAreCheckedBeforeTheirDialogsClose)
{
    // The dialogs here are never run; their handlers are called directly. A new dialog's result is
    // already Rejected, so that value shows that the handler did not accept it.
    TfrmFilterWorkReportClause month(QLatin1Char('M'));
    EXPECT_TRUE(month.DateTimePicker1->isHidden());
    EXPECT_EQ(month.Label4->text(), QStringLiteral("选月份"));
    EXPECT_TRUE(month.btnOK->isDefault()) << "Enter in a field confirms, never a picker";
    month.cbxMonth->setCurrentText(QStringLiteral("13"));
    seam::queueAnswer(QStringLiteral("myok"));
    month.btnOKClick();
    EXPECT_EQ(month.result(), int(QDialog::Rejected)) << "the dialog stays";
    // The refused month is cleared so that the next entry starts from an empty field.
    EXPECT_TRUE(month.cbxMonth->currentText().isEmpty());
    month.cbxMonth->setCurrentText(QStringLiteral("3"));
    // No message answer is queued this time: month 3 must pass without a question.
    month.btnOKClick();
    EXPECT_EQ(month.result(), int(QDialog::Accepted));
    EXPECT_EQ(month.DateText, QStringLiteral("3"));

    // The argument is the direction; 1 gives the title for goods sent out.
    TfrmFilterSelsConsignment period(1);
    EXPECT_EQ(period.windowTitle(), QStringLiteral("委托代销查询选择"));
    period.StartDate->setDate(QDate(2026, 1, 31));
    period.EndDate->setDate(QDate(2026, 1, 1));
    seam::queueAnswer(QStringLiteral("myok"));
    period.cmdEnsureClick();
    EXPECT_EQ(period.result(), int(QDialog::Rejected)) << "起始日期应小于截止日期！";
    // Start and end on the same day are accepted, so a one-day period is valid; only an end before
    // the start is refused.
    period.EndDate->setDate(QDate(2026, 1, 31));
    period.cmdEnsureClick();
    EXPECT_EQ(period.result(), int(QDialog::Accepted));
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

} // namespace
