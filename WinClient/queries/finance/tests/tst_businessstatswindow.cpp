// The business, collection, cashier, expense, settlement-by-ware and cash-on-delivery statistics
// in the real main window, started and logged in as a user starts it, on a real TarvoServer
// holding the finance fixture with the statistics' additions (testkit/BusinessStatsFixture.h) and
// a client class K1 holding C3, who bought 1 x 100 on 2024-03-09. Each form is opened from its
// menu item, with a second form of its kind open beside it, and stays an MDI child of the main
// window; the figures are read from the grids as the user sees them.
#include "BillFormContract.h"
#include "BusinessStatsFixture.h"
#include "MainWindow.h"
#include "PrintQt.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseBillForm.h"
#include "uQueryComeClientReceiveAnalyse.h"
#include "uQueryMoneyLinkWare.h"
#include "uQueryPersonnelCharge.h"
#include "uQueryPersonnelReceiveCashStat.h"
#include "uQueryUnitFareInstanceVorn.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// The answer a scripted date-range dialog hands back. The start is fixed to 2024-03-01; the tests
// move only the end, to let later bills in or keep them out.
QVariant range(const QString& to = QStringLiteral("2024-03-31"))
{
    return QVariantMap{{"ok", true}, {"start", QStringLiteral("2024-03-01")}, {"end", to}};
}

// Every test gets its own server, home folder and logged-in session. The helpers open a form
// through its menu item and find it again among the MDI windows, then look up grid rows by their
// text, so the tests do not depend on the row order.
class BusinessStatsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: the fixture first, then the client rows, then the bill that names the
        // new client, and the session last, so that the program starts on complete data.
        fx = testkit::buildBusinessStatsFixture(server);
        // The client's id is its class's id plus five digits: 00003 for K1 and 0000300001 for C3
        // inside it.
        server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, IndexID) VALUES "
                                  "('00003', '00000', 1, 1, 'K1', '华东客户', 3), ('0000300001', '00003', 0, 2, 'C3', '丙客户', 4)"));
        testkit::postFinanceBill(server.databaseFile(), fx, 115, QStringLiteral("2024-03-09"), QStringLiteral("XS-3"),
                                 QStringLiteral("0000300001"), {{1, 100}}, 0, 0);
        // A failed start leaves SetUp here, before Main() is used.
        ASSERT_TRUE(session.Start());
        w = static_cast<TfrmMainWindow*>(session.Main());
    }
    // Runs a menu item with the dialogs' answers queued; the new window of type F.
    template<class F>
    F* open(const char* item, const QVariantList& answers)
    {
        // Taken before the trigger, so that newSince can tell the new window from one of the same
        // type that is already open.
        const QList<QMdiSubWindow*> before = w->MdiArea()->subWindowList();
        // Queued before the trigger because the dialogs ask for their answers while the menu
        // action runs.
        for (const QVariant& a : answers)
            seam::queueAnswer(a);
        QAction* a = w->ItemAction(QString::fromLatin1(item));
        // A fatal gtest assertion can only be used in a function returning void, hence the EXPECT
        // followed by an explicit return.
        EXPECT_TRUE(a) << item;
        if (!a)
            return nullptr;
        a->trigger();
        QApplication::processEvents();
        return newSince<F>(before);
    }
    // The window of type F opened since `before`.
    template<class F>
    F* newSince(const QList<QMdiSubWindow*>& before)
    {
        // Gives the first new window whose widget is an F, and null when nothing opened or the new
        // window is of another type. The callers assert on the result before using it.
        for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
            if (!before.contains(s))
                if (auto* f = qobject_cast<F*>(s->widget()))
                    return f;
        return nullptr;
    }
    // Starts at 1 because row 0 holds the titles. The text must match exactly; -1 means not found,
    // which is why callers demand a row above 0.
    static int rowOf(TStringExGrid* g, int col, const QString& text)
    {
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->GetCellByColID(col, r) == text)
                return r;
        return -1;
    }
    // Both ends are included. Going through a number drops the cell's formatting, so "200.00"
    // compares as "200", and an empty cell reads as "0".
    static QString cells(TStringExGrid* g, int row, int from, int to)
    {
        QStringList out;
        for (int c = from; c <= to; ++c)
            out << QString::number(g->GetCellByColID(c, row).toDouble());
        return out.join(QLatin1Char('/'));
    }
    void shot(const char* name)
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        // Tiled so that the windows opened side by side all show in the picture.
        w->MdiArea()->tileSubWindows();
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QString::fromLatin1(name)));
    }
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::BusinessStatsFixture fx;
    // Built from server and home, so it has to be declared after them; it is then also destroyed
    // before them.
    testkit::TContractSession session{server, home.path()};
    TfrmMainWindow* w = nullptr;
};

using F = TfrmQueryUnitFareInstanceVorn;

} // namespace

TEST_F(BusinessStatsWindow, ClientsStaffAndDeliveryPersonsFiguresWalkedThroughTheirTrees)
{
    auto* b = open<F>("menu_qn_98", {range()});
    ASSERT_TRUE(b) << "单位利润统计 is a window of the main window";
    EXPECT_TRUE(b->windowTitle().startsWith(QStringLiteral("单位利润统计【日期:2024-03-01至2024-03-31】")));
    // The month nets the sale of 300 against the return of 100, which gives sales of 200, and the
    // cost of 150 against 50, which gives 100.
    const int c1 = rowOf(b->MainGrid, F::cCode, QStringLiteral("C1"));
    ASSERT_GT(c1, 0);
    // Sales 200, cost 100, gross 100, other income 20, expenses 10, collected 180, profit 110.
    EXPECT_EQ(cells(b->MainGrid, c1, F::cSell, F::cProfit), QStringLiteral("200/100/100/20/10/180/110"));
    // The class row carries its member's figures; walking down shows the member, up the top again.
    const int k1 = rowOf(b->MainGrid, F::cCode, QStringLiteral("K1"));
    ASSERT_GT(k1, 0);
    // The arrow in the number column marks a row that can be walked into.
    EXPECT_TRUE(b->MainGrid->GetCellByColID(F::cNo, k1).endsWith(QStringLiteral("↓")));
    // C3's one purchase of 100 at a cost of 50 leaves a gross profit of 50. The same three figures
    // must appear for the class and, after walking down, for the member.
    EXPECT_EQ(cells(b->MainGrid, k1, F::cSell, F::cGross), QStringLiteral("100/50/50"));
    // The double click acts on the current row, so the row is set first.
    b->MainGrid->SetRow(k1);
    b->MainGrid->OnDblClick();
    EXPECT_EQ(b->CurrentParent, QStringLiteral("00003"));
    EXPECT_EQ(b->MainGrid->GetCellByColID(F::cCode, 1), QStringLiteral("C3"));
    EXPECT_EQ(cells(b->MainGrid, 1, F::cSell, F::cGross), QStringLiteral("100/50/50"));
    int esc = Qt::Key_Escape;
    b->MainGrid->OnKeyDown(esc, Qt::NoModifier);
    EXPECT_EQ(b->CurrentParent, QStringLiteral("00000"));
    EXPECT_EQ(b->MainGrid->Row(), k1) << "the row walked from is current again";
    // Set again so that the second press is an Escape whatever the first call left in the
    // variable.
    esc = Qt::Key_Escape;
    b->MainGrid->OnKeyDown(esc, Qt::NoModifier);
    EXPECT_TRUE(b->isVisible()) << "Esc at the top leaves the business statistics open";

    // A second window of the kind beside it: the staff up to the sale's day.
    auto* e = open<F>("menu_qn_94", {range(QStringLiteral("2024-03-05"))});
    // The range ends on 2024-03-05, so the return of 2024-03-06 and C3's sale of 2024-03-09 stay
    // out of this window.
    ASSERT_TRUE(e);
    const int e1 = rowOf(e->MainGrid, F::cCode, QStringLiteral("E1"));
    ASSERT_GT(e1, 0);
    EXPECT_EQ(cells(e->MainGrid, e1, F::cProfitBounty, F::cHkBounty), QStringLiteral("7.5/15/5"));
    // Read again after the second window has loaded, to show that two forms of one type share no
    // figures.
    EXPECT_EQ(cells(b->MainGrid, c1, F::cSell, F::cSell), QStringLiteral("200")) << "the first window keeps its own figures";

    // Delivery persons: each of the two gets half of the sale.
    auto* m = open<F>("menu_qn_571", {range()});
    ASSERT_TRUE(m);
    const int zhang = rowOf(m->MainGrid, F::cName, QStringLiteral("张三")), li = rowOf(m->MainGrid, F::cName, QStringLiteral("李四"));
    ASSERT_GT(zhang, 0);
    ASSERT_GT(li, 0);
    // Half of the sale's 300, and in the next check half of its cost of 150.
    EXPECT_EQ(cells(m->MainGrid, zhang, F::cSell, F::cSell), QStringLiteral("150"));
    EXPECT_EQ(cells(m->MainGrid, li, F::cSell, F::cCost), QStringLiteral("150/75"));
    EXPECT_EQ(m->MainGrid->GetCellByColID(F::cCode, li), QStringLiteral("2"));
    shot("businessstats_fare.png");

    // The list: one row per person and bill, each opening its bill to be looked at.
    const QList<QMdiSubWindow*> before = w->MdiArea()->subWindowList();
    // The list asks for its own date range, so the answer has to be waiting before the click.
    seam::queueAnswer(range());
    m->tbListClick();
    QApplication::processEvents();
    auto* n = newSince<F>(before);
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->windowTitle().startsWith(QStringLiteral("送货员提成列表")));
    EXPECT_EQ(n->MainGrid->GetCellByColID(F::cNumber, 1), QStringLiteral("XS-1"));
    // The same bill number stands in two rows because the sale has two delivery persons, each with
    // a share of 150.
    EXPECT_EQ(n->MainGrid->GetCellByColID(F::cNumber, 2), QStringLiteral("XS-1"));
    EXPECT_EQ(n->MainGrid->GetCellByColID(F::cSell, 2).toDouble(), 150);
    // The edit button works on the current row and opens the bill behind it.
    n->MainGrid->SetRow(1);
    n->tbEdit->trigger();
    QApplication::processEvents();
    TfrmBaseBillForm* bill = testkit::VisibleBillForm(fx.sale);
    ASSERT_TRUE(bill) << "the row's sale is shown";
    EXPECT_EQ(bill->OpenMode, QLatin1Char('I'));
    bill->parentWidget()->close();
    QApplication::processEvents();

    // Without right 529 cost, gross profit and profit show no figures.
    e->ShowCost = false;
    // The flag takes effect when the grid is filled, so the rows are filled again after the
    // change.
    e->FillFrom(QStringLiteral("00000"));
    for (int col : {int(F::cCost), int(F::cGross), int(F::cProfit)})
        EXPECT_EQ(e->MainGrid->GetCellByColID(col, e1), QStringLiteral("...")) << col;
    // The bonus on profit is left blank, not dotted like the three columns above.
    EXPECT_TRUE(e->MainGrid->GetCellByColID(F::cProfitBounty, e1).trimmed().isEmpty());
    // Sales stay readable without the right. The figure is the full 300, since the return falls
    // after this window's range.
    EXPECT_EQ(e->MainGrid->GetCellByColID(F::cSell, e1).toDouble(), 300);
}

TEST_F(BusinessStatsWindow, CollectionsPerClientAndStaffWithTheStaffDetail)
{
    using A = TfrmQueryComeClientReceiveAnalyse;
    auto* b = open<A>("menu_qn_99", {range()});
    ASSERT_TRUE(b);
    const int c1 = rowOf(b->MainGrid, A::cCode, QStringLiteral("C1"));
    ASSERT_GT(c1, 0);
    // The same 180 that the business statistics show as collected from C1 for the whole month.
    EXPECT_EQ(b->MainGrid->GetCellByColID(A::cSum, c1).toDouble(), 180);
    auto* e = open<A>("menu_qn_96", {range(QStringLiteral("2024-03-05"))});
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->windowTitle().startsWith(QStringLiteral("职员回款分析")));
    const int e1 = rowOf(e->MainGrid, A::cCode, QStringLiteral("E1"));
    ASSERT_GT(e1, 0);
    e->MainGrid->SetRow(e1);
    const QList<QMdiSubWindow*> before = w->MdiArea()->subWindowList();
    // No answer is queued here: this detail opens without asking for a range, unlike the
    // receivables detail in the next test.
    e->tbDetail->trigger();
    QApplication::processEvents();
    auto* d = newSince<TfrmQueryPersonnelReceiveDetail>(before);
    ASSERT_TRUE(d) << "the detail is a window of the main window";
    EXPECT_EQ(d->lblStaffName->text(), QStringLiteral("张三"));
    ASSERT_EQ(d->Rows, 1);
    EXPECT_EQ(d->MainGrid->GetCellByColID(2, 1), QStringLiteral("甲客户"));
    // The staff window's range ends on 2024-03-05, so the detail shows 100, not the month's 180.
    EXPECT_EQ(d->MainGrid->GetCellByColID(3, 1).toDouble(), 100);
    shot("businessstats_collection.png");
    // Esc at the top closes the analysis.
    QPointer<A> alive(e);
    int esc = Qt::Key_Escape;
    e->MainGrid->OnKeyDown(esc, Qt::NoModifier);
    QApplication::processEvents();
    // Closing may also delete the form, in which case the QPointer turns null. Testing it first
    // keeps isVisible from being called on a deleted object, and either outcome counts as closed.
    EXPECT_TRUE(!alive || !alive->isVisible());
    // Only the window that received the key closes; the other analysis stays.
    EXPECT_TRUE(b->isVisible());
}

TEST_F(BusinessStatsWindow, StaffReceivablesWithTheirDetailPerClient)
{
    using A = TfrmQueryComeClientReceiveAnalyse;
    auto* p = open<TfrmQueryPersonnelPanAndReceive>("menu_qn_95", {range()});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("职员应收应付【日期:2024-03-01至2024-03-31】"));
    const int e1 = rowOf(p->MainGrid, A::cCode, QStringLiteral("E1"));
    ASSERT_GT(e1, 0);
    // 190 by the sale, −100 by the return, −50 by the receipt, 100 by C3's sale.
    EXPECT_EQ(p->MainGrid->GetCellByColID(A::cSum, e1).toDouble(), 140);
    p->MainGrid->SetRow(e1);
    const QList<QMdiSubWindow*> before = w->MdiArea()->subWindowList();
    // This detail asks for a range of its own before it opens.
    seam::queueAnswer(range());
    p->tbDetail->trigger();
    QApplication::processEvents();
    auto* d = newSince<TfrmQueryPersonnelPayDetail>(before);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("职员应收款详情【张三】"));
    // One row per client: 甲客户 with 190 - 100 - 50 = 40 and C3 with 100. Together they make the 140
    // of the staff row.
    ASSERT_EQ(d->Rows, 2);
    EXPECT_EQ(d->MainGrid->GetCellByColID(2, 1), QStringLiteral("甲客户"));
    EXPECT_EQ(d->MainGrid->GetCellByColID(4, 1).toDouble(), 40);
    EXPECT_EQ(d->MainGrid->GetCellByColID(4, 2).toDouble(), 100);
    shot("businessstats_receivables.png");
    // Refreshing asks for the range again; cancelling closes the detail.
    QPointer<TfrmQueryPersonnelPayDetail> alive(d);
    // The answer for the range dialog that the refresh brings up; ok = false stands for cancel.
    seam::queueAnswer(QVariantMap{{"ok", false}});
    d->PostRefresh();
    QApplication::processEvents();
    EXPECT_TRUE(!alive || !alive->isVisible());
    // A staff member who moved no receivable has no detail.
    seam::takeAsked();
    // The answers are used in the order of the questions: first a range that holds no receivable
    // of 张三, then the confirmation of the message that follows.
    seam::queueAnswer(QVariantMap{{"ok", true}, {"start", "2024-03-01"}, {"end", "2024-03-02"}});
    seam::queueAnswer(QStringLiteral("myok"));
    ShowQueryPersonnelPayDetail(fx.staff, QStringLiteral("张三"), QStringLiteral("00001"));
    QApplication::processEvents();
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    // The record of questions was emptied just before the call, so exactly the range dialog and
    // the message are in it, in that order.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("张三没有应收应付款明细，按确认后退出"));
    // isVisibleTo looks at the form's state relative to the main window and so does not depend on
    // the main window itself being on screen.
    EXPECT_TRUE(p->isVisibleTo(w));
}

TEST_F(BusinessStatsWindow, CashierTakingsPerAccountAndEightyValueColumnsAtMost)
{
    using S = TfrmQueryPersonnelReceiveCashStat;
    auto* s = open<S>("menu_qn_559", {range()});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("销售收款统计表"));
    EXPECT_FALSE(s->cbxBillType->isVisibleTo(s)) << "only the retail statistics filter by settlement";
    const int e1 = rowOf(s->MainGrid, 1, QStringLiteral("E1"));
    ASSERT_GT(e1, 0);
    EXPECT_EQ(s->ValueFields.first(), QStringLiteral("现金"));
    // Grid columns 0 to 2 are fixed, so the first value field, 现金, stands in column 3.
    EXPECT_EQ(s->MainGrid->GetCellByColID(3, e1).toDouble(), 100);
    // The column of a value field is 3 plus its place in ValueFields, so the count is found
    // wherever the number of accounts puts it.
    EXPECT_EQ(s->MainGrid->GetCellByColID(3 + int(s->ValueFields.indexOf(QStringLiteral("次数"))), e1).toDouble(), 1);
    // The till's records: the administrator's saved one of 100, E1's merged one of 40, both in cash.
    const qint64 saved = testkit::storeFinanceRetail(server.databaseFile(), fx, QStringLiteral("2024-03-09"), QStringLiteral("LS-1"), {{1, 100}});
    const qint64 merged = testkit::storeFinanceRetail(server.databaseFile(), fx, QStringLiteral("2024-03-09"), QStringLiteral("LS-2"), {{1, 40}});
    // Each record gets one payment line on the account 0000100003. Only the second is then given
    // Draft = 2 and E1 as its AuditingMan; the first stays with the administrator, so the filter
    // below has one record to keep and one to drop.
    server.sql(QStringLiteral("INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES (900001, %1, 117, "
                              "'0000100003', 100, 1010), (900002, %2, 117, '0000100003', 40, 1010); UPDATE AAAAABK SET AuditingMan = '00001', "
                              "Draft = 2 WHERE BillID = %2; UPDATE AAAAABK SET AuditingMan = '00000' WHERE BillID = %1")
                   .arg(saved)
                   .arg(merged));
    auto* r = open<S>("menu_qn_179", {range()});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->cbxBillType->isVisibleTo(r));
    EXPECT_EQ(r->windowTitle(), QStringLiteral("零售收款统计表"));
    r->cbxBillType->setCurrentIndex(2);   // 已结存
    // Lets the form react to the new choice before the grid is read.
    QApplication::processEvents();
    // Row 1 is the first data row, so E1 standing there shows that the administrator's row has
    // gone.
    ASSERT_EQ(rowOf(r->MainGrid, 1, QStringLiteral("E1")), 1) << "only the merged record's cashier";
    EXPECT_EQ(r->MainGrid->GetCellByColID(3, 1).toDouble(), 40);
    const QList<QMdiSubWindow*> before = w->MdiArea()->subWindowList();
    r->MainGrid->SetRow(1);
    // The detail keeps the filter chosen in the statistics: it lists LS-2 with 40 and leaves LS-1
    // out.
    r->tbDetailClick();
    QApplication::processEvents();
    auto* d = newSince<TfrmQueryDetailGathering>(before);
    ASSERT_TRUE(d) << "the detail is a window of the main window";
    EXPECT_EQ(d->windowTitle(), QStringLiteral("零售收款明细表【日期:2024-03-01至2024-03-31】"));
    EXPECT_EQ(d->EName_Label->text(), QStringLiteral("张三"));
    EXPECT_EQ(d->MainGrid->GetCellByColID(TfrmQueryDetailGathering::cNumber, 1), QStringLiteral("LS-2"));
    EXPECT_EQ(d->MainGrid->GetCellByColID(TfrmQueryDetailGathering::cCash, 1).toDouble(), 40);
    EXPECT_TRUE(d->MainGrid->GetCellByColID(TfrmQueryDetailGathering::cNumber, 2).isEmpty()) << "the saved record is not settled";

    // 85 receiving accounts: 80 value columns, 83 grid columns.
    QStringList values;
    // The ids are the parent's ten digits plus a five-digit number, so 1 gives 000010000400001 and
    // 84 gives 000010000400084.
    for (int i = 1; i <= 84; ++i)
        values << QStringLiteral("('0000100004%1', '0000100004', 0, 3, 'B%2', '银行%2')").arg(i, 5, 10, QLatin1Char('0')).arg(i);
    // The parent's NodeSum is raised to 84 together with the new rows, so that the tree's child
    // count agrees with them.
    server.sql(QStringLiteral("UPDATE AAAAAAC SET NodeSum = 84 WHERE SelfID = '0000100004'; INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, "
                              "NodeIndex, CodeName, LongName) VALUES ")
               + values.join(QStringLiteral(", ")));
    // The window opened at the start of the test is loaded again, so its value columns have to be
    // rebuilt for the new accounts.
    s->Reload();
    // 85 accounts and the count make 86 candidates, of which 80 are kept; with the three fixed
    // columns the grid has 83.
    EXPECT_EQ(s->ValueFields.size(), 80);
    EXPECT_EQ(s->MainGrid->ColCount(), 83);
    EXPECT_FALSE(s->ValueFields.contains(QStringLiteral("次数"))) << "the count came 86th and is cut";
    shot("businessstats_cashier.png");
}

TEST_F(BusinessStatsWindow, StaffAndYearlyExpenses)
{
    using P = TfrmQueryPersonnelCharge;
    auto* p = open<P>("menu_qn_476", {range(QStringLiteral("2024-03-05"))});
    ASSERT_TRUE(p);
    const int e1 = rowOf(p->MainGrid, 1, QStringLiteral("E1"));
    ASSERT_GT(e1, 0);
    // This figure includes the cost of the sale. Moving the end of the range by one day to
    // 2024-03-06 brings in the return, and 190 - 50 = 140 is expected below.
    EXPECT_EQ(p->MainGrid->GetCellByColID(4, e1).toDouble(), 190);
    // Up to the return's day the return takes 50 of cost back.
    auto* p2 = open<P>("menu_qn_476", {range(QStringLiteral("2024-03-06"))});
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->MainGrid->GetCellByColID(4, rowOf(p2->MainGrid, 1, QStringLiteral("E1"))).toDouble(), 140);
    // The first window must still show 190 after the second has loaded its own range.
    EXPECT_EQ(p->MainGrid->GetCellByColID(4, e1).toDouble(), 190);

    using Y = TfrmQueryYearChargeStat;
    // The yearly form is opened without any queued answer, so the year has to be in the server's
    // settings before the menu item runs.
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2024')"));
    auto* y = open<Y>("menu_qn_245", {});
    ASSERT_TRUE(y);
    const int cost = rowOf(y->MainGrid, 1, QStringLiteral("401"));
    ASSERT_GT(cost, 0);
    // The cost of the month: 150 − 50 of the return + 50 of C3's sale.
    EXPECT_EQ(y->MainGrid->GetCellByColID(5, cost), QStringLiteral("150.00")) << "March";
    // Columns 3 to 14 are January to December, so March is column 5, and column 15 is the year.
    // With amounts in March alone, both show 150.
    EXPECT_EQ(y->MainGrid->GetCellByColID(15, cost).toDouble(), 150);
    // January, February, April and December stand for the months without amounts, which are blank
    // and not "0.00".
    for (int m : {3, 4, 6, 14})
        EXPECT_TRUE(y->MainGrid->GetCellByColID(m, cost).isEmpty()) << m;
    const int freight = rowOf(y->MainGrid, 1, QStringLiteral("40305"));
    ASSERT_GT(freight, 0);
    // The indent is part of the cell text, so the expected name begins with four spaces.
    EXPECT_EQ(y->MainGrid->GetCellByColID(2, freight), QStringLiteral("    运杂费"));
    shot("businessstats_expenses.png");
}

TEST_F(BusinessStatsWindow, SettlementByWareAndCashOnDeliveryWithTheirFilters)
{
    using M = TfrmQueryMoneyLinkWare;
    auto* m = open<M>("menu_qn_712", {range()});
    ASSERT_TRUE(m);
    // This mode gives one row per bill, which makes the number of rows a direct check on what was
    // loaded.
    m->cbShowMode->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(m->Rows, 4) << "the purchase, the sale, the return and C3's sale";
    m->cbxTabMode->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_EQ(m->Rows, 1) << "the purchases alone, reloaded at once";
    EXPECT_EQ(m->MainGrid->GetCellByColID(M::cNumber, 1), QStringLiteral("JH-1"));
    // The whole purchase is still open: the unsettled amount equals the bill's sum of 500 that is
    // checked further down.
    EXPECT_EQ(m->MainGrid->GetCellByColID(M::cNotSum, 1).toDouble(), 500);
    // Without right 529 the cost and profit columns show "..." in every row.
    m->ShowCost = false;
    // Fills the grid anew after the flag has changed; the row stays the same, and only the cost
    // and profit cells turn into dots.
    m->FillGrid();
    for (int col : {int(M::cCost1), int(M::cGain1), int(M::cCost2), int(M::cGain2)})
        EXPECT_EQ(m->MainGrid->GetCellByColID(col, 1), QStringLiteral("...")) << col;
    EXPECT_EQ(m->MainGrid->GetCellByColID(M::cSum, 1).toDouble(), 500);
    auto* m2 = open<M>("menu_qn_712", {QVariantMap{{"ok", false}}});
    ASSERT_TRUE(m2) << "a cancelled range leaves the form open";
    // The form opens empty after a cancelled range, whereas the receivables detail closes when its
    // refresh is cancelled.
    EXPECT_EQ(m2->Rows, 0);

    using R = TfrmQueryReplaceReceive;
    auto* r = open<R>("menu_qn_539", {QVariantMap{{"ok", true}, {"start", "2024-03-01"}, {"end", "2024-03-31"}}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Rows, 1);
    EXPECT_EQ(r->MainGrid->GetCellByColID(R::cFreightName, 1), QStringLiteral("顺路快运"));
    EXPECT_EQ(r->MainGrid->GetCellByColID(R::cReplace, 1).toDouble(), 190);
    // The open amount equals the full 190 to be collected, so the two filter choices below must
    // give opposite results.
    EXPECT_EQ(r->MainGrid->GetCellByColID(R::cNotGathering, 1).toDouble(), 190);
    // Choice 1 keeps rows with nothing left to collect and finds none; choice 2 keeps those with
    // an open amount and finds this one.
    r->cbxShowMode->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(r->Rows, 0) << "已清: nothing is collected yet";
    r->cbxShowMode->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(r->Rows, 1) << "未清";
    // Without dates the dialog proposes the week up to the business day.
    seam::takeAsked();
    TReplaceReceiveCondition none;
    // Cancelling is enough here, because the test is about what the dialog proposes; the call then
    // answers false.
    seam::queueAnswer(QVariantMap{{"ok", false}});
    EXPECT_FALSE(SelectReplaceReceiveCondition(none));
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    // The proposal is read from the recorded question. For a business date of 2024-03-15 it would
    // run from 2024-03-08 to 2024-03-15.
    EXPECT_EQ(asked[0].extra.value("start").toString(), GetLoginDate().date().addDays(-7).toString(Qt::ISODate));
    EXPECT_EQ(asked[0].extra.value("end").toString(), GetLoginDate().date().toString(Qt::ISODate));
    shot("businessstats_settlement.png");
}
