// The opening stock list's server call (QueryOpeningStock, list mode) on 100,000 wares in 200
// classes with opening lots in 20 stores, the call and the fetch of every row through the client's
// wire classes, beside the same aggregate SELECT stepped directly in SQLite in the same run. Aim:
// < 500 ms and within 2x of the SELECT. Each figure is the median of five alternating runs,
// printed beside the machine's load average (the machine may be shared).
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "StockQueryFixture.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>

using bench::bestMs;
using bench::medianMs;

namespace {

// What the list shows per ware: one aggregate over each ware's opening lots, for every ware.
const QString kList = QStringLiteral(
    "SELECT T.SelfID, T.ParentID, T.NodeSum, T.CodeName, T.LongName, COALESCE(SUM(L.Quantity), 0) AS Q, "
    "COALESCE(SUM(L.ReferQuantity), 0) AS R, COALESCE(SUM(L.SumTo), 0) AS S, "
    "CASE WHEN COALESCE(SUM(L.Quantity), 0) <> 0 THEN SUM(L.SumTo) / SUM(L.Quantity) ELSE 0 END AS Price, "
    "T.Standard, T.WareType, T.ProducingArea, T.BarCode, T.UnitName0, T.CostingMode "
    "FROM AAAAAFT T LEFT JOIN AAAAAFB L ON L.WareID = T.SelfID AND L.StockType = 0 "
    "WHERE T.NodeSum = 0 AND T.Deleted = 0 AND T.SelfID <> '00000' GROUP BY T.SelfID ORDER BY T.SelfID");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    const double built = bestMs(1, [&] {
        testkit::buildStockQueryBench(server.databaseFile(), 100000, 200, 20, 1000000);
        // The current lots become the opening lots of a set whose books are not opened yet.
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        db.exec(QStringLiteral("INSERT INTO AAAAAFB (CompanyID, WareID, StockID, PositionID, WareOrder, Price, Quantity, ReferQuantity, "
                               "SumTo, StockType) SELECT CompanyID, WareID, StockID, PositionID, WareOrder, Price, Quantity, "
                               "ReferQuantity, SumTo, 0 FROM AAAAAEY WHERE StockType = 0"));
        db.exec(QStringLiteral("DELETE FROM AAAAAEY"));
        db.exec(QStringLiteral("DELETE FROM tv_stock_move"));
        db.exec(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    });
    std::printf("account set built in %.0f ms\n", built);

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    // The baseline reads the file as the server's query does: mapped.
    direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
    qint64 sink = 0;

    bench::ServerLink link(server.port());
    TSocketConnection& conn = link.conn;
    TAppServerIntf& intf = link.intf;
    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    intf.Invoke(disp::VerifyPassword, QStringLiteral("00000"), QString(), QString(), Var(code));
    TClientDataSet ds;
    ds.RemoteServer = &conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    const QString op = QStringLiteral("00000"), e;
    auto list = [&] {
        int r = -1;
        intf.Invoke(disp::QueryOpeningStock, op, e, 1, QStringLiteral("00000"), QStringLiteral("%"), e, 1, e, e, e, e, e, e, e, e, Var(r));
        ds.Close();
        ds.Open();
        return ds.RecordCount();
    };
    int rows = 0, directRows = 0;
    list();
    const QString load = bench::loadAverage();
    std::vector<double> calls, directs;
    for (int i = 0; i < 5; ++i) {
        calls.push_back(medianMs(1, [&] { rows = list(); }));
        directs.push_back(medianMs(1, [&] { directRows = bench::stepEveryCellOf(direct.handle(), kList, {}, &sink); }));
    }
    std::sort(calls.begin(), calls.end());
    std::sort(directs.begin(), directs.end());
    std::printf("%-30s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim < 500 ms, <= 2)   load %s\n",
                "56101 list, every store", rows, calls[2], directRows, directs[2], calls[2] / std::max(directs[2], 1e-3), qPrintable(load));
    // The baseline answers what the call answers: the same opening stock.
    const double stored = direct.scalar(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAFB")).toDouble();
    list();
    double fetched = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        fetched += ds.FieldByName(QStringLiteral("Quantity"))->AsFloat();
    std::printf("check: opening stock over every ware %.0f fetched, %.0f in the lots%s\n", fetched, stored,
                std::abs(fetched - stored) < 1e-6 ? "" : "   MISMATCH");
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return 0;
}
