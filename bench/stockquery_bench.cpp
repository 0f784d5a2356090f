// The stock status report's server calls on 100,000 wares in 200 classes, 20 stores and 1,000,000
// logged movements (testkit::buildStockQueryBench), each call and fetch through the client's wire
// classes beside the same aggregate SELECT stepped directly in SQLite in the same run: every ware
// over every store (1201 "ALL_LIST"), the tree's top level (1201 "00000") and every ware at the
// middle of the year (1309). Aims: the list within 2x and < 2 s, the top level < 500 ms, the list
// at a date within 2x and < 3 s.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "StockQueryFixture.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <functional>

using bench::bestMs;

namespace {

// The figures per ware the report shows, as one aggregate over the lots (and, at a date, less
// the movements after it), joined to every ware.
QString directList(const QString& figures)
{
    return QStringLiteral(
               "SELECT T.SelfID, T.ParentID, T.NodeSum, T.CodeName, T.LongName, COALESCE(F.Q, 0), COALESCE(F.R, 0), COALESCE(F.S, 0), "
               "COALESCE(F.Q, 0) * T.PrepPrice1, COALESCE(F.Q, 0) * T.PrepPrice2, COALESCE(F.Q, 0) * T.PrepPrice3, "
               "COALESCE(F.Q, 0) * T.PriceRetail, COALESCE(F.Q, 0) * T.IntoPrice, T.PrepPrice1, T.PrepPrice2, T.PrepPrice3, "
               "T.PriceRetail, T.IntoPrice, T.Standard, T.WareType, T.BarCode, T.UnitName0, T.CostingMode, T.WarningDown "
               "FROM AAAAAFT T LEFT JOIN (%1) F ON F.WareID = T.SelfID "
               "WHERE T.NodeSum = 0 AND T.Deleted = 0 AND T.SelfID <> '00000' ORDER BY T.SelfID")
        .arg(figures);
}

const QString kNow = QStringLiteral("SELECT WareID, SUM(Quantity) AS Q, SUM(ReferQuantity) AS R, SUM(SumTo) AS S FROM AAAAAEY "
                                    "WHERE StockType = 0 GROUP BY WareID");
const QString kAtDate = QStringLiteral(
    "SELECT WareID, SUM(Quantity) AS Q, SUM(ReferQuantity) AS R, SUM(SumTo) AS S FROM (SELECT WareID, Quantity, ReferQuantity, "
    "SumTo FROM AAAAAEY WHERE StockType = 0 UNION ALL SELECT WareID, -Quantity, -ReferQuantity, -SumTo FROM tv_stock_move "
    "WHERE StockType = 0 AND substr(Date, 1, 10) > '2024-06-30') GROUP BY WareID");
const QString kTop = QStringLiteral(
    "SELECT T.SelfID, T.LongName, COALESCE(F.Q, 0), COALESCE(F.S, 0) FROM AAAAAFT T LEFT JOIN (SELECT substr(WareID, 1, 5) AS C, "
    "SUM(Quantity) AS Q, SUM(SumTo) AS S FROM AAAAAEY WHERE StockType = 0 GROUP BY substr(WareID, 1, 5)) F ON F.C = T.SelfID "
    "WHERE T.ParentID = '00000' AND T.SelfID <> '00000' ORDER BY T.SelfID");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    testkit::buildStockQueryBench(server.databaseFile(), 100000, 200, 20, 1000000);

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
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
    auto status = [&](const QString& node, const QString& date) {
        int r = -1;
        if (date.isEmpty())
            intf.Invoke(disp::QueryStockStatus, op, e, 1, node, QStringLiteral("%"), e, e, 1, e, e, e, e, e, e, e, e, Var(r));
        else
            intf.Invoke(disp::QueryStockStatusAtDate, op, e, 1, node, QStringLiteral("%"), e, date, e, e, e, e, e, e, e, e, Var(r));
        ds.Close();
        ds.Open();
        return ds.RecordCount();
    };
    struct Case
    {
        const char* name;
        std::function<int()> call;
        QString sql;
        const char* aim;
    };
    const Case cases[] = {
        {"1201 ALL_LIST every store", [&] { return status(QStringLiteral("ALL_LIST"), e); }, directList(kNow), "< 2000 ms, <= 2"},
        {"1201 tree top level", [&] { return status(QStringLiteral("00000"), e); }, kTop, "< 500 ms"},
        {"1309 ALL_LIST at 2024-06-30", [&] { return status(QStringLiteral("ALL_LIST"), QStringLiteral("2024-06-30")); },
         directList(kAtDate), "< 3000 ms, <= 2"},
    };
    for (const Case& k : cases) {
        int rows = 0, directRows = 0;
        k.call();
        const double callMs = bestMs(3, [&] { rows = k.call(); });
        const double directMs = bestMs(3, [&] { directRows = bench::stepEveryCellOf(direct.handle(), k.sql, {}, &sink); });
        std::printf("%-30s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim %s)\n", k.name, rows, callMs,
                    directRows, directMs, callMs / std::max(directMs, 1e-3), k.aim);
    }
    // The baseline answers what the call answers: the same wares with the same stock.
    const double served = direct.scalar(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY")).toDouble();
    status(QStringLiteral("ALL_LIST"), e);
    double fetched = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        fetched += ds.FieldByName(QStringLiteral("Quantity"))->AsFloat();
    std::printf("check: stock over every ware %.0f fetched, %.0f in the lots%s\n", fetched, served,
                std::abs(fetched - served) < 1e-6 ? "" : "   MISMATCH");
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return 0;
}
