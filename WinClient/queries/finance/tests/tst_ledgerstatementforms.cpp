// The account-subject statements and the cash and bank daily report in the real main window,
// started and logged in as a user starts it, on a real TarvoServer holding the finance fixture
// plus three expense bills (30 for 一部, 20 without department, 10 for 二部): the profit statement
// and the balance sheet opened from their menu items side by side (income 200, expenditure 170,
// 【利润】 30; assets equal liabilities and equity); the month dialog without closes and with
// three, where the left choice alone gives one month; every statement but the opening balance
// sheet refused before the books are opened; the cash report from its menu with its figures, an
// adjustment entered through its dialog and read back, and a second report beside it; the
// department expense matrix and the department profit table from their menus side by side; the
// monthly book information with March's eight bills; the finance package's subject mapping (a leaf
// mapped and cleared, a group and an empty row refused, the interface switch reaching the session)
// and its bill mappings (added, changed to "-", filtered by a group of bill types, deleted) from
// their menus beside a second form, and both menus without the package's tables. On books opened
// on 1 December with December closed: both statements open on the period after the close with the
// year's figures (9220 = 7080 + 500 + 1640), and December chosen in the month dialog reads by its
// own dates.
#include "BillFormContract.h"
#include "ClientDataSet.h"
#include "FinanceFixture.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uAccountPeriodCache.h"
#include "uLoginGlobals.h"
#include "uQueryAccountSubject.h"
#include "uQueryCashDateReport.h"
#include "uQueryDeptMatrix.h"
#include "uQueryFinancePortSetup.h"
#include "uSelectBasicForm.h"
#include "uSysConfig.h"
#include "uQueryMonthAccountBookInfo.h"
#include "uSeams.h"
#include "uSelectAccountMonth.h"
#include "uSelectAccountPeriod.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

template<class Form>
QList<Form*> openForms(TfrmMainWindow* w)
{
    QList<Form*> out;
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
        if (auto* f = qobject_cast<Form*>(s->widget()))
            out << f;
    return out;
}

// The grid row whose column holds the text (trimmed); -1 when none does.
int rowOf(TStringExGrid* g, int col, const QString& text)
{
    for (int r = 1; r < g->RowCount(); ++r)
        if (g->GetCellByColID(col, r).trimmed() == text)
            return r;
    return -1;
}

void shoot(QWidget* w, const QString& name)
{
    if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
        return;
    QApplication::processEvents();
    w->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(name));
}

// The main window of a user logged in on a real server, on the business date given.
class MainWindowTest : public ::testing::Test
{
protected:
    void start(const QDate& business)
    {
        ASSERT_TRUE(session.Start());
        w = static_cast<TfrmMainWindow*>(session.Main());
        LoginDate = QDateTime(business, QTime(0, 0));
        UseServerDate = false;
    }
    void TearDown() override { seam::onAsk({}); }
    void trigger(const char* item)
    {
        QAction* a = w->ItemAction(QLatin1String(item));
        ASSERT_TRUE(a) << item;
        a->trigger();
        QApplication::processEvents();
    }

    testkit::TestServer server;
    testkit::TempHome home;
    testkit::FinanceFixture fx;
    testkit::TContractSession session{server, home.path()};
    TfrmMainWindow* w = nullptr;
};

class LedgerStatementForms : public MainWindowTest
{
protected:
    void SetUp() override
    {
        fx = testkit::buildFinanceFixture(server);
        server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2024'), ('PERIOD', '3') ON CONFLICT (Name) DO "
                                  "UPDATE SET Value = excluded.Value;"));
        testkit::addDepartmentExpenses(server.databaseFile(), fx);
        start(QDate(2024, 3, 7));
    }
};

} // namespace

TEST_F(LedgerStatementForms, TheProfitStatementAndTheBalanceSheetOpenSideBySideAndAddUp)
{
    trigger("menu_qn_45");
    trigger("menu_qn_46");
    const auto forms = openForms<TfrmQueryAccountSubject>(w);
    ASSERT_EQ(forms.size(), 2) << "both are MDI children of the main window";
    TfrmQueryAccountSubject* s = forms[0]->Kind == QLatin1Char('S') ? forms[0] : forms[1];
    TfrmQueryAccountSubject* t = forms[0]->Kind == QLatin1Char('T') ? forms[0] : forms[1];
    ASSERT_EQ(s->Kind, QLatin1Char('S'));
    ASSERT_EQ(t->Kind, QLatin1Char('T'));
    EXPECT_TRUE(s->windowTitle().startsWith(QStringLiteral("经营情况表（利润表）【期初】至【2024-03-07】")))
        << s->windowTitle().toStdString();
    EXPECT_EQ(s->lblMonth->text(), QStringLiteral("3月"));
    EXPECT_EQ(s->lblYear->text(), QStringLiteral("2024年"));

    TStringExGrid* g = s->MainGrid;
    const int income = rowOf(g, 2, QStringLiteral("收入")), outlay = rowOf(g, 2, QStringLiteral("费用")),
              profit = rowOf(g, 2, QStringLiteral("【利润】"));
    ASSERT_GT(income, 0);
    ASSERT_GT(profit, outlay);
    EXPECT_EQ(g->GetCellByColID(3, income), QStringLiteral("200"));
    EXPECT_EQ(g->GetCellByColID(3, outlay), QStringLiteral("170"));
    EXPECT_EQ(g->GetCellByColID(3, rowOf(g, 2, QStringLiteral("优惠"))), QStringLiteral("10"));
    EXPECT_EQ(g->GetCellByColID(3, profit), QStringLiteral("30"));
    EXPECT_EQ(g->GetCellByColID(4, profit), QStringLiteral("30"));
    EXPECT_TRUE(s->tbDistribution->isVisible());
    EXPECT_FALSE(t->tbCompare->isVisible());

    const int totals = rowOf(t->MainGrid, 1, QStringLiteral("资产总计："));
    ASSERT_GT(totals, 1);
    EXPECT_EQ(t->MainGrid->GetCellByColID(3, totals), QStringLiteral("460"));
    EXPECT_EQ(t->MainGrid->GetCellByColID(6, totals), QStringLiteral("460"));
    EXPECT_EQ(t->MainGrid->GetCellByColID(4, totals), QStringLiteral("负债及权益总计："));
    w->MdiArea()->tileSubWindows();
    shoot(w, QStringLiteral("ledger_profit_and_balance.png"));

    // The profit row has no book; the monthly chart is not built yet in this program.
    seam::takeAsked();
    g->SetRow(profit);
    seam::queueAnswer(QStringLiteral("myok"));
    s->OpenSubjectBook();
    auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("【利润】科目没有明细账！"));
}

TEST_F(LedgerStatementForms, TheMonthDialogListsTheClosesAndTheLeftChoiceAloneGivesOneMonth)
{
    trigger("menu_qn_45");
    TfrmQueryAccountSubject* s = openForms<TfrmQueryAccountSubject>(w).value(0);
    ASSERT_TRUE(s);
    // No month closed: the dialog says so and lists nothing.
    seam::takeAsked();
    int listed = -1;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (auto* f = qobject_cast<TfrmSelectAccountMonth*>(r.extra.value(QStringLiteral("form")).value<QObject*>()))
            listed = int(f->Periods.size());
    });
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(false);
    s->tbLogClick();
    const auto asked = seam::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0].text, QStringLiteral("没有做过月结存，没有可选择的月！"));
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(s->StartPeriod, 3);

    // The calendar exists before any month is closed: the first lookup makes it.
    {
        int p = 1;
        QString a, b;
        ASSERT_TRUE(GetAccountPeriodDates(p, a, b));
        EXPECT_EQ(b, QStringLiteral("2024-01-31"));
    }
    // Three closes: three rows; the left grid's second row alone is February for both ends.
    server.sql(QStringLiteral("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed, MonthName) VALUES "
                              "('2024', 1, '2024-01-01', '2024-01-31', 1, '一月'), ('2024', 2, '2024-02-01', '2024-02-29', 1, '二月'),"
                              "('2024', 3, '2024-03-01', '2024-03-31', 1, '三月')"));
    ClearAccountPeriodCache();
    QString third;
    seam::onAsk([&](const seam::ModalRequest& r) {
        auto* f = qobject_cast<TfrmSelectAccountMonth*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (!f)
            return;
        listed = int(f->Periods.size());
        third = f->MainGrid1->GetCellByColID(1, 3);
        f->MainGrid1->SetRow(2);
        shoot(f, QStringLiteral("ledger_month_dialog.png"));
    });
    seam::queueAnswer(true);
    s->tbLogClick();
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(third, QStringLiteral("三月"));
    EXPECT_EQ(s->StartPeriod, 2);
    EXPECT_EQ(s->EndPeriod, 2);
    EXPECT_EQ(s->StartText, QStringLiteral("2024-02-01"));
    EXPECT_EQ(s->EndText, QStringLiteral("2024-02-29"));
    EXPECT_EQ(s->lblMonth->text(), QStringLiteral("2月"));
    // February has no business: the profit row is 0.
    EXPECT_EQ(s->MainGrid->GetCellByColID(3, rowOf(s->MainGrid, 2, QStringLiteral("【利润】"))), QStringLiteral("0"));
}

TEST_F(LedgerStatementForms, BeforeTheBooksAreOpenedOnlyTheOpeningBalanceSheetOpens)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    for (const char* item : {"menu_qn_45", "menu_qn_46", "menu_qn_47", "menu_qn_35", "menu_qn_39", "menu_qn_40", "menu_qn_41"}) {
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        trigger(item);
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1) << item;
        EXPECT_EQ(asked[0].text, QStringLiteral("尚在期初，开账前不能查看。")) << item;
        EXPECT_TRUE(openForms<TfrmQueryAccountSubject>(w).isEmpty()) << item;
    }
    trigger("menu_qn_88");
    const auto opened = openForms<TfrmQueryAccountSubject>(w);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0]->Kind, QLatin1Char('B'));
    EXPECT_EQ(opened[0]->MainGrid->ColCount(), 4);
    EXPECT_FALSE(opened[0]->tbLog->isVisible());
}

TEST_F(LedgerStatementForms, TheCashReportShowsItsFiguresAndKeepsAnAdjustmentEnteredInItsDialog)
{
    trigger("menu_qn_490");
    trigger("menu_qn_490");
    const auto reports = openForms<TfrmQueryCashDateReport>(w);
    ASSERT_EQ(reports.size(), 2) << "two reports side by side in the main window";
    TfrmQueryCashDateReport* r = reports[0];
    EXPECT_EQ(r->Time_Label->text(), QStringLiteral("日期：2024-03-07 至 2024-03-07"));
    seam::queueAnswer(QVariantMap{{"ok", true}, {"start", QStringLiteral("2024-03-05")}, {"end", QStringLiteral("2024-03-07")}});
    r->tbDateClick();
    TStringExGrid* g = r->MainGrid;
    const int cash = rowOf(g, 2, QStringLiteral("现金"));
    ASSERT_GT(cash, 0);
    // Cash: 100 paid out on 1 March, 100 and 50 taken on 5 and 7 March.
    EXPECT_EQ(g->GetCellByColID(3, cash), QStringLiteral("-100"));
    EXPECT_EQ(g->GetCellByColID(4, cash), QStringLiteral("150"));
    EXPECT_EQ(g->GetCellByColID(6, cash), QStringLiteral("0"));
    EXPECT_EQ(g->GetCellByColID(8, cash), QStringLiteral("50"));
    EXPECT_EQ(g->RowCount(), 28);

    g->SetRow(cash);
    seam::onAsk([](const seam::ModalRequest& q) {
        if (auto* d = qobject_cast<TfrmEditCashDateReport2*>(q.extra.value(QStringLiteral("form")).value<QObject*>())) {
            d->Ar_Edit->setText(QStringLiteral("5"));
            d->Ap_Edit->setText(QStringLiteral("2"));
        }
    });
    seam::queueAnswer(true);
    r->tbEditClick();
    seam::onAsk({});
    const int again = rowOf(g, 2, QStringLiteral("现金"));
    ASSERT_GT(again, 0) << "the report is read again after the write";
    EXPECT_EQ(g->GetCellByColID(5, again), QStringLiteral("5"));
    EXPECT_EQ(g->GetCellByColID(7, again), QStringLiteral("2"));
    EXPECT_EQ(g->GetCellByColID(8, again), QStringLiteral("53"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_cash_adjust WHERE StartDate = '2024-03-05' AND EndDate = '2024-03-07'")).toInt(),
              1);
    // The other report, on the business date, has no adjustment for its period.
    reports[1]->PostRefresh();
    QApplication::processEvents();
    EXPECT_EQ(reports[1]->MainGrid->GetCellByColID(5, rowOf(reports[1]->MainGrid, 2, QStringLiteral("现金"))), QStringLiteral("0"));
    w->MdiArea()->tileSubWindows();
    shoot(w, QStringLiteral("ledger_cash_report.png"));
}

TEST_F(LedgerStatementForms, TheDepartmentMatricesFromTheirMenusPutEveryAmountUnderItsDepartment)
{
    // A second department named 一部 keeps a column of its own.
    server.sql(QStringLiteral("INSERT INTO AAAAABS (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) VALUES "
                              "('00003', '00000', 0, 1, 'D3', '一部')"));
    const QVariant march = QVariantMap{{"ok", true}, {"start", QStringLiteral("2024-03-01")}, {"end", QStringLiteral("2024-03-31")}};
    seam::queueAnswer(march);
    trigger("menu_qn_262");
    seam::queueAnswer(march);
    trigger("menu_qn_4711");
    auto* fare = openForms<TfrmQueryDepartmentFareDetail>(w).value(0);
    auto* profit = openForms<TfrmQueryDeptManageList>(w).value(0);
    ASSERT_TRUE(fare && profit) << "both are MDI children of the main window";
    ASSERT_EQ(fare->DepartmentCount, 2);
    TStringExGrid* g = fare->MainGrid;
    EXPECT_EQ(g->ColCount(), 6);
    const int expenses = rowOf(g, 1, QStringLiteral("经营费用")), freight = rowOf(g, 1, QStringLiteral("运杂费"));
    ASSERT_GT(expenses, 0);
    // 一部 30; 其它部门 20 without department, 10 of the deleted 二部 and the sale's discount 10.
    EXPECT_EQ(g->GetCellByColID(2, expenses).toDouble(), 70);
    EXPECT_EQ(g->GetCellByColID(3, expenses).toDouble(), 30);
    EXPECT_TRUE(g->GetCellByColID(4, expenses).trimmed().isEmpty()) << "nothing for the second 一部";
    EXPECT_EQ(g->GetCellByColID(5, expenses).toDouble(), 40);
    EXPECT_EQ(g->GetCellByColID(5, freight).toDouble(), 10);

    TStringExGrid* p = profit->MainGrid;
    const int row = rowOf(p, 1, QStringLiteral("【利润】"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(p->GetCellByColID(2, row).toDouble(), 30);
    EXPECT_EQ(p->GetCellByColID(3, row).toDouble(), -30);
    EXPECT_EQ(p->GetCellByColID(5, row).toDouble(), 60);
    EXPECT_EQ(profit->windowTitle(), QStringLiteral("部门利润分布表"));
    w->MdiArea()->tileSubWindows();
    shoot(w, QStringLiteral("ledger_department_matrices.png"));
}

namespace {

// The books opened on 1 December 2026 with December closed (testkit::buildDecemberBooks), the
// business date in January: the current period is 2.
class DecemberStatementForms : public MainWindowTest
{
protected:
    void SetUp() override
    {
        fx = testkit::buildDecemberBooks(server);
        start(QDate(2027, 1, 5));
        ClearAccountPeriodCache();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        ClearAccountPeriodCache();
    }
};

} // namespace

TEST_F(DecemberStatementForms, BothStatementsOpenWithTheYearsFiguresAndDecemberIsChosenByItsDates)
{
    trigger("menu_qn_45");
    trigger("menu_qn_46");
    const auto forms = openForms<TfrmQueryAccountSubject>(w);
    ASSERT_EQ(forms.size(), 2);
    TfrmQueryAccountSubject* s = forms[0]->Kind == QLatin1Char('S') ? forms[0] : forms[1];
    TfrmQueryAccountSubject* t = forms[0]->Kind == QLatin1Char('T') ? forms[0] : forms[1];
    ASSERT_EQ(s->Kind, QLatin1Char('S'));
    EXPECT_EQ(s->lblYear->text(), QStringLiteral("2026年"));
    EXPECT_EQ(s->lblMonth->text(), QStringLiteral("2月")) << "the period after the closed one";
    const int profit = rowOf(s->MainGrid, 2, QStringLiteral("【利润】"));
    ASSERT_GT(profit, 0);
    EXPECT_EQ(s->MainGrid->GetCellByColID(3, profit), QStringLiteral("0")) << "nothing booked in January";
    EXPECT_EQ(s->MainGrid->GetCellByColID(4, profit), QStringLiteral("1640"));

    const int totals = rowOf(t->MainGrid, 1, QStringLiteral("资产总计："));
    ASSERT_GT(totals, 1);
    EXPECT_EQ(t->MainGrid->GetCellByColID(2, totals), QStringLiteral("500"));
    EXPECT_EQ(t->MainGrid->GetCellByColID(3, totals), QStringLiteral("9220"));
    EXPECT_EQ(t->MainGrid->GetCellByColID(5, totals), QStringLiteral("500"));
    EXPECT_EQ(t->MainGrid->GetCellByColID(6, totals), QStringLiteral("9220"));
    const int debts = rowOf(t->MainGrid, 4, QStringLiteral("负债"));
    ASSERT_GT(debts, 0);
    EXPECT_EQ(t->MainGrid->GetCellByColID(6, debts), QStringLiteral("7080"));
    w->MdiArea()->tileSubWindows();
    shoot(w, QStringLiteral("ledger_december_opening.png"));

    // December from the month dialog: its own dates title the statement, its month's figures.
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (auto* f = qobject_cast<TfrmSelectAccountMonth*>(r.extra.value(QStringLiteral("form")).value<QObject*>()))
            f->MainGrid1->SetRow(1);
    });
    seam::queueAnswer(true);
    s->tbLogClick();
    EXPECT_EQ(s->StartPeriod, 1);
    EXPECT_EQ(s->StartText, QStringLiteral("2026-12-01"));
    EXPECT_EQ(s->EndText, QStringLiteral("2026-12-31"));
    EXPECT_TRUE(s->windowTitle().contains(QStringLiteral("【2026-12-01】至【2026-12-31】"))) << s->windowTitle().toStdString();
    EXPECT_EQ(s->MainGrid->GetCellByColID(3, profit), QStringLiteral("1640"));
    EXPECT_EQ(s->MainGrid->GetCellByColID(4, profit), QStringLiteral("1640"));
    shoot(w, QStringLiteral("ledger_december_chosen.png"));
}

TEST_F(LedgerStatementForms, TheMonthlyBookListsEachMonthWithItsBills)
{
    trigger("menu_qn_92");
    trigger("menu_qn_92");
    const auto books = openForms<TfrmQueryMonthAccountBookInfo>(w);
    ASSERT_EQ(books.size(), 2);
    TStringExGrid* g = books[0]->MainGrid;
    EXPECT_EQ(books[0]->cbxFiscalYear->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(g->GetCellByColID(2, 2), QStringLiteral("2024-02-01"));
    EXPECT_EQ(g->GetCellByColID(3, 2), QStringLiteral("2024-02-29"));
    EXPECT_EQ(g->GetCellByColID(4, 3), QStringLiteral("8"));
    EXPECT_EQ(g->GetCellByColID(4, 4), QStringLiteral("0"));
    EXPECT_EQ(g->GetCellByColID(0, 12), QStringLiteral("12"));
    EXPECT_TRUE(g->GetCellByColID(0, 13).isEmpty());
}

namespace {

// From here on every picker takes the row whose id (link column 1) is the wanted one; the kinds
// it was asked for are collected.
void pickById(const QString& Wanted, QStringList* Kinds = nullptr)
{
    seam::onAsk([Wanted, Kinds](const seam::ModalRequest& r) {
        auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (r.kind != QLatin1String("SelectBasic") || !form)
            return;
        if (Kinds)
            *Kinds << r.title;
        TStringExGrid* g = form->MainGrid;
        for (int row = 1; row < g->RowCount(); ++row)
            if (g->LinkGrid()->Cells(1, row).trimmed() == Wanted) {
                g->SetRow(row);
                form->tbSelectClick();
                return;
            }
    });
}

} // namespace

class FinancePortForms : public LedgerStatementForms
{
protected:
    void SetUp() override
    {
        LedgerStatementForms::SetUp();
        server.sql(QStringLiteral("INSERT INTO AAAAAGE (SelfID, ParentID, NodeIndex, NodeSum, CodeName, LongName) VALUES "
                                  "('00001', '00000', 1, 0, '1001', '库存现金'), ('00002', '00000', 1, 0, '1002', '银行存款');"
                                  "UPDATE AAAAAGE SET NodeSum = 2 WHERE SelfID = '00000';"));
    }
    QString mapped(const QString& id) const
    {
        return server.scalar(QStringLiteral("SELECT CWAccountID FROM AAAAAAC WHERE SelfID = ?"), {id}).toString();
    }
};

TEST_F(FinancePortForms, ASubjectIsMappedAndClearedAGroupIsRefusedAndTheSwitchReachesTheSession)
{
    trigger("menu_qn_138");
    trigger("menu_qn_138");
    const auto forms = openForms<TfrmQueryFinancePortSetup>(w);
    ASSERT_EQ(forms.size(), 2);
    TfrmQueryFinancePortSetup* f = forms[0];
    TStringExGrid* g = f->MainGrid;
    const int subjects = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAC WHERE SelfID <> '00000'")).toInt();
    EXPECT_EQ(g->RowCount(), std::max(30, subjects + 2));
    const QString leaf = server.scalar(QStringLiteral("SELECT SelfID FROM AAAAAAC WHERE NodeSum = 0 AND NodeIndex = 3 ORDER BY SelfID")).toString();
    const QString group = server.scalar(QStringLiteral("SELECT SelfID FROM AAAAAAC WHERE NodeSum > 0 AND SelfID <> '00000' ORDER BY SelfID")).toString();
    ASSERT_FALSE(leaf.isEmpty());
    ASSERT_FALSE(group.isEmpty());
    auto rowOfId = [g](const QString& id) {
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->LinkGrid()->GetCells(4, r).trimmed() == id)
                return r;
        return -1;
    };
    const int lr = rowOfId(leaf), gr = rowOfId(group);
    ASSERT_GT(lr, 0);
    ASSERT_GT(gr, 0);
    const QString leafName = server.scalar(QStringLiteral("SELECT LongName FROM AAAAAAC WHERE SelfID = ?"), {leaf}).toString();
    EXPECT_EQ(g->GetCellByColID(1, lr), QString(10, QLatin1Char(' ')) + leafName) << "a level-3 subject after ten blanks";
    EXPECT_EQ(g->GetRowColor(gr), QColor(0xD9, 0xEE, 0xEE));

    // Set on a leaf: stored and shown after the reload.
    g->SetRow(lr);
    QStringList kinds;
    pickById(QStringLiteral("00002"), &kinds);
    f->tbEdit->trigger();
    seam::onAsk({});
    EXPECT_EQ(kinds.size(), 1);
    EXPECT_EQ(mapped(leaf), QStringLiteral("00002"));
    EXPECT_EQ(g->GetCellByColID(2, lr), QStringLiteral("银行存款"));
    EXPECT_EQ(g->GetCellByColID(3, lr), QStringLiteral("1002"));
    w->MdiArea()->tileSubWindows();
    shoot(w, QStringLiteral("finance_port_setup.png"));

    // A group, and a row below the last subject, are refused with the action's message.
    struct Case
    {
        int row;
        bool clear;
        QString message; // empty: nothing happens
    } cases[] = {{gr, false, QStringLiteral("该节点含子节点，不能对其设置！")},
                 {gr, true, QStringLiteral("该节点含子节点，不能对其操作！")},
                 {subjects + 1, false, QStringLiteral("该节点含子节点，不能对其设置！")},
                 {subjects + 1, true, QString()}};
    for (const Case& c : cases) {
        seam::takeAsked();
        g->SetRow(c.row);
        if (!c.message.isEmpty())
            seam::queueAnswer(QStringLiteral("myok"));
        (c.clear ? f->tbDel : f->tbEdit)->trigger();
        const auto asked = seam::takeAsked();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty()) << c.row;
        } else {
            ASSERT_EQ(asked.size(), 1) << c.row;
            EXPECT_EQ(asked[0].text, c.message);
        }
    }
    EXPECT_TRUE(mapped(group).isEmpty());

    // Cleared: no confirmation, the grid shows nothing for it.
    g->SetRow(lr);
    f->tbDel->trigger();
    EXPECT_TRUE(mapped(leaf).isEmpty());
    EXPECT_TRUE(g->GetCellByColID(2, lr).isEmpty());

    // The switch is written on closing and the session takes it at once.
    f->cbxStartCW->setChecked(true);
    f->close();
    QApplication::processEvents();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE [Order] = 90")).toInt(), 1);
    EXPECT_TRUE(GetSysConfig(90));
    trigger("menu_qn_138");
    TfrmQueryFinancePortSetup* again = openForms<TfrmQueryFinancePortSetup>(w).value(1);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->cbxStartCW->isChecked());
    again->cbxStartCW->setChecked(false);
    again->close();
    QApplication::processEvents();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT STATS FROM AAAAAFQ WHERE [Order] = 90")).toInt(), 0);
    EXPECT_FALSE(GetSysConfig(90));
}

TEST_F(FinancePortForms, ABillMappingIsAddedChangedFilteredByGroupAndDeleted)
{
    trigger("menu_qn_603");
    trigger("menu_qn_138");
    auto* list = openForms<TfrmQueryAccountLinkOpposite>(w).value(0);
    ASSERT_TRUE(list);
    ASSERT_EQ(openForms<TfrmQueryFinancePortSetup>(w).size(), 1) << "the subject form beside the list";
    EXPECT_FALSE(list->tbEdit->isEnabled()) << "no data row yet";
    const QString account = server.scalar(QStringLiteral("SELECT SelfID FROM AAAAAAC WHERE NodeSum = 0 AND NodeIndex >= 2 ORDER BY SelfID")).toString();

    // The bill type and our subject come from their pickers' ids, the package's subject through its picker.
    QStringList saveMessages;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (auto* p = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            p && r.kind == QLatin1String("SelectBasic")) {
            for (int row = 1; row < p->MainGrid->RowCount(); ++row)
                if (p->MainGrid->LinkGrid()->Cells(1, row).trimmed() == QLatin1String("00001")) {
                    p->MainGrid->SetRow(row);
                    p->tbSelectClick();
                }
            return;
        }
        auto* d = qobject_cast<TfrmEditAccountLinkOpposite*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (r.kind != QLatin1String("EditAccountLinkOpposite") || !d)
            return;
        EXPECT_EQ(d->Mode, QLatin1Char('A'));
        seam::queueAnswer(QStringLiteral("myok"));
        d->Ok_Button->click();
        d->BillTypeID = QStringLiteral("115");
        d->BillTypeEdit->setText(QStringLiteral("销售出库单"));
        d->AccountID = account;
        d->AccountEdit->setText(QStringLiteral("业务"));
        d->PickFor(2);
        // A bill type the server does not know: refused, the dialog stays open.
        d->BillTypeID = QStringLiteral("99999");
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_FALSE(d->Save());
        d->BillTypeID = QStringLiteral("115");
        d->Ok_Button->click();
    });
    seam::takeAsked();
    list->tbAdd->trigger();
    QApplication::processEvents();
    for (const auto& a : seam::takeAsked())
        if (a.kind == QLatin1String("ShowMsg"))
            saveMessages << a.text;
    seam::onAsk({});
    EXPECT_EQ(saveMessages, (QStringList{QStringLiteral("单据类型不能为空!"), QStringLiteral("数据库操作失败！")}));
    ASSERT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAE WHERE BillType = 115 AND CWAccountID = '00001'")).toInt(), 1);
    TStringExGrid* g = list->MainGrid;
    ASSERT_EQ(g->LinkGrid()->GetCellByColID(1, 1).trimmed(), QStringLiteral("115"));
    EXPECT_EQ(g->GetCellByColID(4, 1), QStringLiteral("库存现金"));
    EXPECT_EQ(g->GetCellByColID(5, 1), QStringLiteral("1001"));
    EXPECT_EQ(g->GetCellByColID(6, 1), QStringLiteral("+"));

    // Changed to "-": stored as 1 and shown as "-".
    g->SetRow(1);
    list->UpdateButtons();
    EXPECT_TRUE(list->tbEdit->isEnabled());
    seam::onAsk([&](const seam::ModalRequest& r) {
        auto* d = qobject_cast<TfrmEditAccountLinkOpposite*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (r.kind != QLatin1String("EditAccountLinkOpposite") || !d)
            return;
        EXPECT_EQ(d->Mode, QLatin1Char('M'));
        EXPECT_EQ(d->CWAccountEdit->text(), QStringLiteral("库存现金"));
        EXPECT_EQ(d->BillTypeID, QStringLiteral("115"));
        d->DirectionCmb->setCurrentIndex(1);
        d->Ok_Button->click();
    });
    list->tbEdit->trigger();
    seam::onAsk({});
    QApplication::processEvents();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Direction FROM AAAAAAE WHERE BillType = 115")).toInt(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAE")).toInt(), 1) << "changed, not added";
    EXPECT_EQ(g->GetCellByColID(6, 1), QStringLiteral("-"));

    // A bill type's node lists its own mappings, the group above it those of all its types.
    server.sql(QStringLiteral("INSERT INTO AAAAAAE (BillType, AccountID, CWAccountID, Direction) VALUES (116, '%1', '00002', 0)").arg(account));
    list->RefreshMessage();
    auto listedTypes = [&] {
        QStringList types;
        for (int r = 1; r < g->RowCount(); ++r)
            if (const QString t = g->LinkGrid()->GetCellByColID(1, r).trimmed(); !t.isEmpty())
                types << t;
        return types.join(QLatin1Char(','));
    };
    EXPECT_EQ(listedTypes(), QStringLiteral("115,116")) << "before any node is chosen, all";
    QTreeWidgetItem* returns = list->FindTreeNode(server.scalar(QStringLiteral("SELECT SelfID FROM AAAAABQ WHERE BillType = 116")).toString(),
                                                  QStringLiteral("SelfID"));
    ASSERT_TRUE(returns && returns->parent());
    list->TreeView->setCurrentItem(returns);
    list->TreeChosen();
    EXPECT_EQ(listedTypes(), QStringLiteral("116")) << list->QueryDataSet->Filter().toStdString();
    list->TreeView->setCurrentItem(returns->parent());
    list->TreeChosen();
    EXPECT_EQ(listedTypes(), QStringLiteral("115,116")) << list->QueryDataSet->Filter().toStdString();
    // The dialog opens on the grid row's own mapping.
    QString shown;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (auto* d = qobject_cast<TfrmEditAccountLinkOpposite*>(r.extra.value(QStringLiteral("form")).value<QObject*>()))
            shown = d->BillTypeID + QLatin1Char(' ') + d->CWAccountEdit->text();
    });
    g->SetRow(2);
    list->tbEdit->trigger();
    seam::onAsk({});
    EXPECT_EQ(shown, QStringLiteral("116 银行存款"));
    EXPECT_TRUE(list->QueryDataSet->Filter().contains(QStringLiteral("BillType = 115 or BillType = 116")))
        << list->QueryDataSet->Filter().toStdString();
    list->TreeView->setCurrentItem(list->FindTreeNode(server.scalar(QStringLiteral("SELECT SelfID FROM AAAAABQ WHERE BillType = 115")).toString(),
                                                      QStringLiteral("SelfID")));
    list->TreeChosen();
    EXPECT_EQ(listedTypes(), QStringLiteral("115"));
    w->MdiArea()->tileSubWindows();
    shoot(w, QStringLiteral("account_link_list.png"));

    // Deleted after the question; every row of the type and subject goes, the other type's stays.
    server.sql(QStringLiteral("INSERT INTO AAAAAAE (BillType, AccountID, CWAccountID, Direction) VALUES (115, '%1', '00002', 0)").arg(account));
    g->SetRow(1);
    list->UpdateButtons();
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    list->tbDel->trigger();
    QApplication::processEvents();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("真的要删除此对应关系吗，确定要删除吗？"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAE WHERE BillType = 115")).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAE WHERE BillType = 116")).toInt(), 1);
    EXPECT_TRUE(listedTypes().isEmpty()) << "the refreshed list, still on the 115 node";
}

TEST_F(FinancePortForms, WithoutThePackageBothMenusSayItIsNotInstalled)
{
    server.sql(QStringLiteral("DROP TABLE AAAAAGE"));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    trigger("menu_qn_603");
    auto asked = seam::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().text, QStringLiteral("没有安装Ledrovan，请安装后再使用该功能！"));
    EXPECT_TRUE(openForms<TfrmQueryAccountLinkOpposite>(w).isEmpty());

    seam::queueAnswer(QStringLiteral("myok"));
    trigger("menu_qn_138");
    asked = seam::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().text, QStringLiteral("没有安装Ledrovan，请安装后再使用该功能！"));
    TfrmQueryFinancePortSetup* f = openForms<TfrmQueryFinancePortSetup>(w).value(0);
    ASSERT_TRUE(f) << "the subject form stays open, its grid empty";
    EXPECT_TRUE(f->MainGrid->GetCellByColID(1, 1).isEmpty());
}
