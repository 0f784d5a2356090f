// The stock status report's server calls on 100,000 wares in 200 classes, 20 stores and 1,000,000
// logged movements (testkit::buildStockQueryBench), each call and fetch through the client's wire
// classes beside the same aggregate SELECT stepped directly in SQLite in the same run: every ware
// over every store (1201 "ALL_LIST"), the tree's top level (1201 "00000") and every ware at the
// middle of the year (1309). Aims: the list within 2x and < 2 s, the top level < 500 ms, the list
// at a date within 2x and < 3 s. Each figure is the median of five runs, printed beside the
// machine's load average (the machine may be shared).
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
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <functional>

using bench::bestMs;
using bench::medianMs;

namespace {

// The figures per ware the report shows: one aggregate over each ware's lots (and, at a date,
// less its movements after it, read by the ware's index), for every ware.
const QString kFigures = QStringLiteral(
    "SELECT T.SelfID, T.ParentID, T.NodeSum, T.CodeName, T.LongName, COALESCE(SUM(L.Quantity), 0) AS Q, "
    "COALESCE(SUM(L.ReferQuantity), 0) AS R, COALESCE(SUM(L.SumTo), 0) AS S, T.PrepPrice1, T.PrepPrice2, T.PrepPrice3, "
    "T.PriceRetail, T.IntoPrice, T.Standard, T.WareType, T.BarCode, T.UnitName0, T.CostingMode, T.WarningDown "
    "FROM AAAAAFT T LEFT JOIN AAAAAEY L ON L.WareID = T.SelfID AND L.StockType = 0 "
    "WHERE T.NodeSum = 0 AND T.Deleted = 0 AND T.SelfID <> '00000' GROUP BY T.SelfID ORDER BY T.SelfID");
const QString kNow = QStringLiteral(
    "SELECT SelfID, ParentID, NodeSum, CodeName, LongName, Q, R, S, Q * PrepPrice1, Q * PrepPrice2, Q * PrepPrice3, "
    "Q * PriceRetail, Q * IntoPrice, PrepPrice1, PrepPrice2, PrepPrice3, PriceRetail, IntoPrice, Standard, WareType, BarCode, "
    "UnitName0, CostingMode, WarningDown FROM (%1)").arg(kFigures);
const QString kAtDate = QStringLiteral(
    "SELECT SelfID, ParentID, NodeSum, CodeName, LongName, Q - MQ, R - MR, S - MS, (Q - MQ) * PrepPrice1, (Q - MQ) * PrepPrice2, "
    "(Q - MQ) * PrepPrice3, (Q - MQ) * PriceRetail, (Q - MQ) * IntoPrice, PrepPrice1, PrepPrice2, PrepPrice3, PriceRetail, "
    "IntoPrice, Standard, WareType, BarCode, UnitName0, CostingMode, WarningDown FROM (SELECT F.*, "
    "(SELECT COALESCE(SUM(M.Quantity), 0) FROM tv_stock_move M WHERE M.WareID = F.SelfID AND M.StockType = 0 "
    "AND substr(M.Date, 1, 10) > '2024-06-30') AS MQ, "
    "(SELECT COALESCE(SUM(M.ReferQuantity), 0) FROM tv_stock_move M WHERE M.WareID = F.SelfID AND M.StockType = 0 "
    "AND substr(M.Date, 1, 10) > '2024-06-30') AS MR, "
    "(SELECT COALESCE(SUM(M.SumTo), 0) FROM tv_stock_move M WHERE M.WareID = F.SelfID AND M.StockType = 0 "
    "AND substr(M.Date, 1, 10) > '2024-06-30') AS MS FROM (%1) F)").arg(kFigures);
// The top level: the classes with the sums of the lots of their wares.
const QString kTop = QStringLiteral(
    "SELECT T.SelfID, T.LongName, (SELECT COALESCE(SUM(L.Quantity), 0) FROM AAAAAEY L WHERE L.WareID > T.SelfID "
    "AND L.WareID < T.SelfID || '~' AND L.StockType = 0), (SELECT COALESCE(SUM(L.SumTo), 0) FROM AAAAAEY L "
    "WHERE L.WareID > T.SelfID AND L.WareID < T.SelfID || '~' AND L.StockType = 0) "
    "FROM AAAAAFT T WHERE T.ParentID = '00000' AND T.SelfID <> '00000' ORDER BY T.SelfID");

// The load averages of the last 1, 5 and 15 minutes.
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    const double built = bestMs(1, [&] { testkit::buildStockQueryBench(server.databaseFile(), 100000, 200, 20, 1000000); });
    std::printf("account set built in %.0f ms\n", built);
    if (qEnvironmentVariableIsSet("MERX_BENCH_KEEP"))   // a copy of the account set, to study its plans
        QFile::copy(server.databaseFile(), qEnvironmentVariable("MERX_BENCH_KEEP"));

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
        {"1201 ALL_LIST every store", [&] { return status(QStringLiteral("ALL_LIST"), e); }, kNow, "< 2000 ms, <= 2"},
        {"1201 tree top level", [&] { return status(QStringLiteral("00000"), e); }, kTop, "< 500 ms"},
        {"1309 ALL_LIST at 2024-06-30", [&] { return status(QStringLiteral("ALL_LIST"), QStringLiteral("2024-06-30")); },
         kAtDate, "< 3000 ms, <= 2"},
    };
    // For profiling one side: MERX_BENCH_CASE=n runs the n-th case only, MERX_BENCH_SIDE=call or
    // direct only that side.
    const int only = qEnvironmentVariableIsSet("MERX_BENCH_CASE") ? qEnvironmentVariableIntValue("MERX_BENCH_CASE") : -1;
    const QString side = qEnvironmentVariable("MERX_BENCH_SIDE");
    for (int n = 0; n < int(std::size(cases)); ++n) {
        if (only >= 0 && n != only)
            continue;
        const Case& k = cases[n];
        int rows = 0, directRows = 0;
        k.call();
        const QString load = bench::loadAverage();
        // Call and baseline alternate, so a change of load touches both alike.
        std::vector<double> calls, directs;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(side == QLatin1String("direct") ? 0.0 : medianMs(1, [&] { rows = k.call(); }));
            directs.push_back(side == QLatin1String("call") ? 0.0
                                                              : medianMs(1, [&] { directRows = bench::stepEveryCellOf(direct.handle(), k.sql, {}, &sink); }));
        }
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        const double callMs = calls[2], directMs = directs[2];
        std::printf("%-30s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim %s)   load %s\n", k.name, rows, callMs,
                    directRows, directMs, callMs / std::max(directMs, 1e-3), k.aim, qPrintable(load));
    }
    // The costs masked: the same list by a clerk without the cost right (529) beside the
    // administrator's, alternating in the same run. The registry sends SumTo, CostPrice, IntoPrice
    // and the value at the purchase price as NULL for him.
    {
        QString limit(600 * 7, QLatin1Char('0'));
        limit[421 * 7] = QLatin1Char('1');
        // MERX_BENCH_CLERK_COSTS: the clerk may see costs, so only what masking adds differs.
        if (qEnvironmentVariableIsSet("MERX_BENCH_CLERK_COSTS"))
            limit[529 * 7] = QLatin1Char('1');
        server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1');"
                                  "INSERT OR REPLACE INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00001', '00000', '店员', '00001')")
                       .arg(limit));
        int set = -1;
        intf.Invoke(disp::UserRightOperation, op, op, 2, QStringLiteral("00001"), e, QStringLiteral("pw"), Var(set));
        bench::ServerLink clerkLink(server.port());
        int logged = -1;
        clerkLink.intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(logged), QString());
        clerkLink.intf.Invoke(disp::VerifyPassword, QStringLiteral("00001"), QStringLiteral("pw"), QString(), Var(logged));
        TClientDataSet clerkDs;
        clerkDs.RemoteServer = &clerkLink.conn;
        clerkDs.ProviderName = QStringLiteral("QueryProvider");
        auto clerkStatus = [&] {
            int r = -1;
            clerkLink.intf.Invoke(disp::QueryStockStatus, QStringLiteral("00001"), e, 1, QStringLiteral("ALL_LIST"), QStringLiteral("%"), e, e, 1,
                                  e, e, e, e, e, e, e, e, Var(r));
            clerkDs.Close();
            clerkDs.Open();
            return clerkDs.RecordCount();
        };
        if (set != 0 || logged != 0)
            std::printf("clerk set-up failed (%d, %d)\n", set, logged);
        clerkStatus();
        const QString load = bench::loadAverage();
        std::vector<double> masked, plain;
        int maskedRows = 0, plainRows = 0;
        for (int i = 0; i < 7; ++i) {
            plain.push_back(medianMs(1, [&] { plainRows = status(QStringLiteral("ALL_LIST"), e); }));
            masked.push_back(medianMs(1, [&] { maskedRows = clerkStatus(); }));
        }
        std::sort(masked.begin(), masked.end());
        std::sort(plain.begin(), plain.end());
        double clerkValue = 0, clerkQuantity = 0;
        for (clerkDs.First(); !clerkDs.Eof(); clerkDs.Next()) {
            clerkValue += std::abs(clerkDs.FieldByName(QStringLiteral("SumTo"))->AsFloat());
            clerkQuantity += clerkDs.FieldByName(QStringLiteral("Quantity"))->AsFloat();
        }
        std::printf("%-30s %7d rows %9.2f ms   administrator %7d rows %9.2f ms   ratio %.3f (aim <= 1.05)   load %s\n",
                    "1201 ALL_LIST costs masked", maskedRows, masked[3], plainRows, plain[3], masked[3] / std::max(plain[3], 1e-3),
                    qPrintable(load));
        std::printf("check: the clerk's stock values sum to %.0f (0: masked), his quantities %.0f\n", clerkValue, clerkQuantity);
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
