// The area and department sales statistics as a user reaches them: the program started in the
// main window on a real TarvoServer holding the sales fixture (testkit/SalesFixture.h), each form
// opened from its menu item beside a second form of its kind, its period answered, its figures
// read from the grid: the per-area sums and the other areas' row, the drill-down into an area's
// clients, the department rows and their filter, the profit shares, the masks of a clerk without
// the cost right after refreshes and filter changes, and a cancelled period; and the single-ware
// analysis as the other queries' analysis buttons open it, with its shares and its eight rows for
// a clerk without the cost right. The rules behind the shares and sums run headless as tables.
#include "BillFormContract.h"
#include "helper_mdiforms.h"
#include "ClientLogin.h"
#include "MainWindow.h"
#include "SalesFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uAreaSaleStatRules.h"
#include "uEntryProcs.h"
#include "uQueryAreaSaleStat.h"
#include "uQueryDepSaleStat.h"
#include "uQuerySingleWareAnaly.h"
#include "uQueryWarePriceManage.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// ---------------------------------------------------------------- rules

TEST(AreaSaleRules, ProfitSharesKeepTheirSignAgainstTheTotal)
{
    struct Case
    {
        const char* name;
        QList<double> profits;
        QStringList shares;
    };
    const Case cases[] = {
        {"two profitable", {31, 26}, {QStringLiteral("54.39%"), QStringLiteral("45.61%")}},
        {"one loss", {64, -7}, {QStringLiteral("112.28%"), QStringLiteral("-12.28%")}},
        {"negative total", {10, -30}, {QStringLiteral("-50.00%"), QStringLiteral("150.00%")}},
        {"zero total", {5, -5}, {QString(), QString()}},
        {"no sales", {0, 0, 0}, {QString(), QString(), QString()}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(areasale::ProfitShares(k.profits), k.shares) << k.name;
}

TEST(AreaSaleRules, AnAreaSumsItsOwnClientsOnly)
{
    using areasale::ClientSale;
    const QList<ClientSale> sales{{QStringLiteral("00001"), QStringLiteral("A"), QString(), {1, 0, 10, 0, 10, 6, 4}},
                                  {QStringLiteral("0000100001"), QStringLiteral("A1"), QString(), {2, 0, 20, 0, 20, 12, 8}},
                                  {QString(), QStringLiteral("B"), QString(), {4, 0, 40, 0, 40, 30, 10}},
                                  {QString(), QStringLiteral("P"), QString(), {}}};
    struct Case
    {
        QString area;
        double quantity, profit;
    };
    // A sub-area's client is not added to its parent.
    for (const Case& k : {Case{QStringLiteral("00001"), 1, 4}, Case{QStringLiteral("0000100001"), 2, 8}, Case{QString(), 4, 10},
                          Case{QStringLiteral("00009"), 0, 0}}) {
        const areasale::Figures f = areasale::SumOfArea(sales, k.area);
        EXPECT_EQ(f.quantity, k.quantity) << k.area.toStdString();
        EXPECT_EQ(f.profit, k.profit) << k.area.toStdString();
    }
    EXPECT_EQ(areasale::ClientsOf(sales, QLatin1Char('O'), QStringLiteral("00001"), false).size(), 2) << "kind O ignores the id";
    EXPECT_EQ(areasale::ClientsOf(sales, QLatin1Char('O'), QString(), true).size(), 1) << "P sold nothing";
    EXPECT_EQ(areasale::ClientsOf(sales, QLatin1Char('B'), QStringLiteral("00001"), false).value(0).codeName, QStringLiteral("A"));
}

// ---------------------------------------------------------------- forms

class AreaSaleForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0);
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = qobject_cast<TfrmMainWindow*>(session->Main());
        ASSERT_TRUE(main);
    }
    void TearDown() override { session.reset(); }

    static void answerPeriod(const char* from = "2025-01-01", const char* to = "2025-12-31")
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QString::fromLatin1(from)},
                                      {QStringLiteral("end"), QString::fromLatin1(to)}});
    }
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
    // The row whose name (column 2) is name; 0 when none.
    static int rowOf(TfrmBaseQueryForm* f, const QString& name)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->MainGrid->GetCellByColID(asName, r).trimmed() == name)
                return r;
        return 0;
    }
    static QStringList names(TfrmBaseQueryForm* f)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !f->MainGrid->GetCellByColID(asNo, r).trimmed().isEmpty(); ++r)
            out << f->MainGrid->GetCellByColID(asName, r).trimmed();
        return out;
    }
    // Quantity, amount, cost, profit and share of the named row, numbers without grouping commas.
    static QStringList figures(TfrmBaseQueryForm* f, const QString& name)
    {
        QStringList out;
        const int r = rowOf(f, name);
        for (int c : {int(asQuantity), int(asSumTo), int(asCost), int(asProfit), int(asShare)}) {
            QString t = f->MainGrid->GetCellByColID(c, r).trimmed();
            t.remove(QLatin1Char(','));
            bool ok = false;
            const double v = t.toDouble(&ok);
            out << (ok && !t.endsWith(QLatin1Char('%')) ? QString::number(v) : t);
        }
        return out;
    }
    void shoot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    testkit::TestServer server;
    testkit::TempHome home;
    testkit::SalesFixture fx;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

const QString kOther = QStringLiteral("其它地区");

TEST_F(AreaSaleForms, AreasFromTheMenuBesideOneAreaAndTheirClients)
{
    answerPeriod();
    main->RunItem(QStringLiteral("menu_qn_61"));
    auto* all = newest<TfrmQueryAreaSaleStat>();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->windowTitle(), QStringLiteral("地区销售统计【日期:2025-01-01至2025-12-31】"));
    // Z1 = A: S1 6 for 80 at cost 42, R1 -1 for -15 at cost -8; the others = B: S2 3 for 62 at 36.
    EXPECT_EQ(names(all), (QStringList{QStringLiteral("华东"), kOther}));
    EXPECT_EQ(figures(all, QStringLiteral("华东")),
              (QStringList{QStringLiteral("5"), QStringLiteral("65"), QStringLiteral("34"), QStringLiteral("31"), QStringLiteral("54.39%")}));
    EXPECT_EQ(figures(all, kOther),
              (QStringList{QStringLiteral("3"), QStringLiteral("62"), QStringLiteral("36"), QStringLiteral("26"), QStringLiteral("45.61%")}));

    // A second one with the area as filter value: its row and the other areas' row.
    answerPeriod("2025-07-01", "2025-07-31");
    RunEntryProc(QStringLiteral("ShowQueryAreaSaleStat"), {431, fx.area}, QString());
    auto* one = newest<TfrmQueryAreaSaleStat>();
    ASSERT_NE(one, all);
    EXPECT_EQ(names(one), (QStringList{QStringLiteral("华东"), kOther}));
    // July: Z1 only R1 (-7), the others S2 (26): Z1's share is negative against the total 19.
    EXPECT_EQ(figures(one, QStringLiteral("华东")).value(4), QStringLiteral("-36.84%"));
    shoot(main, QStringLiteral("area-sales"));

    // Details of Z1 list A; of the other areas B and P (which sold nothing); the filter drops P.
    all->MainGrid->SetRow(rowOf(all, QStringLiteral("华东")));
    all->tbListClick();
    auto* z1 = newest<TfrmQueryAreaSaleClientStat>();
    ASSERT_TRUE(z1);
    EXPECT_EQ(names(z1), QStringList{QStringLiteral("甲客户")});
    EXPECT_EQ(figures(z1, QStringLiteral("甲客户")).value(4), QStringLiteral("100.00%"));
    all->MainGrid->SetRow(rowOf(all, kOther));
    int enter = Qt::Key_Return;
    all->MainGridKeyDown(enter, Qt::NoModifier);
    auto* other = newest<TfrmQueryAreaSaleClientStat>();
    ASSERT_NE(other, z1);
    EXPECT_EQ(names(other), (QStringList{QStringLiteral("乙客户"), QStringLiteral("丙供应商")}));
    other->cbxFiltrate->setCurrentIndex(1);
    EXPECT_EQ(names(other), QStringList{QStringLiteral("乙客户")});
    EXPECT_EQ(names(z1), QStringList{QStringLiteral("甲客户")}) << "each drill-down keeps its own rows";
    shoot(main, QStringLiteral("area-clients"));

    // A blank row below the data opens nothing.
    const int opened = int(forms<TfrmQueryAreaSaleClientStat>().size());
    all->MainGrid->SetRow(5);
    all->tbListClick();
    EXPECT_EQ(int(forms<TfrmQueryAreaSaleClientStat>().size()), opened);

    // No sales in the period: zeros and no shares.
    answerPeriod("2025-01-01", "2025-01-31");
    main->RunItem(QStringLiteral("menu_qn_61"));
    auto* none = newest<TfrmQueryAreaSaleStat>();
    EXPECT_EQ(figures(none, kOther), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString()}));
    // Details on a row without quantity and amount open nothing.
    none->MainGrid->SetRow(rowOf(none, kOther));
    none->tbListClick();
    EXPECT_EQ(int(forms<TfrmQueryAreaSaleClientStat>().size()), opened);

    // A cancelled period leaves the form open and empty.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    main->RunItem(QStringLiteral("menu_qn_61"));
    auto* cancelled = newest<TfrmQueryAreaSaleStat>();
    ASSERT_NE(cancelled, none);
    EXPECT_TRUE(names(cancelled).isEmpty());
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(AreaSaleForms, DepartmentsFromTheMenuAndTheirFilter)
{
    answerPeriod();
    main->RunItem(QStringLiteral("menu_qn_474"));
    auto* all = newest<TfrmQueryDepSaleStat>();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->windowTitle(), QStringLiteral("部门销售统计【日期:2025-01-01至2025-12-31】"));
    // D1 = S1 + S2: 9 for 142 at cost 78; 其他 = R1; S3 and its red copy nowhere.
    EXPECT_EQ(names(all), (QStringList{QStringLiteral("销售部"), QStringLiteral("其他")}));
    EXPECT_EQ(figures(all, QStringLiteral("销售部")),
              (QStringList{QStringLiteral("9"), QStringLiteral("142"), QStringLiteral("78"), QStringLiteral("64"), QStringLiteral("112.28%")}));
    EXPECT_EQ(figures(all, QStringLiteral("其他")),
              (QStringList{QStringLiteral("-1"), QStringLiteral("-15"), QStringLiteral("-8"), QStringLiteral("-7"), QStringLiteral("-12.28%")}));
    shoot(main, QStringLiteral("department-sales"));

    // A bill's linked query with the department: its row alone, its share over the rows shown.
    answerPeriod();
    RunEntryProc(QStringLiteral("ShowQueryDepSaleStat"), {431, fx.department}, QString());
    auto* one = newest<TfrmQueryDepSaleStat>();
    ASSERT_NE(one, all);
    EXPECT_EQ(names(one), QStringList{QStringLiteral("销售部")});
    EXPECT_EQ(figures(one, QStringLiteral("销售部")).value(4), QStringLiteral("100.00%"));

    // March: D1 has S1, the others nothing: "显示销售<>0" hides 其他, "显示销售= 0" shows it alone.
    answerPeriod("2025-03-01", "2025-03-31");
    main->RunItem(QStringLiteral("menu_qn_474"));
    auto* march = newest<TfrmQueryDepSaleStat>();
    march->cbxFiltrate->setCurrentIndex(1);
    EXPECT_EQ(names(march), QStringList{QStringLiteral("销售部")});
    march->cbxFiltrate->setCurrentIndex(2);
    EXPECT_EQ(names(march), QStringList{QStringLiteral("其他")});
    EXPECT_EQ(figures(march, QStringLiteral("其他")).value(4), QString()) << "no share of a total profit of 0";
    EXPECT_EQ(names(all).size(), 2) << "the first form keeps its rows";

    // A cancelled period closes the form.
    const int open = int(forms<TfrmQueryDepSaleStat>().size());
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    main->RunItem(QStringLiteral("menu_qn_474"));
    QCoreApplication::processEvents();
    EXPECT_EQ(int(forms<TfrmQueryDepSaleStat>().size()), open);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(AreaSaleForms, AClerkWithoutTheCostRightSeesDotsAfterRefreshesAndFilterChanges)
{
    testkit::OperatorRights rights({{431, 1}});
    const QStringList masked{QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("...")};
    auto costs = [](TfrmBaseQueryForm* f, const QString& name) { return figures(f, name).mid(2); };

    answerPeriod();
    main->RunItem(QStringLiteral("menu_qn_61"));
    auto* area = newest<TfrmQueryAreaSaleStat>();
    ASSERT_TRUE(area);
    EXPECT_EQ(figures(area, QStringLiteral("华东")).value(1), QStringLiteral("65")) << "sales are shown";
    EXPECT_EQ(costs(area, QStringLiteral("华东")), masked);
    area->PostRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(costs(area, kOther), masked) << "after a refresh";
    area->MainGrid->SetRow(rowOf(area, kOther));
    area->tbListClick();
    auto* clients = newest<TfrmQueryAreaSaleClientStat>();
    ASSERT_TRUE(clients);
    clients->cbxFiltrate->setCurrentIndex(1);
    EXPECT_EQ(costs(clients, QStringLiteral("乙客户")), masked) << "the drill-down after a filter change";

    answerPeriod();
    main->RunItem(QStringLiteral("menu_qn_474"));
    auto* dep = newest<TfrmQueryDepSaleStat>();
    ASSERT_TRUE(dep);
    EXPECT_EQ(costs(dep, QStringLiteral("销售部")), masked);
    dep->cbxFiltrate->setCurrentIndex(1);
    EXPECT_EQ(costs(dep, QStringLiteral("其他")), masked) << "after a filter change";
    dep->PostRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(costs(dep, QStringLiteral("销售部")), masked) << "after a refresh";
}

TEST_F(AreaSaleForms, OneWareMonthByMonthBesideAnother)
{
    ASSERT_TRUE(ShowQuerySingleWareAnalyProc) << "the installer sets it for the other queries";
    // The fixture's books are 2025's.
    server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name = 'FiscalYear'; INSERT INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2025')"));
    ShowQuerySingleWareAnalyProc(439, fx.w1, fx.company);
    auto* w1 = newest<TfrmQuerySingleWareAnaly>();
    ASSERT_TRUE(w1);
    ShowQuerySingleWareAnalyProc(439, fx.w3, fx.company);
    auto* w3 = newest<TfrmQuerySingleWareAnaly>();
    ASSERT_NE(w1, w3);
    EXPECT_EQ(w1->lab_sp->text(), QStringLiteral("商品:可乐"));
    auto cell = [](TfrmQuerySingleWareAnaly* f, int row, int col) { return f->MainGrid->GetCellByColID(col, row).trimmed().remove(QLatin1Char(',')); };
    struct Case
    {
        int row, col;
        const char* value;
    };
    // W1's year: 5 for 77, profit 37; March (column 5) 4 for 60, profit 28, of C1's 6/80/38 and of
    // its year; July (column 9) 1 for 17, profit 9, of every ware's 2/47/19; June nothing.
    const Case cases[] = {{1, 2, "5"},      {2, 2, "77"},     {3, 2, "37"},  {4, 2, "48.05"},  {11, 2, "100"},
                          {1, 5, "4"},      {2, 5, "60"},     {3, 5, "28"},  {4, 5, "46.67"},  {5, 5, "66.67"},
                          {6, 5, "75"},  {7, 5, "73.68"},  {11, 5, "80"}, {12, 5, "77.92"}, {13, 5, "75.68"},
                          {8, 9, "50"},  {9, 9, "36.17"},  {10, 9, "47.37"}, {1, 8, "0"},      {4, 8, "0"},
                          {5, 8, "0"}};
    for (const Case& k : cases)
        EXPECT_EQ(cell(w1, k.row, k.col), QString::fromLatin1(k.value)) << k.row << "," << k.col;
    // W3 sits in C2 alone: its class shares are 100 where it sold.
    EXPECT_EQ(cell(w3, 5, 9), QStringLiteral("100"));
    shoot(main, QStringLiteral("single-ware"));

    // Without the cost right: the eight rows without profit, after a recomputation too.
    testkit::OperatorRights rights({{439, 1}});
    w1->PostRefresh();
    QCoreApplication::processEvents();
    QStringList labels;
    for (int r = 1; r < w1->MainGrid->RowCount() && !cell(w1, r, 1).isEmpty(); ++r)
        labels << cell(w1, r, 1);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("销售数量"), QStringLiteral("销售金额"), QStringLiteral("销售数量占本类商品的百分比(%)"),
                                   QStringLiteral("销售金额占本类商品的百分比(%)"), QStringLiteral("销售数量占全部商品的百分比(%)"),
                                   QStringLiteral("销售金额占全部商品的百分比(%)"), QStringLiteral("当月销售量占全年销售量的百分比(%)"),
                                   QStringLiteral("当月销售额占全年销售额的百分比(%)")}));
}

} // namespace
