// The sales journal and the bill statistics of one type on 1,000,000 posted sale rows over two
// years (100,000 wares in 200 classes, testkit::buildSalesBench), each call and its fetch through
// the client's wire classes into a client dataset beside its own SELECT stepped directly in
// SQLite in the same run:
//   - QueryTradeJournal for one month (about 40,000 rows): the first screen (the first packet in
//     the dataset) < 200 ms, the whole journal <= 2x its SELECT;
//   - QueryBillStatistics kind A for type 115 over a year at the root: <= 1.5x its grouped
//     SELECT, < 2 s.
// Each figure is the median of five runs, printed beside the machine's load average.
#include "BenchTiming.h"
#include "BillKindStatistics.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "QueryTree.h"
#include "SalesFixture.h"
#include "SalesJournals.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using bench::medianMs;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    const double built = bench::bestOf<std::milli>(1, [&] { testkit::buildSalesBench(server.databaseFile(), 100000, 200, 1000000, 1, 730); });
    std::printf("account set built in %.0f ms\n", built);

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    tarvo::engine::installRounding(direct);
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
    const QString from = QStringLiteral("2025-03-01"), to = QStringLiteral("2025-03-31");

    // The journal's way: the first screen's packet at Open, then the rest.
    double firstMs = 0;
    auto journal = [&] {
        const auto start = Clock::now();
        int r = -9;
        intf.Invoke(disp::QueryTradeJournal, op, e, 1, QStringLiteral("S"), from, to, e, e, e, e, 0, -1, QStringLiteral("All"), root, Var(r));
        ds.Close();
        ds.PacketRecords = 64;
        ds.Open();
        firstMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ds.FetchAll();
        return ds.RecordCount();
    };
    tarvo::engine::TradeJournalQuery jq;
    jq.from = from;
    jq.to = to;
    const tarvo::engine::SqlText journalSql = tarvo::engine::tradeJournalSql(jq);
    QStringList journalBinds;
    for (const QVariant& b : journalSql.binds)
        journalBinds << b.toString();

    auto statistics = [&] {
        int r = -1;
        intf.Invoke(disp::QueryBillStatistics, op, e, 1, QStringLiteral("A"), 115, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("0000100001"), root, e,
                    e, e, e, e, root, e, QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), -1, 0, Var(r));
        ds.Close();
        ds.PacketRecords = -1;
        ds.Open();
        return ds.RecordCount();
    };
    // The grouped SELECT the statistics stand on: the year's 115 rows summed per ware.
    const QString statisticsSql = QStringLiteral(
        "SELECT L.WareID, SUM(ABS(L.Quantity)), SUM(ABS(L.ReferQuantity)), SUM(ABS(L.DiscountSumTo)), SUM(ABS(L.TaxAtion)), "
        "SUM(ABS(L.TaxSumTo)) FROM AAAAABB L JOIN AAAAABG M ON M.BillID = L.BillID WHERE L.BillType = 115 AND L.WareID <> '' "
        "AND M.OldAbolish <> 'T' AND M.Draft = 2 AND L.Date >= '2025-01-01' AND L.Date < '2025-12-31~' GROUP BY L.WareID COLLATE BINARY");

    struct Case
    {
        const char* name;
        std::function<int()> call, baseline;
        const char* aim;
    };
    const Case cases[] = {
        {"sales journal, one month", journal, [&] { return bench::stepEveryCell(direct.handle(), journalSql.text, journalBinds, &sink); },
         "first screen < 200 ms, <= 2"},
        {"1109 A 115, a year at the root", statistics, [&] { return bench::stepEveryCellOf(direct.handle(), statisticsSql, {}, &sink); },
         "< 2000 ms, <= 1.5"},
    };
    const int only = qEnvironmentVariableIsSet("MERX_BENCH_CASE") ? qEnvironmentVariableIntValue("MERX_BENCH_CASE") : -1;
    for (int n = 0; n < int(std::size(cases)); ++n) {
        if (only >= 0 && n != only)
            continue;
        const Case& k = cases[n];
        int rows = 0, directRows = 0;
        k.call();
        const QString load = bench::loadAverage();
        std::vector<double> calls, directs, firsts;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(medianMs(1, [&] { rows = k.call(); }));
            firsts.push_back(firstMs);
            directs.push_back(medianMs(1, [&] { directRows = k.baseline(); }));
        }
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        std::sort(firsts.begin(), firsts.end());
        const double callMs = calls[2], directMs = directs[2];
        std::printf("%-32s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f", k.name, rows, callMs, directRows, directMs,
                    callMs / std::max(directMs, 1e-3));
        if (n == 0)
            std::printf("   first screen %.1f ms", firsts[2]);
        std::printf(" (aim %s)   load %s\n", k.aim, qPrintable(load));
    }
    // The baselines answer what the calls answer: the journal's rows, and the statistics' classes
    // hold every ware the grouped SELECT found.
    const int rows = journal();
    const int raw = bench::stepEveryCell(direct.handle(), journalSql.text, journalBinds, &sink);
    std::printf("check: journal %d rows served, %d by its SELECT%s\n", rows, raw, rows == raw && rows > 0 ? "" : "   MISMATCH");
    const int classes = statistics();
    double served = 0;
    TField* q = ds.FieldByName(QStringLiteral("QuantityIn"));
    for (ds.First(); !ds.Eof(); ds.Next())
        served += q->AsFloat();
    const double byHand = direct.scalar(QStringLiteral("SELECT SUM(q) FROM (%1) X").arg(QString(statisticsSql).replace(
                                            QStringLiteral("SELECT L.WareID, SUM(ABS(L.Quantity))"), QStringLiteral("SELECT L.WareID, SUM(ABS(L.Quantity)) AS q"))))
                              .toDouble();
    std::printf("check: statistics %d classes, quantity %.0f served, %.0f by the SELECT%s\n", classes, served, byHand,
                classes == 200 && std::abs(served - byHand) < 0.5 ? "" : "   MISMATCH");
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return 0;
}
