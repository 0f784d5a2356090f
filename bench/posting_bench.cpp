// Posting a 50-row sale end to end: SaveBillMaster, 50 SaveBillDetail calls and PostSavedBill over
// loopback through the client's wire classes, in one save group as the bill forms send them (the
// rows one behind the other without waiting for each answer, every row's new id read; beside it
// the same group with each row waiting for its answer, and the 52 calls each its own
// transaction); beside the raw SQLite writes the post needs (the
// master, the 50 posted rows, their lot updates and movements, the ledger lines and balances, in
// one transaction through the C API) in the same run. Prints p50 and p99 of each and the ratio
// (aim: p99 <= 20 ms, at most 10x raw). Then the same for a 50-row transfer between two stores (10
// of its rows a strict-serial ware with 5 serials each) saved and posted in a save group
// (BeginSaveGroup, SaveBillMaster, 50 SaveBillDetail, PostSavedBill, EndSaveGroup), beside its raw
// writes (the posted rows, both lots of each row, the movements, the serials moved and logged).
// Last an assembly (135) of 50 materials and 5 products in a save group beside its raw writes.
#include "BenchTiming.h"
#include "BillStore.h"
#include "SaleArgs.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 50;
// Rounds of each case: 200, or as given on the command line (a short run under a profiler).
int kRounds = 200;



double since(Clock::time_point t0) { return bench::msSince(t0); }
std::pair<double, double> stats(std::vector<double> ms) { return bench::medianAndP99(std::move(ms)); }

void exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
        sqlite3_free(err);
        std::exit(1);
    }
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

void stepDone(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "step: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_reset(st);
}

// The raw baseline's connection to the account set, with the tables' collation; null on failure.
sqlite3* openRaw(const testkit::TestServer& server)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    // Committed as the server commits (a log write, no sync of its own): a sync per commit would
    // time the disk, not the writes. Nor a checkpoint inside the commit: the server folds its log
    // into the file on a thread of its own.
    if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    tsql::installFunctions(db);
    return db;
}

// One bill of the type saved and posted in a save group as the forms send it: the master (with
// its header stores), the rows rowOf(id, n) gives, the post. The times of the whole and of the
// post with the group's commit; false (with a message) when the post or the group failed.
template<class RowOf>
bool postInGroup(bench::ServerLink& link, int type, const QString& store, const QString& store2, int rows, RowOf rowOf,
                 std::vector<double>& whole, std::vector<double>& postOnly, int round)
{
    const auto& mp = tarvo::engine::masterPositions();
    const QString op = QStringLiteral("00000");
    QVariantList master = testkit::blankArgs(mp, tarvo::engine::kMasterArgs);
    master[3] = QStringLiteral("2024-03-01");
    master[6] = type;
    master[18] = 3;
    testkit::setColumn(master, mp, "StockID", store);
    testkit::setColumn(master, mp, "StockID2", store2);
    const auto t0 = Clock::now();
    bench::callReading(link.conn, disp::BeginSaveGroup, {op, op, 0});
    const qint64 id = bench::callReading(link.conn, disp::SaveBillMaster, master).last().toLongLong();
    QList<QVariantList> calls;
    for (int n = 0; n < rows; ++n) {
        QVariantList r = rowOf(id, n);
        r[66] = 0;
        r[67] = 0;
        calls.append(std::move(r));
    }
    if (!bench::saveRows(link.conn, calls)) {
        std::fprintf(stderr, "type %d round %d: a row was refused\n", type, round);
        return false;
    }
    const auto tp = Clock::now();
    const QVariantList post = bench::callReading(link.conn, disp::PostSavedBill,
                                                 {op, op, QStringLiteral("MV"), id, type, 0, 0, 0, QString(), QString(), QString(), QString()}, {7});
    const QVariantList end = bench::callReading(link.conn, disp::EndSaveGroup, {op, op, 1, 0});
    whole.push_back(since(t0));
    postOnly.push_back(since(tp));
    if (post.value(7).toInt() != 0 || end.last().toInt() != 0) {
        std::fprintf(stderr, "type %d round %d: post answered %d, the group %d\n", type, round, post.value(7).toInt(), end.last().toInt());
        return false;
    }
    return true;
}

// A row save of the ware, quantity and orientation into bill id, the rest blank.
QVariantList rowSave(qint64 id, const QString& ware, double quantity, int orientation)
{
    const auto& rp = tarvo::engine::rowPositions();
    QVariantList r = testkit::blankArgs(rp, tarvo::engine::kRowArgs);
    r[2] = id;
    testkit::setColumn(r, rp, "WareID", ware);
    testkit::setColumn(r, rp, "Quantity", quantity);
    testkit::setColumn(r, rp, "Orientation", orientation);
    r[35] = QString(); // no serials
    return r;
}

// The transfer case: 40 rows of a plain ware and 10 rows of 5 serials each, back and forth between
// K1 and K2 (so the serials are always where the next round takes them from).
int transferCase(testkit::TestServer& server)
{
    constexpr int kSerialRows = 10, kPerRow = 5;
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K2', '00000', 'second store');"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, StrictSerial) VALUES ('WT', '00000', 'plain', 0), "
                              "('WS', '00000', 'serial', 1);"
                              "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES "
                              "('00000', 'WT', 'K1', 6, 1000000, 6000000), ('00000', 'WS', 'K1', 20, 50, 1000);"));
    for (int i = 0; i < kSerialRows * kPerRow; ++i)
        server.sql(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID) VALUES ('Z%1', 'WS', 'K1', '00000')").arg(i));
    bench::ServerLink link(server.port());
    link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
    std::vector<double> viaServer, postOnly;
    for (int round = 0; round < kRounds; ++round) {
        const QString from = round % 2 ? QStringLiteral("K2") : QStringLiteral("K1");
        const QString to = round % 2 ? QStringLiteral("K1") : QStringLiteral("K2");
        const auto row = [&](qint64 id, int n) {
            const bool serial = n < kSerialRows;
            QVariantList r = rowSave(id, serial ? QStringLiteral("WS") : QStringLiteral("WT"), serial ? double(kPerRow) : 1.0, 1001);
            QStringList text;
            for (int k = 0; serial && k < kPerRow; ++k)
                text << QStringLiteral("Z%1").arg(n * kPerRow + k) << QString();
            r[35] = text.join(QLatin1Char('\n'));
            return r;
        };
        if (!postInGroup(link, 136, to, from, kRows, row, viaServer, postOnly, round))
            return 1;
    }
    if (server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEW WHERE WareID = 'WS' AND StockID = 'K1'")).toInt()
        != kSerialRows * kPerRow) {
        std::fprintf(stderr, "the serials are not back in K1\n");
        return 1;
    }

    // The raw baseline: the same writes in one transaction each.
    sqlite3* db = openRaw(server);
    if (!db)
        return 1;
    auto prep = [&](const char* sql) { return prepare(db, sql); };
    sqlite3_stmt* insMaster = prep("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, StockID, StockID2, CompanyID) "
                                   "VALUES (?, 136, 2, '2024-03-01', ?, ?, '00000')");
    sqlite3_stmt* insRow = prep("INSERT INTO AAAAAAT (BillDetailID, BillID, BillType, WareID, StockID, StockID2, Quantity, "
                                "CostSumTo, Orientation) VALUES (?, ?, 136, ?, ?, ?, ?, ?, 1001)");
    sqlite3_stmt* lot = prep("UPDATE AAAAAEY SET Quantity = Quantity + ?, SumTo = SumTo + ? WHERE WareID = ? AND StockID = ?");
    sqlite3_stmt* mv = prep("INSERT INTO tv_stock_move (BillID, BillDetailID, BillType, WareID, StockID, Quantity, SumTo) "
                            "VALUES (?, ?, 136, ?, ?, ?, ?)");
    sqlite3_stmt* ser = prep("UPDATE AAAAAEW SET StockID = ? WHERE SerialNo = ? AND WareID = 'WS' AND StockID = ?");
    sqlite3_stmt* log = prep("INSERT INTO AAAAABP (BillID, LineNumber, SerialNo, Tag, BillType, WareID, StockID, CompanyID) "
                             "VALUES (?, ?, ?, ?, 136, 'WS', ?, '00000')");
    auto step = [&](sqlite3_stmt* st) { stepDone(db, st); };
    auto text = [](sqlite3_stmt* st, int i, const char* v) { sqlite3_bind_text(st, i, v, -1, SQLITE_TRANSIENT); };
    sqlite3_int64 nextBill = 200000000, nextRow = 200000000;
    std::vector<double> raw;
    int moved = 0;
    for (int round = 0; round < kRounds; ++round) {
        const char* from = round % 2 ? "K2" : "K1";
        const char* to = round % 2 ? "K1" : "K2";
        const auto t0 = Clock::now();
        exec(db, "BEGIN IMMEDIATE");
        const sqlite3_int64 id = ++nextBill;
        sqlite3_bind_int64(insMaster, 1, id);
        text(insMaster, 2, to);
        text(insMaster, 3, from);
        step(insMaster);
        for (int n = 0; n < kRows; ++n) {
            const bool serial = n < kSerialRows;
            const char* ware = serial ? "WS" : "WT";
            const double q = serial ? kPerRow : 1, v = serial ? 100 : 6;
            const sqlite3_int64 d = ++nextRow;
            sqlite3_bind_int64(insRow, 1, d);
            sqlite3_bind_int64(insRow, 2, id);
            text(insRow, 3, ware);
            text(insRow, 4, from);
            text(insRow, 5, to);
            sqlite3_bind_double(insRow, 6, q);
            sqlite3_bind_double(insRow, 7, v);
            step(insRow);
            for (const auto& [store, sign] : {std::pair{from, -1.0}, std::pair{to, 1.0}}) {
                sqlite3_bind_double(lot, 1, sign * q);
                sqlite3_bind_double(lot, 2, sign * v);
                text(lot, 3, ware);
                text(lot, 4, store);
                step(lot);
                sqlite3_bind_int64(mv, 1, id);
                sqlite3_bind_int64(mv, 2, d);
                text(mv, 3, ware);
                text(mv, 4, store);
                sqlite3_bind_double(mv, 5, sign * q);
                sqlite3_bind_double(mv, 6, sign * v);
                step(mv);
            }
            for (int k = 0; serial && k < kPerRow; ++k) {
                const QByteArray no = QStringLiteral("Z%1").arg(n * kPerRow + k).toUtf8();
                text(ser, 1, to);
                text(ser, 2, no.constData());
                text(ser, 3, from);
                step(ser);
                moved += sqlite3_changes(db);
                for (const auto& [store, tag] : {std::pair{from, 3}, std::pair{to, 2}}) {
                    sqlite3_bind_int64(log, 1, id);
                    sqlite3_bind_int64(log, 2, d);
                    text(log, 3, no.constData());
                    sqlite3_bind_int(log, 4, tag);
                    text(log, 5, store);
                    step(log);
                }
            }
        }
        exec(db, "COMMIT");
        raw.push_back(since(t0));
    }
    for (sqlite3_stmt* st : {insMaster, insRow, lot, mv, ser, log})
        sqlite3_finalize(st);
    sqlite3_close(db);
    // The baseline did its work: every serial moved in every round.
    if (moved != kRounds * kSerialRows * kPerRow) {
        std::fprintf(stderr, "the raw writes moved %d serials of %d\n", moved, kRounds * kSerialRows * kPerRow);
        return 1;
    }

    const auto [s50, s99] = stats(viaServer);
    const auto [r50, r99] = stats(raw);
    std::printf("50-row transfer (10 rows x 5 serials) saved and posted in a save group, %d rounds, load %s\n", kRounds, bench::loadAverage().toUtf8().constData());
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 <= 20 ms)\n", s50, s99);
       std::printf("  of which the post and the group's commit p50 %7.2f ms   p99 %7.2f ms\n", stats(postOnly).first,
                stats(postOnly).second);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r50, r99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 10x)\n", s50 / r50, s99 / r99);
    return 0;
}


// The assembly case: a 135 of 50 material rows (ware W1 out of K1 at its average) and 5 product
// rows (ware WP into K1) saved and posted in a save group, beside its raw writes (the master, the
// 55 posted rows, their lot updates and movements, the stock lines and the margin line with their
// balances).
int assemblyCase(testkit::TestServer& server)
{
    constexpr int kProducts = 5;
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('WP', '00000', 'product')"));
    bench::ServerLink link(server.port());
    link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
    std::vector<double> viaServer, postOnly;
    for (int round = 0; round < kRounds; ++round) {
        const auto row = [&](qint64 id, int n) {
            const bool product = n >= kRows;
            QVariantList r = rowSave(id, product ? QStringLiteral("WP") : QStringLiteral("W1"), 1.0, product ? 1002 : 1001);
            testkit::setColumn(r, tarvo::engine::rowPositions(), "SumTo", product ? 61.0 : 0.0);
            testkit::setColumn(r, tarvo::engine::rowPositions(), "TaxSumTo", product ? 61.0 : 0.0);
            return r;
        };
        if (!postInGroup(link, 135, QStringLiteral("K1"), QStringLiteral("K1"), kRows + kProducts, row, viaServer, postOnly, round))
            return 1;
    }
    // Every round booked 50 x 6 out and 5 x 61 in: 5 a round to the margin.
    if (std::abs(server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '0000500002'")).toDouble() - 5.0 * kRounds)
        > 1e-6) {
        std::fprintf(stderr, "the assemblies did not book their margin\n");
        return 1;
    }

    sqlite3* db = openRaw(server);
    if (!db)
        return 1;
    auto prep = [&](const char* sql) { return prepare(db, sql); };
    sqlite3_stmt* insMaster = prep("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, StockID, CompanyID) "
                                   "VALUES (?, 135, 2, '2024-03-01', 'K1', '00000')");
    sqlite3_stmt* insRow = prep("INSERT INTO AAAAAAT (BillDetailID, BillID, BillType, WareID, StockID, Quantity, SumTo, CostSumTo, "
                                "Orientation) VALUES (?, ?, 135, ?, 'K1', ?, ?, ?, ?)");
    sqlite3_stmt* lot = prep("UPDATE AAAAAEY SET Quantity = Quantity + ?, SumTo = SumTo + ? WHERE WareID = ? AND StockID = 'K1'");
    sqlite3_stmt* mv = prep("INSERT INTO tv_stock_move (BillID, BillDetailID, BillType, WareID, StockID, Quantity, SumTo) "
                            "VALUES (?, ?, 135, ?, 'K1', ?, ?)");
    sqlite3_stmt* line = prep("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, AccountID, WareID, SumTo, Orientation) "
                              "VALUES (?, ?, 135, ?, ?, ?, 0)");
    sqlite3_stmt* bal = prep("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo) VALUES ('00000', ?, ?) ON CONFLICT (CompanyID, "
                             "AccountID) DO UPDATE SET SumTo = SumTo + excluded.SumTo");
    auto step = [&](sqlite3_stmt* st) { stepDone(db, st); };
    auto text = [](sqlite3_stmt* st, int i, const char* v) { sqlite3_bind_text(st, i, v, -1, SQLITE_TRANSIENT); };
    sqlite3_int64 nextBill = 300000000, nextRow = 300000000;
    std::vector<double> raw;
    int wrote = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        exec(db, "BEGIN IMMEDIATE");
        const sqlite3_int64 id = ++nextBill;
        sqlite3_bind_int64(insMaster, 1, id);
        step(insMaster);
        for (int n = 0; n < kRows + kProducts; ++n) {
            const bool product = n >= kRows;
            const char* ware = product ? "WP" : "W1";
            const double q = product ? 1 : -1, v = product ? 61 : -6;
            const sqlite3_int64 d = ++nextRow;
            sqlite3_bind_int64(insRow, 1, d);
            sqlite3_bind_int64(insRow, 2, id);
            text(insRow, 3, ware);
            sqlite3_bind_double(insRow, 4, q);
            sqlite3_bind_double(insRow, 5, product ? 61 : 0);
            sqlite3_bind_double(insRow, 6, v);
            sqlite3_bind_int(insRow, 7, product ? 1002 : 1001);
            step(insRow);
            sqlite3_bind_double(lot, 1, q);
            sqlite3_bind_double(lot, 2, v);
            text(lot, 3, ware);
            step(lot);
            wrote += sqlite3_changes(db);
            sqlite3_bind_int64(mv, 1, id);
            sqlite3_bind_int64(mv, 2, d);
            text(mv, 3, ware);
            sqlite3_bind_double(mv, 4, q);
            sqlite3_bind_double(mv, 5, v);
            step(mv);
        }
        // One stock line per ware and the margin, each with its balance.
        for (const auto& [account, ware, v] : {std::tuple{"0000100001", "W1", -300.0}, std::tuple{"0000100001", "WP", 305.0},
                                               std::tuple{"0000500002", "", 5.0}}) {
            sqlite3_bind_int64(line, 1, ++nextRow);
            sqlite3_bind_int64(line, 2, id);
            text(line, 3, account);
            text(line, 4, ware);
            sqlite3_bind_double(line, 5, v);
            step(line);
            text(bal, 1, account);
            sqlite3_bind_double(bal, 2, v);
            step(bal);
        }
        exec(db, "COMMIT");
        raw.push_back(since(t0));
    }
    for (sqlite3_stmt* st : {insMaster, insRow, lot, mv, line, bal})
        sqlite3_finalize(st);
    sqlite3_close(db);
    if (wrote < kRounds * kRows) {
        std::fprintf(stderr, "the raw writes updated %d lots\n", wrote);
        return 1;
    }
    const auto [s50, s99] = stats(viaServer);
    const auto [r50, r99] = stats(raw);
    std::printf("assembly of 50 materials and 5 products saved and posted in a save group, %d rounds, load %s\n", kRounds, bench::loadAverage().toUtf8().constData());
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 <= 20 ms)\n", s50, s99);
    std::printf("  of which the post and the group's commit p50 %7.2f ms   p99 %7.2f ms\n", stats(postOnly).first,
                stats(postOnly).second);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r50, r99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 10x)\n", s50 / r50, s99 / r99);
    return 0;
}

// The sale case: a 50-row sale in a save group, the same calls each its own transaction, beside
// the raw writes of its post.
int saleCase(testkit::TestServer& server)
{
    bench::ServerLink link(server.port());
    link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
    const QVariantList master = testkit::saleMaster();
    std::vector<double> viaServer, postOnly, oneByOne, separate;
    for (int round = 0; round < 3 * kRounds; ++round) {
        // Rounds take turns: the save group as the forms send it (the rows one behind the other),
        // the group with each row waiting for its answer, then each call its own transaction.
        const int kind = round % 3;
        const bool grouped = kind < 2;
        const auto t0 = Clock::now();
        if (grouped && bench::callReading(link.conn, disp::BeginSaveGroup, {master[0], master[1], -9}).last().toInt() < 0) {
            std::fprintf(stderr, "round %d: the save group did not begin\n", round);
            return 1;
        }
        const qint64 id = bench::callReading(link.conn, disp::SaveBillMaster, master).last().toLongLong();
        if (kind == 0) {
            if (!bench::saveRows(link.conn, QList<QVariantList>(kRows, testkit::saleRow(id)))) {
                std::fprintf(stderr, "round %d: a row was refused\n", round);
                return 1;
            }
        } else {
            for (int n = 0; n < kRows; ++n)
                bench::callReading(link.conn, disp::SaveBillDetail, testkit::saleRow(id), {66});
        }
        const auto tp = Clock::now();
        const QVariantList post = bench::callReading(link.conn, disp::PostSavedBill, testkit::postSale(master, id), {7});
        if (grouped && bench::callReading(link.conn, disp::EndSaveGroup, {master[0], master[1], 1, -9}).last().toInt() < 0) {
            std::fprintf(stderr, "round %d: the save group was not kept\n", round);
            return 1;
        }
        (kind == 0 ? viaServer : kind == 1 ? oneByOne : separate).push_back(since(t0));
        if (kind == 0)
            postOnly.push_back(since(tp));
        if (post.value(7).toInt() != 0) {
            std::fprintf(stderr, "round %d: post answered %d\n", round, post.value(7).toInt());
            return 1;
        }
    }

    // The raw baseline: what the post writes, straight through the C API in one transaction.
    sqlite3* db = openRaw(server);
    if (!db)
        return 1;
    auto prep = [&](const char* sql) { return prepare(db, sql); };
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
    auto step = [&](sqlite3_stmt* st) { stepDone(db, st); };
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
    std::printf("50-row sale stored and posted, %d rounds, load %s\n", kRounds, bench::loadAverage().toUtf8().constData());
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 <= 20 ms; one save group, the rows one behind the other)\n", s50, s99);
    std::printf("  each row awaited p50 %6.2f ms   p99 %7.2f ms   (the same group, a round trip per row)\n", stats(oneByOne).first,
                stats(oneByOne).second);
    std::printf("  52 transactions p50 %6.2f ms   p99 %7.2f ms   (the same calls without the group)\n", stats(separate).first,
                stats(separate).second);
    std::printf("  of which the post p50 %7.2f ms   p99 %7.2f ms\n", stats(postOnly).first, stats(postOnly).second);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r50, r99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 4x)\n", s50 / r50, s99 / r99);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // [rounds [case]]: the rounds of each case, and one case alone (sale, transfer, assembly) for a
    // profiler's run.
    if (argc > 1 && std::atoi(argv[1]) > 0)
        kRounds = std::atoi(argv[1]);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    testkit::TestServer server;
    server.serveWithoutLogin();
    server.sql(testkit::saleFixtureSql());
    using Case = int (*)(testkit::TestServer&);
    for (const auto& [name, run] : {std::pair<const char*, Case>{"sale", saleCase}, {"transfer", transferCase},
                                    {"assembly", assemblyCase}}) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        if (const int c = run(server))
            return c;
    }
    return 0;
}
