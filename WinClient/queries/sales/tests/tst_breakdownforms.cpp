// The sales and allot-out analysis, the invoicing statistics and the daily purchase, sales and
// stock list as a user reaches them: the program started in the main window on a real TarvoServer
// holding the sales fixture with its invoicing and transfer additions (testkit/SalesFixture.h),
// each form opened from its menu item beside a second form of its kind, its conditions answered,
// its figures read from the grid: the tree walk down and up and the list, the store header, the
// invoicing-state refilter without a server call and the red filter with one, the bill a row
// opens, the masks of a clerk without the cost right after refreshes, cancelled dialogs. The rules
// behind the week, the month and the filters run headless as tables.
#include "BillFormContract.h"
#include "helper_mdiforms.h"
#include "MainWindow.h"
#include "SalesFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "ClientLogin.h"
#include "uBaseBillForm.h"
#include "uQueryBuyAndSaleDayStat.h"
#include "uQuerySaleInquiryAnalyse.h"
#include "uQuerySalsInvoiceStat.h"
#include "uSalesBreakdownRules.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uToolbarItems.h"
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

TEST(BreakdownRules, TheWeekRunsFromSundayToSaturdayAndTheMonthToItsThirtyFirst)
{
    struct Case
    {
        const char* day;
        const char* weekFrom;
        const char* weekTo;
        const char* monthTo;
    };
    const Case cases[] = {
        {"2025-07-10", "2025-07-06", "2025-07-12", "2025-07-31"},   // a Thursday
        {"2025-07-06", "2025-07-06", "2025-07-12", "2025-07-31"},   // a Sunday starts its week
        {"2025-07-12", "2025-07-06", "2025-07-12", "2025-07-31"},   // a Saturday ends it
        {"2025-02-14", "2025-02-09", "2025-02-15", "2025-02-31"},   // February closes on a text "-31"
        {"2025-03-01", "2025-02-23", "2025-03-01", "2025-03-31"},   // a week across two months
    };
    for (const Case& k : cases) {
        const breakdown::Days w = breakdown::WeekOf(QLatin1String(k.day)), m = breakdown::MonthOf(QLatin1String(k.day));
        EXPECT_EQ(w.from, QLatin1String(k.weekFrom)) << k.day;
        EXPECT_EQ(w.to, QLatin1String(k.weekTo)) << k.day;
        EXPECT_EQ(m.from, QString::fromLatin1(k.day).left(8) + QStringLiteral("01")) << k.day;
        EXPECT_EQ(m.to, QLatin1String(k.monthTo)) << k.day;
    }
    seam::setNow([] { return QDateTime(QDate(2025, 7, 10), QTime(9, 0)); });
    EXPECT_EQ(breakdown::WeekOf(QStringLiteral("not a day")).from, QStringLiteral("2025-07-06")) << "an invalid day is today";
    seam::setNow({});
}

TEST(BreakdownRules, LevelsFilterByQuotedIdsAndEscWalksUp)
{
    const std::pair<QString, const char*> up[] = {
        {QStringLiteral("00001"), ""}, {QStringLiteral("0000100002"), "00000"}, {QStringLiteral("000010000200003"), "00001"}};
    for (const auto& [first, to] : up)
        EXPECT_EQ(breakdown::LevelUp(first), QLatin1String(to)) << first.toStdString();
    // A 25-character id would collide as a number: it is compared as text.
    const QString longId = QStringLiteral("0000100002000030000400005");
    EXPECT_EQ(breakdown::LevelFilter(false, longId), QStringLiteral("ParentID='") + longId + QStringLiteral("'"));
    EXPECT_EQ(breakdown::LevelFilter(true, QStringLiteral("00000")), QStringLiteral("NodeSum = 0"));
    EXPECT_EQ(breakdown::LevelFilter(true, QStringLiteral("00001")), QStringLiteral("ParentID Like '00001%' And NodeSum = 0"));
    EXPECT_EQ(breakdown::InvoiceStateFilter(0, false), QString());
    EXPECT_EQ(breakdown::InvoiceStateFilter(1, false), QStringLiteral("UnInvoiceSumTo <> 0"));
    EXPECT_EQ(breakdown::InvoiceStateFilter(2, true), QStringLiteral("UnTicketSumTo = 0"));
    EXPECT_EQ(breakdown::StoreCaption(QString(), QString()), QStringLiteral("仓库: 所有仓库"));
    EXPECT_EQ(breakdown::StoreCaption(QStringLiteral("00001"), QStringLiteral("总仓")), QStringLiteral("仓库:总仓"));
}

// ---------------------------------------------------------------- forms

class BreakdownForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0);
        ASSERT_GT(testkit::addInvoicingAndTransfer(server, fx), 0);
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = qobject_cast<TfrmMainWindow*>(session->Main());
        ASSERT_TRUE(main);
    }
    void TearDown() override { session.reset(); }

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
    static QString cell(TfrmBaseQueryForm* f, int col, int row) { return f->MainGrid->GetCellByColID(col, row).trimmed().remove(QLatin1Char(',')); }
    // The grid's rows by a column (up to the first blank row number).
    static QStringList column(TfrmBaseQueryForm* f, int col)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !cell(f, 0, r).isEmpty(); ++r)
            out << cell(f, col, r);
        return out;
    }
    static int rowOf(TfrmBaseQueryForm* f, int col, const QString& text)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (cell(f, col, r) == text)
                return r;
        return 0;
    }
    static void key(TfrmBaseQueryForm* f, int k)
    {
        f->MainGridKeyDown(k, Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    void shoot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    static void answerWeek(const char* day, const QString& store = QString(), int type = 136)
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("date"), QString::fromLatin1(day)},
                                      {QStringLiteral("store"), store}, {QStringLiteral("type"), type}});
    }
    static void answerInvoices(const QString& client = QString(), int state = 0, const char* from = "2025-01-01", const char* to = "2025-12-31")
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QString::fromLatin1(from)},
                                      {QStringLiteral("end"), QString::fromLatin1(to)}});
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("client"), client}, {QStringLiteral("state"), state}});
    }

    testkit::TestServer server;
    testkit::TempHome home;
    testkit::SalesFixture fx;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

// Columns of the allot-out grid.
enum { aNo = 0, aCode = 1, aName = 2, aWeekQ = 5, aWeekS = 6, aMonthQ = 7, aYearQ = 9, aInto = 11, aSale = 12, aStock = 13, aOutQ = 14,
       aOutS = 15 };

TEST_F(BreakdownForms, AllotOutWalksTheTreeBesideAnotherStore)
{
    answerWeek("2025-07-10");
    main->RunItem(QStringLiteral("menu_qn_480"));
    auto* all = newest<TfrmQuerySaleInquiryAnalyse>();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->lab_vt->text(), QStringLiteral("单据类型：同价调拔单"));
    EXPECT_EQ(all->lab_ck->text(), QStringLiteral("仓库: 所有仓库"));
    // The top level: the two classes, each marked as having children.
    EXPECT_EQ(column(all, aCode), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    EXPECT_EQ(column(all, aNo), (QStringList{QStringLiteral("1 ↓"), QStringLiteral("2 ↓")}));
    EXPECT_EQ(all->MainGrid->RowCount(), 28);
    // Down into C2: W3 sold 1 for 30 in the week, 2 went out at cost 40; stock 4 over both stores.
    all->MainGrid->SetRow(2);
    key(all, Qt::Key_Return);
    EXPECT_EQ(column(all, aCode), QStringList{QStringLiteral("W3")});
    const QStringList w3{cell(all, aWeekQ, 1), cell(all, aWeekS, 1), cell(all, aYearQ, 1), cell(all, aInto, 1), cell(all, aSale, 1),
                         cell(all, aStock, 1), cell(all, aOutQ, 1), cell(all, aOutS, 1)};
    EXPECT_EQ(w3, (QStringList{QStringLiteral("1"), QStringLiteral("30"), QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("30"),
                               QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("40")}));
    // A leaf opens nothing; Esc goes back to the classes, to the row it came from.
    key(all, Qt::Key_Return);
    EXPECT_EQ(column(all, aCode), QStringList{QStringLiteral("W3")});
    key(all, Qt::Key_Escape);
    EXPECT_EQ(column(all, aCode), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    EXPECT_EQ(all->MainGrid->Row(), 2);

    // A second one for the main store: its header names it; K shows the transfer out and W3's 2 left.
    answerWeek("2025-07-10", fx.store);
    main->RunItem(QStringLiteral("menu_qn_480"));
    auto* own = newest<TfrmQuerySaleInquiryAnalyse>();
    ASSERT_NE(own, all);
    EXPECT_EQ(own->lab_ck->text(), QStringLiteral("仓库:总仓"));
    own->tbListClick();
    EXPECT_EQ(own->tbList->text(), QStringLiteral("标准"));
    EXPECT_EQ(column(own, aCode), (QStringList{QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")}));
    const int w3row = rowOf(own, aCode, QStringLiteral("W3"));
    EXPECT_EQ(cell(own, aStock, w3row), QStringLiteral("2"));
    EXPECT_EQ(cell(own, aOutQ, w3row), QStringLiteral("2"));
    // W1: S2 2 and R1 -1 in the week.
    EXPECT_EQ(cell(own, aWeekQ, rowOf(own, aCode, QStringLiteral("W1"))), QStringLiteral("1"));
    // Esc in list mode stays.
    key(own, Qt::Key_Escape);
    EXPECT_EQ(forms<TfrmQuerySaleInquiryAnalyse>().size(), 2);
    shoot(main, QStringLiteral("sale-allot"));

    // Another condition: March, the price-changing type: no transfer of that type.
    answerWeek("2025-03-05", QString(), 137);
    own->tbQueryClick();
    EXPECT_EQ(own->lab_vt->text(), QStringLiteral("单据类型：变价调拔单"));
    EXPECT_EQ(cell(own, aWeekQ, rowOf(own, aCode, QStringLiteral("W1"))), QStringLiteral("4"));
    EXPECT_EQ(cell(own, aOutQ, rowOf(own, aCode, QStringLiteral("W3"))), QStringLiteral("0"));
    EXPECT_EQ(column(all, aCode).size(), 2) << "the first form keeps its rows";

    // Esc at the top closes the form.
    key(all, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(forms<TfrmQuerySaleInquiryAnalyse>().size(), 1);

    // A cancelled condition opens nothing.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    main->RunItem(QStringLiteral("menu_qn_480"));
    QCoreApplication::processEvents();
    EXPECT_EQ(forms<TfrmQuerySaleInquiryAnalyse>().size(), 1);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

// Columns of the invoicing grid.
enum { iNo = 0, iType = 3, iNumber = 5, iInvoiceNo = 7, iWare = 9, iSumTo = 16, iInvoiced = 17, iRemaining = 18 };

TEST_F(BreakdownForms, InvoicingRefiltersByStateAndReloadsForTheRedFilter)
{
    answerInvoices();
    main->RunItem(QStringLiteral("menu_qn_180"));
    auto* sales = newest<TfrmQuerySalsInvoiceStat>();
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->windowTitle(), QStringLiteral("销售开票统计【日期:2025-01-01至2025-12-31】"));
    EXPECT_EQ(sales->lab_dw->text(), QStringLiteral("单位: 所有单位"));
    EXPECT_EQ(sales->MainGrid->GetCellByColID(iRemaining, 0), QStringLiteral("未开票金额"));
    // Every bill: S1's two lines, S2's two, R1, S3 and its red copy.
    EXPECT_EQ(column(sales, iWare).size(), 7);
    EXPECT_EQ(cell(sales, iInvoiceNo, 1), QStringLiteral("F001"));
    EXPECT_EQ(cell(sales, iInvoiced, 1), QStringLiteral("60"));
    EXPECT_EQ(cell(sales, iRemaining, 1), QStringLiteral("0"));
    const int loads = sales->LoadCount;
    sales->cbx_hcgl->setCurrentIndex(1);
    EXPECT_EQ(sales->LoadCount, loads + 1) << "the red filter asks the server again";
    EXPECT_EQ(column(sales, iWare).size(), 5);
    sales->cbInvoiceState->setCurrentIndex(1);
    EXPECT_EQ(sales->LoadCount, loads + 1) << "the state only refilters";
    EXPECT_EQ(column(sales, iRemaining), (QStringList{QStringLiteral("20"), QStringLiteral("32"), QStringLiteral("30"), QStringLiteral("15")}));
    sales->cbInvoiceState->setCurrentIndex(2);
    EXPECT_EQ(column(sales, iWare), QStringList{QStringLiteral("W1")});

    // The same partner and period again only refilters, with the state the dialog gave.
    answerInvoices(QString(), 0);
    sales->QueryStep();
    EXPECT_EQ(sales->LoadCount, loads + 1);
    EXPECT_EQ(sales->cbInvoiceState->currentIndex(), 0);
    EXPECT_EQ(column(sales, iWare).size(), 5);
    // One partner (A): S1 and R1.
    answerInvoices(fx.a, 0);
    sales->QueryStep();
    EXPECT_EQ(sales->LoadCount, loads + 2);
    EXPECT_EQ(sales->lab_dw->text(), QStringLiteral("单位: 甲客户"));
    EXPECT_EQ(column(sales, iWare).size(), 3);

    // A row opens its bill; a blank row nothing.
    const int windows = int(main->findChild<QMdiArea*>()->subWindowList().size());
    sales->MainGrid->SetRow(10);
    sales->tbEditClick();
    EXPECT_EQ(int(main->findChild<QMdiArea*>()->subWindowList().size()), windows);
    sales->MainGrid->SetRow(1);
    key(sales, Qt::Key_Return);
    EXPECT_EQ(int(main->findChild<QMdiArea*>()->subWindowList().size()), windows + 1);
    auto* bill = newest<TfrmBaseBillForm>();
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->BillID, fx.s1);

    // The purchase side beside it, for a clerk without the cost right: the amounts are dots, after a refresh too.
    testkit::OperatorRights rights({{438, 1}});
    answerInvoices();
    main->RunItem(QStringLiteral("menu_qn_363"));
    auto* buys = newest<TfrmQuerySalsInvoiceStat>();
    ASSERT_NE(buys, sales);
    EXPECT_EQ(buys->windowTitle().left(6), QStringLiteral("进货开票统计"));
    EXPECT_EQ(column(buys, iWare), (QStringList{QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")}));
    for (int c : {int(iSumTo), int(iInvoiced), int(iRemaining)})
        EXPECT_EQ(cell(buys, c, 1), QStringLiteral("...")) << c;
    buys->PostRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(buys, iSumTo, 2), QStringLiteral("..."));
    shoot(main, QStringLiteral("invoicing"));

    // A cancelled period closes nothing that was open and opens nothing.
    const int open = int(forms<TfrmQuerySalsInvoiceStat>().size());
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    main->RunItem(QStringLiteral("menu_qn_180"));
    QCoreApplication::processEvents();
    EXPECT_EQ(int(forms<TfrmQuerySalsInvoiceStat>().size()), open);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(BreakdownForms, OneDaysTradingWithItsServerFilterAndMasks)
{
    auto answerDay = [](const char* day) {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("date"), QString::fromLatin1(day)}});
    };
    answerDay("2025-03-05");
    main->RunItem(QStringLiteral("menu_qn_281"));
    auto* d = newest<TfrmQueryBuyAndSaleDayStat>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("进销存日统计表【2025-03-05】"));
    // Every ware; W1 sold 4 for 60 at cost 32, profit 28, 15 each; 6 left worth 48.
    EXPECT_EQ(column(d, 1), (QStringList{QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")}));
    QStringList w1;
    for (int c = 9; c <= 15; ++c)
        w1 << cell(d, c, 1);
    EXPECT_EQ(w1, (QStringList{QStringLiteral("4"), QStringLiteral("60"), QStringLiteral("32"), QStringLiteral("28"), QStringLiteral("15"),
                               QStringLiteral("6"), QStringLiteral("48")}));
    // Only wares sold that day: the server's filter, W3 gone.
    d->cbFilter->setCurrentIndex(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(d, 1), (QStringList{QStringLiteral("W1"), QStringLiteral("W2")}));

    // A second one for the day before the first purchase: every ware, all zero.
    answerDay("2025-03-01");
    main->RunItem(QStringLiteral("menu_qn_281"));
    auto* before = newest<TfrmQueryBuyAndSaleDayStat>();
    ASSERT_NE(before, d);
    EXPECT_EQ(column(before, 14), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    shoot(main, QStringLiteral("day-stat"));

    // A clerk without the cost right: the six cost columns are dots, after a refresh too.
    {
        testkit::OperatorRights rights({{457, 1}});
        answerDay("2025-03-05");
        main->RunItem(QStringLiteral("menu_qn_281"));
        auto* clerk = newest<TfrmQueryBuyAndSaleDayStat>();
        ASSERT_TRUE(clerk);
        for (int pass = 0; pass < 2; ++pass) {
            for (int c : {7, 8, 11, 12, 15, 16})
                EXPECT_EQ(cell(clerk, c, 1), QStringLiteral("...")) << c << " pass " << pass;
            EXPECT_EQ(cell(clerk, 10, 1), QStringLiteral("60")) << "sales are shown";
            clerk->PostRefresh();
            QCoreApplication::processEvents();
        }
    }

    // The day cancelled at opening: the form closes without loading.
    const int open = int(forms<TfrmQueryBuyAndSaleDayStat>().size());
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    main->RunItem(QStringLiteral("menu_qn_281"));
    QCoreApplication::processEvents();
    EXPECT_EQ(int(forms<TfrmQueryBuyAndSaleDayStat>().size()), open);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

} // namespace
