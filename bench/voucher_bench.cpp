// The accounting voucher: a voucher of 200 lines (100 freight debits against 100 cash credits)
// stored and posted end to end in its save group (BeginSaveGroup, SaveBillMaster, 200
// SaveBillDetail, PostSavedBill, EndSaveGroup) over loopback through the client's wire classes,
// the lines one behind the other without waiting for each answer as the form sends them (and,
// in turn with it, each line waiting for its answer),
// beside the raw SQLite writes the post leaves (the master, the 200 lines, the account and tree
// balances of the two accounts, in one transaction through the C API). Aim: p99 <= 30 ms idle,
// at most 10x raw. Beside them the floor of the wire: as many bare loopback round trips of a
// line's frame as the voucher makes calls.
#include "BenchTiming.h"
#include "LoopbackEcho.h"
#include "BillStore.h"
#include "Dispatch.h"
#include "SaleArgs.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include "Wire.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 200;
// Rounds of each: 100, or as given on the command line (a short run under a profiler).
int kRounds = 100;

double since(Clock::time_point t0) { return bench::msSince(t0); }
std::pair<double, double> stats(std::vector<double> ms) { return bench::medianAndP99(std::move(ms)); }

// Line n: a debit of freight or a credit of cash of the same amount, as the form signs them.
double lineAmount(int n) { return 10.0 + n / 2; }
const char* lineAccount(int n) { return n % 2 ? "0000100003" : "000040000300005"; }
double lineSumTo(int n) { return n % 2 ? -lineAmount(n) : lineAmount(n); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::atoi(argv[1]) > 0)
        kRounds = std::atoi(argv[1]);
    testkit::TestServer server;
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"));

    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    const QString op = QStringLiteral("00000");
    // As the client's save sends them: the line's new id, the post's result and every result slot.
    auto call = [&](int disp, const QVariantList& a) {
        return bench::callReading(link.conn, disp, a, disp == disp::SaveBillDetail ? QList<int>{66} : disp == disp::PostSavedBill ? QList<int>{7} : QList<int>{});
    };

    const auto& mp = tarvo::engine::masterPositions();
    const auto& rp = tarvo::engine::rowPositions();
    QVariantList master = testkit::blankArgs(mp, tarvo::engine::kMasterArgs);
    master[0] = op;
    master[1] = op;
    master[2] = 0;
    master[3] = QStringLiteral("2024-03-01");
    master[6] = 181;
    master[18] = 3;
    auto lineArgs = [&](qint64 id, int n) {
        QVariantList r = testkit::blankArgs(rp, tarvo::engine::kRowArgs);
        r[0] = op;
        r[1] = op;
        r[2] = id;
        testkit::setColumn(r, rp, "AccountID", QString::fromLatin1(lineAccount(n)));
        testkit::setColumn(r, rp, "SumTo", lineSumTo(n));
        testkit::setColumn(r, rp, "Orientation", 1001);
        r[35] = QString();
        r[66] = 0;
        r[67] = 0;
        return r;
    };
    std::vector<double> viaServer, postOnly, oneByOne;
    for (int round = 0; round < 2 * kRounds; ++round) {
        // Rounds take turns: the lines one behind the other (as the form sends them), then each
        // line waiting for its answer.
        const bool behind = round % 2 == 0;
        const auto t0 = Clock::now();
        if (call(disp::BeginSaveGroup, {op, op, -9}).last().toInt() < 0) {
            std::fprintf(stderr, "round %d: no save group\n", round);
            return 1;
        }
        const qint64 id = call(disp::SaveBillMaster, master).last().toLongLong();
        QList<QVariantList> lines;
        for (int n = 0; n < kLines; ++n)
            lines.append(lineArgs(id, n));
        bool stored = !behind || bench::saveRows(link.conn, lines);
        for (int n = 0; !behind && n < kLines; ++n)
            stored = stored && call(disp::SaveBillDetail, lines[n]).value(66).toLongLong() > 0;
        if (!stored) {
            std::fprintf(stderr, "round %d: a line was refused\n", round);
            return 1;
        }
        const auto tp = Clock::now();
        const QVariantList post = call(disp::PostSavedBill, {op, op, QStringLiteral("MV"), id, 181, 0, 0, 0, QString(), QString(),
                                                             QString(), QString()});
        call(disp::EndSaveGroup, {op, op, post.value(7).toInt() == 0 ? 1 : 0, -9});
        if (!behind) {
            oneByOne.push_back(since(t0));
        } else {
            viaServer.push_back(since(t0));
            postOnly.push_back(since(tp));
        }
        if (post.value(7).toInt() != 0) {
            std::fprintf(stderr, "round %d: post answered %d\n", round, post.value(7).toInt());
            return 1;
        }
    }
    // The vouchers booked what they should: the freight of every round (both kinds).
    double freight = 0;
    for (int n = 0; n < kLines; n += 2)
        freight += lineAmount(n);
    const double booked = server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '000040000300005'")).toDouble();
    if (std::abs(booked - 2 * kRounds * freight) > 1e-6) {
        std::fprintf(stderr, "freight %.2f, expected %.2f\n", booked, 2 * kRounds * freight);
        return 1;
    }

    // The baseline: the same writes straight into SQLite.
    sqlite3* db = nullptr;
    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &db) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 5000);
    // Committed as the server commits (a log write, no sync of its own): a sync per commit would
    // time the disk, not the writes. Nor a checkpoint inside the commit: the server folds its log
    // into the file on a thread of its own.
    if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    tsql::installFunctions(db);
    const QByteArray company =
        server.scalar(QStringLiteral("SELECT CompanyID FROM AAAAAAA WHERE AccountID = '000040000300005'")).toString().toUtf8();
    auto prep = [db](const QByteArray& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.constData(), sqlite3_errmsg(db));
            std::exit(1);
        }
        return st;
    };
    auto step = [db](sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "step: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_reset(st);
    };
    auto withCompany = [&](const char* sql) { return QByteArray(sql).replace("@co", "'" + company + "'"); };
    sqlite3_stmt* insMaster = prep(withCompany("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, CompanyID) VALUES (?, 181, 2, "
                                               "'2024-03-01', @co)"));
    sqlite3_stmt* line = prep(withCompany("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, "
                                          "Orientation, CompanyID) VALUES (?, ?, 181, '2024-03-01', ?, '', ?, 1001, @co)"));
    sqlite3_stmt* bal = prep(withCompany("UPDATE AAAAAAA SET SumTo = SumTo + ?2 WHERE CompanyID = @co AND AccountID = ?1"));
    sqlite3_stmt* tree = prep("UPDATE AAAAAAC SET SumTo = SumTo + ?2 WHERE SelfID = ?1");
    sqlite3_int64 nextBill = 100000000, nextRow = 100000000;
    std::vector<double> raw;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const sqlite3_int64 id = ++nextBill;
        sqlite3_bind_int64(insMaster, 1, id);
        step(insMaster);
        for (int n = 0; n < kLines; ++n) {
            sqlite3_bind_int64(line, 1, ++nextRow);
            sqlite3_bind_int64(line, 2, id);
            sqlite3_bind_text(line, 3, lineAccount(n), -1, SQLITE_STATIC);
            sqlite3_bind_double(line, 4, lineSumTo(n));
            step(line);
        }
        for (const auto& [account, v] : {std::pair<const char*, double>{"000040000300005", freight}, {"0000100003", -freight}})
            for (sqlite3_stmt* st : {bal, tree}) {
                sqlite3_bind_text(st, 1, account, -1, SQLITE_STATIC);
                sqlite3_bind_double(st, 2, v);
                step(st);
            }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        raw.push_back(since(t0));
    }
    for (sqlite3_stmt* st : {insMaster, line, bal, tree})
        sqlite3_finalize(st);
    // The baseline wrote what the server did: the freight of kRounds more vouchers.
    const double after = server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '000040000300005'")).toDouble();
    sqlite3_close(db);
    if (std::abs(after - booked - kRounds * freight) > 1e-6) {
        std::fprintf(stderr, "the baseline booked %.2f, expected %.2f\n", after - booked, kRounds * freight);
        return 1;
    }

    // The floor: bare loopback round trips of a line's frame, one per call the voucher makes.
    constexpr int kCalls = kLines + 4;
    wire::Call lineCall;
    lineCall.id = 1;
    lineCall.disp = disp::SaveBillDetail;
    lineCall.args = lineArgs(100000000, 0);
    double echoUs = 0;
    {
        bench::LoopbackEcho echo(wire::encode(lineCall));
        echoUs = echo.roundTripUs(20 * kCalls);
    }

    const auto [s50, s99] = stats(viaServer);
    const auto [r50, r99] = stats(raw);
    std::printf("Voucher of %d lines stored and posted in its save group, %d rounds, load %s\n", kLines, kRounds,
                bench::loadAverage().toUtf8().constData());
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 <= 30 ms; the lines one behind the other)\n", s50, s99);
    std::printf("  each line awaited p50 %5.2f ms   p99 %7.2f ms   (a round trip per line)\n", stats(oneByOne).first,
                stats(oneByOne).second);
    std::printf("  of which the post and the group's end  p50 %7.2f ms   p99 %7.2f ms\n", stats(postOnly).first,
                stats(postOnly).second);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r50, r99);
    std::printf("  bare loopback   %7.2f ms for %d round trips of a line's frame (%.1f us each): %.1fx raw p50\n",
                kCalls * echoUs / 1000, kCalls, echoUs, kCalls * echoUs / 1000 / r50);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 10x)\n", s50 / r50, s99 / r99);
    return 0;
}
