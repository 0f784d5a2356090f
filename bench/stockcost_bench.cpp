// The cost look-up a production form makes on a material quantity edit: GetWareStock (1083) for
// an issue of 3 units of a FIFO ware with 200,000 lots in the store, through the client's wire
// classes, beside the lot SELECT the costing steps, run directly in SQLite in the same run. Aim:
// p99 < 30 ms and within 3x the SELECT. Then the same for a moving-average ware whose 200,000 lots
// form one pool.
#include "BenchTiming.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLots = 200000;
// Rounds: 30 (a look-up takes over a second on 200,000 lots), or MERX_ROUNDS.
int kRounds = 30;

std::pair<double, double> stats(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))]};
}

int measure(testkit::TestServer& server, bench::ServerLink& link, sqlite3* db, const char* ware, int mode, double expectCost)
{
    const QString op = QStringLiteral("00000");
    std::vector<double> call, select;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        const QVariantList a = link.conn.Call(disp::GetWareStock, QString(),
                                              {op, op, QLatin1String(ware), QStringLiteral("K1"), QString(), -3.0, 0, QString(),
                                               QString(), QString(), QString(), QString(), mode, 0.0, 0});
        call.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (a.value(14).toInt() != 0 || std::abs(a.value(13).toDouble() - expectCost) > 1e-6) {
            std::fprintf(stderr, "%s: answered %d, cost %f (expected %f)\n", ware, a.value(14).toInt(), a.value(13).toDouble(), expectCost);
            return 1;
        }
        qint64 sink = 0;
        int rows = 0;
        select.push_back(bench::medianMs(1, [&] {
            rows = bench::stepEveryCell(db,
                                        QStringLiteral("SELECT IndexID, PositionID, BlockNumber, ProduceDate, OverdueDate, GermNumber, "
                                                       "InspectNO, WareOrder, Quantity, ReferQuantity, SumTo FROM AAAAAEY WHERE "
                                                       "CompanyID = ? AND WareID = ? AND StockID = ? AND StockType = 0 ORDER BY "
                                                       "BuyInputDate, WareOrder, IndexID"),
                                        {op, QLatin1String(ware), QStringLiteral("K1")}, &sink);
        }));
        if (rows != kLots) {
            std::fprintf(stderr, "the baseline read %d lots\n", rows);
            return 1;
        }
    }
    const auto [c50, c99] = stats(call);
    const auto [s50, s99] = stats(select);
    std::printf("%s (%s), %d lots, %d rounds\n", ware, mode == 1 ? "FIFO" : "moving average", kLots, kRounds);
    std::printf("  GetWareStock    p50 %7.2f ms   p99 %7.2f ms   (aim p99 < 30 ms)\n", c50, c99);
    std::printf("  lot SELECT      p50 %7.2f ms   p99 %7.2f ms\n", s50, s99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 3x)\n", c50 / s50, c99 / s99);
    (void)server;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const int r = qEnvironmentVariableIntValue("MERX_ROUNDS"); r > 0)
        kRounds = r;
    testkit::TestServer server;
    server.serveWithoutLogin();
    // Lot n of 1 unit at n % 7 + 1: the first three cost 2 + 3 + 4 = 9; the pool averages 4.
    server.sql(QStringLiteral(
        "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('WF', '00000', 'fifo', 1), ('WA', '00000', 'average', 0);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, WareOrder, BuyInputDate, Price, Quantity, SumTo) "
        "SELECT '00000', 'WF', 'K1', i, '2024-01-01', i % 7 + 1, 1, i % 7 + 1 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, WareOrder, BuyInputDate, Price, Quantity, SumTo) "
        "SELECT '00000', 'WA', 'K1', i, '2024-01-01', 4, 1, 4 FROM n;")
                   .arg(kLots));
    bench::ServerLink link(server.port());
    link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
    sqlite3* db = nullptr;
    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &db) != SQLITE_OK)
        return 1;
    tsql::installFunctions(db);
    int rc = measure(server, link, db, "WF", 1, 3.0);
    if (rc == 0)
        rc = measure(server, link, db, "WA", 0, 4.0);
    sqlite3_close(db);
    return rc;
}
