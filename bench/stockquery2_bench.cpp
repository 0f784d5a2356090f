// The distribution and the change table on the stock queries' generator (testkit::buildStockQueryBench),
// each server call and fetch through the client's wire classes beside the same SELECT stepped
// directly in SQLite in the same run:
// - 1102, 100,000 wares x 20 stores, 1,000,000 moves: the rows into the dataset beside the pivot
//   SELECT over the lots; aims <= 2x and < 2 s.
// - 1122, one store, a year of 1,000,000 moves over 20,000 wares: the period's movements per ware
//   and type beside their GROUP BY; aim <= 2x. And the change table window's load and first view
//   (the ware list, both movement answers, the stock, the assembly and the top level); aim < 5 s.
// Each figure is the median of five runs, printed beside the machine's load average.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "StockQueryFixture.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uQueryWareSelAndBuyChangeList.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <functional>

using bench::bestMs;
using bench::loadAverage;
using bench::medianMs;

namespace {

struct Case
{
    const char* name;
    std::function<int()> call;
    QString sql;
    const char* aim;
};

// Call and baseline alternate, so a change of load touches both alike.
void run(const Case& k, sqlite3* direct)
{
    bench::printAlternated(k.name, 34, bench::alternateWithBaseline(k.call, direct, k.sql), k.aim);
}

// The pivot the distribution answers: a ware's stock per store and its totals.
QString pivotSql(sqlite3* db)
{
    QString cols;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT SelfID FROM AAAAAEO WHERE SelfID <> '00000' ORDER BY OrderNo, SelfID", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        cols += QStringLiteral(", COALESCE(SUM(CASE WHEN L.StockID = '%1' THEN L.Quantity END), 0)")
                    .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    return QStringLiteral("SELECT W.IndexID, COALESCE(P.IndexID, 0)%1, COALESCE(SUM(L.Quantity), 0), "
                          "CASE WHEN SUM(L.Quantity) <> 0 THEN SUM(L.SumTo) / SUM(L.Quantity) ELSE 0 END, COALESCE(SUM(L.SumTo), 0), "
                          "COALESCE(SUM(L.ReferQuantity), 0) FROM AAAAAFT W LEFT JOIN AAAAAFT P ON P.SelfID = W.ParentID "
                          "LEFT JOIN AAAAAEY L ON L.WareID = W.SelfID AND L.StockType = 0 WHERE W.SelfID <> '00000' AND W.NodeSum = 0 "
                          "AND W.Deleted = 0 AND W.IsServiceWare = 0 GROUP BY W.SelfID ORDER BY W.SelfID")
        .arg(cols);
}

// 1122's own GROUP BY: the store's movements of the period per ware, type and direction.
const QString kMovesSql = QStringLiteral(
    "SELECT WareID, BillType, SUM(Quantity), SUM(ReferQuantity), SUM(SumTo) FROM tv_stock_move "
    "WHERE substr(Date, 1, 10) BETWEEN '2024-01-01' AND '2024-12-31' AND substr(StockID, 1, 5) = '00001' "
    "GROUP BY WareID, BillType, CASE WHEN BillType IN (143, 195) THEN 0 ELSE Quantity > 0 END ORDER BY WareID, BillType");

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString op = QStringLiteral("00000"), e;
    // MERX_BENCH_PART=2 runs the change table's part alone.
    if (qEnvironmentVariable("MERX_BENCH_PART") != QLatin1String("2")) {
        testkit::TestServer server;
        const double built = bestMs(1, [&] { testkit::buildStockQueryBench(server.databaseFile(), 100000, 200, 20, 1000000); });
        std::printf("distribution's account set built in %.0f ms\n", built);
        tarvo::Db direct;
        direct.open(server.databaseFile(), false);
        tsql::installFunctions(direct.handle());
        direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
        bench::ServerLink link(server.port());
        bench::logInAdmin(link, server.accountSet());
        TClientDataSet ds;
        ds.RemoteServer = &link.conn;
        ds.ProviderName = QStringLiteral("QueryProvider");
        run({"1102 every ware x 20 stores",
             [&] {
                 int r = -1;
                 link.intf.Invoke(disp::QueryStockDistribution, op, e, QStringLiteral("AAAACGL('00000')"), e, Var(r));
                 ds.Close();
                 ds.Open();
                 return ds.RecordCount();
             },
             pivotSql(direct.handle()), "< 2000 ms, <= 2"},
            direct.handle());
        // The call answers what the lots hold.
        double fetched = 0;
        for (ds.First(); !ds.Eof(); ds.Next())
            fetched += ds.FieldByName(QStringLiteral("合计数量"))->AsFloat();
        const double lots = direct.scalar(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY")).toDouble();
        std::printf("check: 合计数量 over every ware %.0f, %.0f in the lots%s\n", fetched, lots, std::abs(fetched - lots) < 1e-6 ? "" : "   MISMATCH");
    }
    {
        testkit::TestServer server;
        const double built = bestMs(1, [&] { testkit::buildStockQueryBench(server.databaseFile(), 20000, 200, 1, 1000000); });
        std::printf("change table's account set built in %.0f ms\n", built);
        tarvo::Db direct;
        direct.open(server.databaseFile(), false);
        tsql::installFunctions(direct.handle());
        direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
        bench::ServerLink link(server.port());
        bench::logInAdmin(link, server.accountSet());
        TClientDataSet ds;
        ds.RemoteServer = &link.conn;
        ds.ProviderName = QStringLiteral("QueryProvider");
        run({"1122 a year, one store",
             [&] {
                 link.intf.Invoke(disp::QueryWareChangeList, op, e, 1, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"),
                                  QStringLiteral("00001"));
                 ds.Close();
                 ds.Open();
                 return ds.RecordCount();
             },
             kMovesSql, "<= 2"},
            direct.handle());

        // The window: from the confirmed search box to its first view.
        TDataModule1 dm;
        DataModule1 = &dm;
        if (!testkit::logInClient(dm, server))
            return 1;
        int shown = 0;
        run({"change table load and first view",
             [&] {
                 TfrmQueryWareSelAndBuyChangeList f;
                 f.StoreID = QStringLiteral("00001");
                 f.DateFrom = QStringLiteral("2024-01-01");
                 f.DateTo = QStringLiteral("2024-06-30");
                 f.InitGrid();
                 f.LoadData();
                 f.ShowLevel(false, QStringLiteral("00000"));
                 shown = f.MainGrid->RowCount();
                 return f.GridData->RowCount() - 2;
             },
             QString(), "< 5000 ms"},
            direct.handle());
        std::printf("(first view grid rows %d)\n", shown);
        DataModule1 = nullptr;
    }
    return 0;
}
