// The virtual stock and the sales discount statistics as a new user opens them, inside the real
// main window after a real login on a fresh account set, each from its menu item beside the other:
// the virtual stock with the account set's default formula, the statistics after their period and
// filter dialogs. With MERX_SHOTS set, the main window is saved there (for a look by eye).
#include "MainWindow.h"
#include "helper_wizard.h"
#include "StockQueryFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uQueryOrderStockRep.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

class StockReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProgramStart(home.path(), server.port());
        fx = testkit::buildStockQueryFixture(server);
        testkit::addStockQueryDraftsAndOrders(server, fx);
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Number, Date, Draft, CompanyID) VALUES "
                                  "(9701, 115, 'XS-7', '2024-05-03', 2, '00001');"
                                  "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, SumTo, "
                                  "DiscountSumTo, TaxSumTo, CostSumTo) VALUES (9711, 9701, 115, '%1', '%2', '00001', -3, -300, -270, -270, -24)")
                       .arg(fx.a, fx.s1));
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        EndProgramTest();
    }
    QList<TfrmQueryOrderStockRep*> reports(TfrmMainWindow& w) const
    {
        QList<TfrmQueryOrderStockRep*> out;
        for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
            if (auto* f = qobject_cast<TfrmQueryOrderStockRep*>(s->widget()))
                out << f;
        return out;
    }

    testkit::TempHome home;
    testkit::TestServer server;
    testkit::StockQueryFixture fx;
};

TEST_F(StockReports, BothReportsFromTheirMenuItemsInTheMainWindow)
{
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = [this]() { return LogInThroughWizard(server.accountSet(), QStringLiteral("系统管理员"), QString()); };
    w.resize(1280, 800);
    w.show();
    w.Timer1Timer();
    QCoreApplication::processEvents();
    ASSERT_FALSE(LoginAborted);

    w.RunItem(QStringLiteral("menu_qn_240"));
    ASSERT_EQ(reports(w).size(), 1);
    TfrmQueryOrderStockRep* stock = reports(w)[0];
    EXPECT_EQ(stock->windowTitle(), QStringLiteral("虚拟库存状况"));
    EXPECT_EQ(stock->RowsShown(), 3) << "A, B and C have a draft or an order";
    EXPECT_EQ(stock->MainGrid->GetCellByColID(stock->ColFormula(), 1).trimmed(), QStringLiteral("20"));

    seam::scriptModal(true);
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-05-01")},
                                  {QStringLiteral("end"), QStringLiteral("2024-05-31")}});
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
    w.RunItem(QStringLiteral("menu_qn_59"));
    ASSERT_EQ(reports(w).size(), 2);
    TfrmQueryOrderStockRep* sales = reports(w)[1];
    EXPECT_EQ(sales->windowTitle(), QStringLiteral("销售折扣统计【2024-05-01 至 2024-05-31】"));
    EXPECT_EQ(sales->RowsShown(), 1);
    EXPECT_EQ(sales->MainGrid->GetCellByColID(TfrmQueryOrderStockRep::dProfit, 1).trimmed(), QStringLiteral("246"));
    EXPECT_EQ(sales->MainGrid->GetCellByColID(TfrmQueryOrderStockRep::dSaleShare, 1).trimmed(), QStringLiteral("100％"));
    // The virtual stock is still there beside it.
    EXPECT_EQ(stock->RowsShown(), 3);
    const QString dir = qEnvironmentVariable("MERX_SHOTS");
    QCoreApplication::processEvents();
    if (!dir.isEmpty())
        w.grab().save(dir + QStringLiteral("/stock-reports-main-window.png"));
}

} // namespace
