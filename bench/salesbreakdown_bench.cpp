// The sales breakdowns on 1,000,000 posted sale rows of a year (100,000 wares in 200 classes,
// testkit::buildSalesBench), each call and its fetch through the client's wire classes into a
// client dataset beside the same SELECTs stepped directly in SQLite in the same run:
//   - one single-ware analysis: 39 calls of QuerySingleWareMonthSale (a ware, its class and every
//     ware; the year and its twelve periods); aim <= 1.5x, < 2 s;
//   - QuerySaleAllotAnalysis over the whole tree, fetched, and its top level picked out; aim
//     <= 2x, < 3 s.
// Each figure is the median of five runs, printed beside the machine's load average.
// MERX_BENCH_CASE=N runs case N only; with MERX_BENCH_ONCE=1 as well, one call of it for a profiler
// (2: its baseline once);
// MERX_BENCH_DB=file keeps the account set built there for the next run.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "SalesFixture.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>

using bench::medianMs;

namespace {

const QString kTypes = QStringLiteral("115, 116, 166, 152, 121, 120, 226, 227");

// One period's sums of a ware scope (a ware, a class's prefix or every ware).
QString monthSql(const QString& wareCondition, int month)
{
    return QStringLiteral("SELECT COALESCE(SUM(-L.Quantity), 0), COALESCE(SUM(-L.DiscountSumTo), 0), COALESCE(SUM(-L.CostSumTo), 0) "
                          "FROM AAAAABB L JOIN AAAAABG M ON M.BillID = L.BillID WHERE L.BillType IN (%1) AND M.FiscalYear = 2025%2 "
                          "AND M.Draft = 2 AND M.OldAbolish <> 'T' AND L.IsGift = 0 AND L.WareID <> ''%3")
        .arg(kTypes, month > 0 ? QStringLiteral(" AND M.Period = %1").arg(month) : QString(), wareCondition);
}

// The allot-out analysis's SELECTs: the week's and the month's sales, the year's, per ware; the
// tree's rows with their class sums are the server's own work on top.
QString allotSql()
{
    return QStringLiteral(
               "SELECT L.WareID, SUM(CASE WHEN L.Date >= '2025-07-06' AND L.Date <= '2025-07-12~' THEN -L.Quantity ELSE 0 END), "
               "SUM(CASE WHEN L.Date >= '2025-07-06' AND L.Date <= '2025-07-12~' THEN -L.DiscountSumTo ELSE 0 END), "
               "SUM(CASE WHEN L.Date >= '2025-07-01' THEN -L.Quantity ELSE 0 END), SUM(CASE WHEN L.Date >= '2025-07-01' THEN "
               "-L.DiscountSumTo ELSE 0 END), SUM(-L.Quantity), SUM(-L.DiscountSumTo) FROM AAAAABB L JOIN AAAAABG M ON "
               "M.BillID = L.BillID WHERE L.BillType IN (%1) AND M.FiscalYear = 2025 AND M.Draft = 2 AND M.OldAbolish <> 'T' "
               "AND L.IsGift = 0 GROUP BY L.WareID COLLATE BINARY")
        .arg(kTypes);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    // MERX_BENCH_DB=file: the account set is kept in that file once built and copied from it on
    // later runs (a profiler's run need not build it again).
    const QString kept = qEnvironmentVariable("MERX_BENCH_DB");
    const double built = bench::bestOf<std::milli>(1, [&] {
        if (!kept.isEmpty() && QFile::exists(kept)) {
            tarvo::Db from, to;
            from.open(kept, false);
            to.open(server.databaseFile(), false);
            tsql::installFunctions(from.handle());
            tsql::installFunctions(to.handle());
            sqlite3_backup* b = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
            if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE || sqlite3_backup_finish(b) != SQLITE_OK) {
                std::fprintf(stderr, "copying %s failed\n", qPrintable(kept));
                std::exit(1);
            }
            return;
        }
        testkit::buildSalesBench(server.databaseFile(), 100000, 200, 1000000);
        if (!kept.isEmpty()) {
            tarvo::Db db;
            db.open(server.databaseFile(), false);
            tsql::installFunctions(db.handle());
            db.run(QStringLiteral("VACUUM INTO ?"), {kept});
        }
    });
    std::printf("account set built in %.0f ms\n", built);

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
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
    const QString op = QStringLiteral("00000"), e, root = QStringLiteral("00000");
    // A ware of the first class, as the analysis is opened on one.
    const QString ware = direct.scalar(QStringLiteral("SELECT MIN(SelfID) FROM AAAAAFT WHERE NodeSum = 0 AND SelfID LIKE '00001%'")).toString();
    const QString klass = ware.left(5);

    double served = 0;
    auto analysis = [&] {
        int calls = 0;
        served = 0;
        for (const QString& id : {ware, klass, QStringLiteral("0")})
            for (int m = 0; m <= 12; ++m) {
                int r = -1;
                intf.Invoke(disp::QuerySingleWareMonthSale, op, e, 1, id, 2025, m, Var(r));
                ds.Close();
                ds.Open();
                served += ds.FieldByName(QStringLiteral("DiscountSumTo"))->AsFloat();
                ++calls;
            }
        return calls;
    };
    auto analysisSql = [&] {
        int rows = 0;
        const QString conds[] = {QStringLiteral(" AND L.WareID = '%1'").arg(ware),
                                 QStringLiteral(" AND L.WareID >= '%1' AND L.WareID < '%1~'").arg(klass), QString()};
        for (const QString& c : conds)
            for (int m = 0; m <= 12; ++m)
                rows += bench::stepEveryCellOf(direct.handle(), monthSql(c, m), {}, &sink);
        return rows;
    };
    int top = 0;
    auto allot = [&] {
        int r = -1;
        intf.Invoke(disp::QuerySaleAllotAnalysis, op, e, 1, e, 136, root, root, root, root, QStringLiteral("2025-07-06"),
                    QStringLiteral("2025-07-12"), QStringLiteral("2025-07-01"), QStringLiteral("2025-07-31"), Var(r));
        ds.Close();
        ds.Open();
        // The top level the form shows first.
        top = 0;
        TField* parent = ds.FieldByName(QStringLiteral("ParentID"));
        for (ds.First(); !ds.Eof(); ds.Next())
            top += parent->AsString() == root;
        return ds.RecordCount();
    };
    struct Case
    {
        const char* name;
        std::function<int()> call, baseline;
        const char* aim;
    };
    const Case cases[] = {
        {"single-ware analysis, 39 calls", analysis, analysisSql, "< 2000 ms, <= 1.5"},
        {"1148 whole tree", allot, [&] { return bench::stepEveryCellOf(direct.handle(), allotSql(), {}, &sink); }, "< 3000 ms, <= 2"},
    };
    const int only = qEnvironmentVariableIsSet("MERX_BENCH_CASE") ? qEnvironmentVariableIntValue("MERX_BENCH_CASE") : -1;
    // MERX_BENCH_ONCE=1: one call of the chosen case and nothing else, for a profiler
    // (valgrind --tool=callgrind --toggle-collect=... with MERX_BENCH_CASE set); 2: its baseline once.
    const int once = qEnvironmentVariableIntValue("MERX_BENCH_ONCE");
    if ((once == 1 || once == 2) && only >= 0 && only < int(std::size(cases))) {
        const int rows = once == 1 ? cases[only].call() : cases[only].baseline();
        std::printf("%s%s: %d rows, %d at the top (sink %lld)\n", cases[only].name, once == 2 ? ", baseline" : "", rows, top,
                    static_cast<long long>(sink));
        return 0;
    }
    for (int n = 0; n < int(std::size(cases)); ++n) {
        if (only >= 0 && n != only)
            continue;
        const Case& k = cases[n];
        int rows = 0, directRows = 0;
        k.call();
        const QString load = bench::loadAverage();
        std::vector<double> calls, directs;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(medianMs(1, [&] { rows = k.call(); }));
            directs.push_back(medianMs(1, [&] { directRows = k.baseline(); }));
        }
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        const double callMs = calls[2], directMs = directs[2];
        std::printf("%-32s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim %s)   load %s\n", k.name, rows, callMs,
                    directRows, directMs, callMs / std::max(directMs, 1e-3), k.aim, qPrintable(load));
    }
    // The baselines answer what the calls answer.
    analysis();
    double byHand = 0;
    for (const QString& c : {QStringLiteral(" AND L.WareID = '%1'").arg(ware), QStringLiteral(" AND L.WareID >= '%1' AND L.WareID < '%1~'").arg(klass),
                             QString()})
        for (int m = 0; m <= 12; ++m)
            byHand += direct.rows(monthSql(c, m)).value(0).value(1).toDouble();
    std::printf("check: analysis amounts %.2f served, %.2f by the SELECTs%s\n", served, byHand, std::abs(served - byHand) < 1e-3 ? "" : "   MISMATCH");
    const int tree = allot();
    std::printf("check: tree %d rows, %d at the top (200 classes expected)%s\n", tree, top, top == 200 ? "" : "   MISMATCH");
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return 0;
}
