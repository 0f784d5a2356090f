// Settling a 50-row consignment end to end: BeginSaveGroup, SaveBillMaster, 50 SaveBillDetail,
// PostSavedBill and EndSaveGroup over loopback through the client's wire classes, each row one unit
// of what a client holds on consignment (settled at the holding's average, a sale at its amount);
// beside the raw SQLite writes the post needs in the same run (the master, the 50 posted rows,
// the holding's change and its log row per row, the cost and consignment lines with their
// balances, the receivable and income lines and the client's balance, one transaction, C API).
// Google Benchmark times both; then p50 and p99 of each and their ratio (aim: p99 <= 20 ms and at
// most 10x raw, as the sale). The baseline is checked to have done its writes.
#include "BillStore.h"
#include "Dispatch.h"
#include "RatioReporter.h"
#include "SaleArgs.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 50;
constexpr int kRounds = 200;
const char* const kCompany = "00000";

testkit::TestServer* g_server = nullptr;
std::unique_ptr<bench::ServerLink> g_link;
std::vector<double> g_viaServer, g_raw;
int g_rawMoves = 0;

double since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

std::pair<double, double> stats(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))]};
}

QVariantList master(int type)
{
    QVariantList m = testkit::saleMaster(QString::fromLatin1(kCompany));
    m[6] = type;
    return m;
}

QVariantList post(const QVariantList& m, qint64 id, int type)
{
    return {m[0], m[1], QStringLiteral("MV"), id, type, 0, 0, 0, QString(), QString(), QString(), QString()};
}

// One consignment settled through the server: 50 rows of one unit at 10.
void settleViaServer(benchmark::State& state)
{
    for (auto _ : state) {
        const QVariantList m = master(152);
        const auto t0 = Clock::now();
        TSocketConnection& conn = g_link->conn;
        if (conn.Call(disp::BeginSaveGroup, QString(), {m[0], m[1], -9}).last().toInt() < 0) {
            state.SkipWithError("the save group did not begin");
            return;
        }
        const qint64 id = conn.Call(disp::SaveBillMaster, QString(), m).last().toLongLong();
        for (int n = 0; n < kRows; ++n)
            conn.Call(disp::SaveBillDetail, QString(), testkit::saleRow(id, QString::fromLatin1(kCompany)));
        const QVariantList answer = conn.Call(disp::PostSavedBill, QString(), post(m, id, 152));
        const int kept = conn.Call(disp::EndSaveGroup, QString(), {m[0], m[1], 1, -9}).last().toInt();
        const double ms = since(t0);
        if (answer.value(7).toInt() != 0 || kept < 0) {
            state.SkipWithError("the settlement was not posted");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        g_viaServer.push_back(ms);
    }
    state.SetItemsProcessed(state.iterations());
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        return nullptr;
    }
    return st;
}

// The same settlement's writes straight through the C API, one transaction a round.
void settleRaw(benchmark::State& state)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(g_server->databaseFile().toUtf8().constData(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open the account set");
        return;
    }
    sqlite3_busy_timeout(db, 5000);
    // Opened as the server opens its own, so both commit alike: no sync of its own per commit and
    // no checkpoint inside the commit (the server folds its log into the file on a thread of its own).
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; PRAGMA temp_store=MEMORY",
                 nullptr, nullptr, nullptr);
    tsql::installFunctions(db); // the tables' collation
    const qint64 holding = g_server->scalar(QStringLiteral("SELECT HoldingID FROM tv_partner_stock WHERE Code = '9999900002' AND "
                                                           "ClientID = 'C1' AND WareID = 'W1'"))
                               .toLongLong();
    sqlite3_stmt* insMaster = prepare(db, "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) "
                                          "VALUES (?, 152, 2, '2024-03-01', 'C1', 'K1', '00000')");
    sqlite3_stmt* insRow = prepare(db, "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, Quantity, SumTo, "
                                       "TaxSumTo, CostSumTo, Orientation) VALUES (?, ?, 152, 'W1', 'K1', -1, -10, -10, -6, 1001)");
    sqlite3_stmt* held = prepare(db, "UPDATE tv_partner_stock SET Quantity = Quantity - 1, SumTo = SumTo - 6 WHERE HoldingID = ?");
    sqlite3_stmt* log = prepare(db, "INSERT INTO tv_partner_move (HoldingID, BillID, BillDetailID, BillType, Date, Quantity, SumTo) "
                                    "VALUES (?, ?, ?, 152, '2024-03-01', -1, -6)");
    sqlite3_stmt* line = prepare(db, "INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, AccountID, ClientID, SumTo, Orientation) "
                                     "VALUES (?, ?, 152, ?, ?, ?, 0)");
    sqlite3_stmt* bal = prepare(db, "INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo) VALUES ('00000', ?, ?) ON CONFLICT "
                                    "(CompanyID, AccountID) DO UPDATE SET SumTo = SumTo + excluded.SumTo");
    sqlite3_stmt* client = prepare(db, "UPDATE AAAAABW SET ReceiveSumTo = ReceiveSumTo + ? WHERE ClientID = 'C1' AND CompanyID = '00000'");
    const std::vector<sqlite3_stmt*> all{insMaster, insRow, held, log, line, bal, client};
    if (std::find(all.begin(), all.end(), nullptr) != all.end() || holding == 0) {
        state.SkipWithError("the baseline could not prepare its writes");
        sqlite3_close(db);
        return;
    }
    bool failed = false;
    auto step = [&](sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            failed = true;
        sqlite3_reset(st);
    };
    auto exec = [&](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            failed = true;
    };
    auto addLine = [&](sqlite3_int64& nextRow, sqlite3_int64 id, const char* account, const char* partner, double v) {
        sqlite3_bind_int64(line, 1, ++nextRow);
        sqlite3_bind_int64(line, 2, id);
        sqlite3_bind_text(line, 3, account, -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 4, partner, -1, SQLITE_STATIC);
        sqlite3_bind_double(line, 5, v);
        step(line);
        sqlite3_bind_text(bal, 1, account, -1, SQLITE_STATIC);
        sqlite3_bind_double(bal, 2, v);
        step(bal);
    };
    sqlite3_int64 nextBill = 300000000, nextRow = 300000000;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        exec("BEGIN IMMEDIATE");
        const sqlite3_int64 id = ++nextBill;
        sqlite3_bind_int64(insMaster, 1, id);
        step(insMaster);
        for (int n = 0; n < kRows; ++n) {
            const sqlite3_int64 d = ++nextRow;
            sqlite3_bind_int64(insRow, 1, d);
            sqlite3_bind_int64(insRow, 2, id);
            step(insRow);
            sqlite3_bind_int64(held, 1, holding);
            step(held);
            g_rawMoves += sqlite3_changes(db);
            sqlite3_bind_int64(log, 1, holding);
            sqlite3_bind_int64(log, 2, id);
            sqlite3_bind_int64(log, 3, d);
            step(log);
            addLine(nextRow, id, "0000400001", "", 6);
            addLine(nextRow, id, "0000100008", "C1", -6);
        }
        addLine(nextRow, id, "0000100005", "C1", 10 * kRows);
        addLine(nextRow, id, "0000300001", "", 10 * kRows);
        sqlite3_bind_double(client, 1, 10 * kRows);
        step(client);
        exec("COMMIT");
        const double ms = since(t0);
        if (failed) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        g_raw.push_back(ms);
    }
    state.SetItemsProcessed(state.iterations());
    for (sqlite3_stmt* st : all)
        sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

BENCHMARK(settleViaServer)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(settleRaw)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    server.sql(testkit::saleFixtureSql(QString::fromLatin1(kCompany)));
    server.sql(QStringLiteral("INSERT INTO AAAAABW (ClientID, CompanyID) VALUES ('C1', '00000')"));
    g_server = &server;
    g_link = std::make_unique<bench::ServerLink>(server.port());
    g_link->conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});

    // Enough consigned to C1 for every round: one consignment out of 30,000 units at cost 6.
    const QVariantList out = master(151);
    const qint64 sent = g_link->conn.Call(disp::SaveBillMaster, QString(), out).last().toLongLong();
    QVariantList row = testkit::saleRow(sent, QString::fromLatin1(kCompany));
    testkit::setColumn(row, tarvo::engine::rowPositions(), "Quantity", 30000.0);
    g_link->conn.Call(disp::SaveBillDetail, QString(), row);
    if (const int r = g_link->conn.Call(disp::PostSavedBill, QString(), post(out, sent, 151)).value(7).toInt(); r != 0) {
        std::fprintf(stderr, "the consignment out was refused: %d\n", r);
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"settleViaServer/iterations:200/manual_time", "settleRaw/iterations:200/manual_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_link.reset();

    if (g_viaServer.empty() || g_raw.empty()) {
        std::fprintf(stderr, "a benchmark did not run\n");
        return 1;
    }
    // The baseline did its work: one holding change per row of every round.
    if (g_rawMoves != int(g_raw.size()) * kRows) {
        std::fprintf(stderr, "the raw writes changed the holding %d times of %d\n", g_rawMoves, int(g_raw.size()) * kRows);
        return 1;
    }
    const auto [s50, s99] = stats(g_viaServer);
    const auto [r50, r99] = stats(g_raw);
    std::printf("50-row consignment settlement saved and posted in a save group, %d rounds\n", int(g_viaServer.size()));
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 <= 20 ms)\n", s50, s99);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r50, r99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 10x)\n", s50 / r50, s99 / r99);
    return 0;
}
