// Posting a 50-row sale end to end: SaveBillMaster, 50 SaveBillDetail calls and PostSavedBill over
// loopback through the client's wire classes, in one save group as the bill forms send them (and,
// beside it, as 52 calls each its own transaction); beside the raw SQLite writes the post needs (the
// master, the 50 posted rows, their lot updates and movements, the ledger lines and balances, in
// one transaction through the C API) in the same run. Prints p50 and p99 of each and the ratio
// (aim: p99 <= 20 ms, at most 10x raw).
#include "BillStore.h"
#include "SaleArgs.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 50;
constexpr int kRounds = 200;



double since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

std::pair<double, double> stats(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))]};
}

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
        sqlite3_free(err);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    server.sql(testkit::saleFixtureSql());

    bench::ServerLink link(server.port());
    link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
    const QVariantList master = testkit::saleMaster();
    std::vector<double> viaServer, postOnly, separate;
    for (int round = 0; round < 2 * kRounds; ++round) {
        // Rounds alternate: one transaction (the save group), then each call its own.
        const bool grouped = round % 2 == 0;
        const auto t0 = Clock::now();
        if (grouped && link.conn.Call(disp::BeginSaveGroup, QString(), {master[0], master[1], -9}).last().toInt() < 0) {
            std::fprintf(stderr, "round %d: the save group did not begin\n", round);
            return 1;
        }
        const qint64 id = link.conn.Call(disp::SaveBillMaster, QString(), master).last().toLongLong();
        for (int n = 0; n < kRows; ++n)
            link.conn.Call(disp::SaveBillDetail, QString(), testkit::saleRow(id));
        const auto tp = Clock::now();
        const QVariantList post = link.conn.Call(disp::PostSavedBill, QString(), testkit::postSale(master, id));
        if (grouped && link.conn.Call(disp::EndSaveGroup, QString(), {master[0], master[1], 1, -9}).last().toInt() < 0) {
            std::fprintf(stderr, "round %d: the save group was not kept\n", round);
            return 1;
        }
        (grouped ? viaServer : separate).push_back(since(t0));
        if (grouped)
            postOnly.push_back(since(tp));
        if (post.value(7).toInt() != 0) {
            std::fprintf(stderr, "round %d: post answered %d\n", round, post.value(7).toInt());
            return 1;
        }
    }

    // The raw baseline: what the post writes, straight through the C API in one transaction.
    sqlite3* db = nullptr;
    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &db) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 5000);
    tsql::installFunctions(db); // the tables' collation
    auto prep = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(1);
        }
        return st;
    };
    sqlite3_stmt* insMaster = prep("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) "
                                   "VALUES (?, 115, 2, '2024-03-01', 'C1', 'K1', '00000')");
    sqlite3_stmt* insRow = prep("INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, Quantity, SumTo, TaxSumTo, "
                                "CostSumTo, Orientation) VALUES (?, ?, 115, 'W1', 'K1', -1, -10, -10, -6, 1001)");
    sqlite3_stmt* lot = prep("UPDATE AAAAAEY SET Quantity = Quantity - 1, SumTo = SumTo - 6 WHERE WareID = 'W1' AND StockID = 'K1'");
    sqlite3_stmt* mv = prep("INSERT INTO tv_stock_move (BillID, BillDetailID, BillType, WareID, StockID, Quantity, SumTo) "
                            "VALUES (?, ?, 115, 'W1', 'K1', -1, -6)");
    sqlite3_stmt* line = prep("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) "
                              "VALUES (?, ?, 115, ?, ?, 0)");
    sqlite3_stmt* bal = prep("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo) VALUES ('00000', ?, ?) ON CONFLICT (CompanyID, "
                             "AccountID) DO UPDATE SET SumTo = SumTo + excluded.SumTo");
    auto step = [&](sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "step: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_reset(st);
    };
    auto addLine = [&](sqlite3_int64& nextRow, sqlite3_int64 id, const char* account, double v) {
        sqlite3_bind_int64(line, 1, ++nextRow);
        sqlite3_bind_int64(line, 2, id);
        sqlite3_bind_text(line, 3, account, -1, SQLITE_STATIC);
        sqlite3_bind_double(line, 4, v);
        step(line);
        sqlite3_bind_text(bal, 1, account, -1, SQLITE_STATIC);
        sqlite3_bind_double(bal, 2, v);
        step(bal);
    };
    sqlite3_int64 nextBill = 100000000, nextRow = 100000000;
    std::vector<double> raw;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        exec(db, "BEGIN IMMEDIATE");
        const sqlite3_int64 id = ++nextBill;
        sqlite3_bind_int64(insMaster, 1, id);
        step(insMaster);
        for (int n = 0; n < kRows; ++n) {
            const sqlite3_int64 d = ++nextRow;
            sqlite3_bind_int64(insRow, 1, d);
            sqlite3_bind_int64(insRow, 2, id);
            step(insRow);
            step(lot);
            sqlite3_bind_int64(mv, 1, id);
            sqlite3_bind_int64(mv, 2, d);
            step(mv);
            addLine(nextRow, id, "0000400001", 6);
            addLine(nextRow, id, "0000100001", -6);
        }
        addLine(nextRow, id, "0000100005", 500);
        addLine(nextRow, id, "0000300001", 500);
        exec(db, "COMMIT");
        raw.push_back(since(t0));
    }
    for (sqlite3_stmt* st : {insMaster, insRow, lot, mv, line, bal})
        sqlite3_finalize(st);
    sqlite3_close(db);

    const auto [s50, s99] = stats(viaServer);
    const auto [r50, r99] = stats(raw);
    std::printf("50-row sale stored and posted, %d rounds\n", kRounds);
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 <= 20 ms; one save group)\n", s50, s99);
    std::printf("  52 transactions p50 %6.2f ms   p99 %7.2f ms   (the same calls without the group)\n", stats(separate).first,
                stats(separate).second);
 std::printf("  of which the post p50 %7.2f ms   p99 %7.2f ms\n", stats(postOnly).first, stats(postOnly).second);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r50, r99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 4x)\n", s50 / r50, s99 / r99);
    return 0;
}
