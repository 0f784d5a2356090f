// The sales statistics on 1,000,000 posted sale rows of a year (100,000 wares in 200 classes,
// testkit::buildSalesBench), each call and its fetch through the client's wire classes into a
// client dataset beside the same grouped SELECT stepped directly in SQLite in the same run:
// QueryBillStatistics kind S at the tree's top level and as the list of every ware, and
// QueryWareMonthStat kind M as the list of every ware. Aims: each within 2x of its SELECT; the
// top level < 3 s, the list < 4 s, the monthly list < 4 s. Each figure is the median of five
// runs, printed beside the machine's load average (the machine may be shared).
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

using bench::bestMs;
using bench::medianMs;

namespace {

// The sale lines the statistics count: posted, not reversed, of the sale types, in the year.
const QString kLines = QStringLiteral(
    "FROM AAAAABB L JOIN AAAAABG M ON M.BillID = L.BillID WHERE L.BillType IN (115, 116, 166, 152, 121, 120, 226, 227) "
    "AND L.Date >= '2025-01-01' AND L.Date < '2025-12-31~' AND M.Draft = 2 AND M.OldAbolish <> 'T' AND L.IsGift = 0");
const QString kSums = QStringLiteral("SUM(-L.Quantity) AS Q, SUM(-L.ReferQuantity) AS R, SUM(-L.DiscountSumTo) AS S, "
                                     "SUM(-L.TaxAtion) AS A, SUM(-L.TaxSumTo) AS T");
// The top level: each class with the sums of its wares' lines.
const QString kTop = QStringLiteral("WITH X AS MATERIALIZED (SELECT substr(L.WareID, 1, 5) AS K, %1 %2 GROUP BY substr(L.WareID, 1, 5)) "
                                    "SELECT C.SelfID, C.CodeName, C.LongName, X.Q, X.S, X.S / X.Q FROM AAAAAFT C LEFT JOIN X ON X.K = C.SelfID "
                                    "WHERE C.ParentID = '00000' AND C.SelfID <> '00000' ORDER BY C.SelfID")
                         .arg(kSums, kLines);
// The list's grouped SELECT: every ware's sums over the lines (the call also joins each ware's
// record and its class; this is the grouping alone, a stricter baseline).
const QString kList = QStringLiteral("SELECT L.WareID, %1, SUM(-L.DiscountSumTo) / SUM(-L.Quantity) %2 GROUP BY L.WareID COLLATE BINARY")
                          .arg(kSums, kLines);
QString monthList()
{
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("SUM(CASE WHEN M.Period = %1 THEN -L.Quantity ELSE 0 END), SUM(CASE WHEN M.Period = %1 THEN "
                                 "-L.DiscountSumTo ELSE 0 END)")
                      .arg(m);
    return QStringLiteral("SELECT L.WareID, SUM(-L.Quantity), SUM(-L.DiscountSumTo), %1 FROM AAAAABB L JOIN AAAAABG M ON "
                          "M.BillID = L.BillID WHERE L.BillType IN (115, 116, 166, 152, 121, 120, 226, 227) AND M.FiscalYear = 2025 "
                          "AND M.Draft = 2 AND M.OldAbolish <> 'T' AND L.IsGift = 0 GROUP BY L.WareID COLLATE BINARY")
        .arg(months.join(QStringLiteral(", ")));
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    const double built = bestMs(1, [&] { testkit::buildSalesBench(server.databaseFile(), 100000, 200, 1000000); });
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
    const QString op = QStringLiteral("00000"), e, root = QStringLiteral("00000");
    auto statistics = [&](int list) {
        int r = -1;
        intf.Invoke(disp::QueryBillStatistics, op, e, 1, QStringLiteral("S"), 115, 116, 166, 152, 121, 120, 226, 227, 0,
                    QStringLiteral("0000100001"), root, root, e, e, e, root, root, e, QStringLiteral("2025-01-01"),
                    QStringLiteral("2025-12-31"), 0, list, Var(r));
        ds.Close();
        ds.Open();
        return ds.RecordCount();
    };
    auto months = [&] {
        int r = -1;
        intf.Invoke(disp::QueryWareMonthStat, op, e, 1, QStringLiteral("M"), 1, 115, 116, 166, 152, 121, 120, 226, 227, 0, root, root, e, e,
                    e, 0, Var(r));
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
        {"1109 S top level", [&] { return statistics(0); }, kTop, "< 3000 ms, <= 2"},
        {"1109 S list of every ware", [&] { return statistics(1); }, kList, "< 4000 ms, <= 2"},
        {"30046 M list of every ware", months, monthList(), "< 4000 ms, <= 2"},
    };
    const int only = qEnvironmentVariableIsSet("MERX_BENCH_CASE") ? qEnvironmentVariableIntValue("MERX_BENCH_CASE") : -1;
    for (int n = 0; n < int(std::size(cases)); ++n) {
        if (only >= 0 && n != only)
            continue;
        const Case& k = cases[n];
        int rows = 0, directRows = 0;
        k.call();
        const QString load = loadAverage();
        std::vector<double> calls, directs;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(medianMs(1, [&] { rows = k.call(); }));
            directs.push_back(medianMs(1, [&] { directRows = bench::stepEveryCellOf(direct.handle(), k.sql, {}, &sink); }));
        }
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        const double callMs = calls[2], directMs = directs[2];
        std::printf("%-28s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim %s)   load %s\n", k.name, rows, callMs,
                    directRows, directMs, callMs / std::max(directMs, 1e-3), k.aim, qPrintable(load));
    }
    // The baseline answers what the call answers: the year's sales over every ware.
    const double served = direct.scalar(QStringLiteral("SELECT SUM(-L.DiscountSumTo) %1").arg(kLines)).toDouble();
    statistics(1);
    double fetched = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        fetched += ds.FieldByName(QStringLiteral("SumTo"))->AsFloat();
    std::printf("check: sales over every ware %.2f fetched, %.2f by the SELECT%s\n", fetched, served,
                std::abs(fetched - served) < 1e-3 ? "" : "   MISMATCH");
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return 0;
}
