// Money bills, two measurements, each beside its baseline in the same run:
// 1. A receipt of 20 account rows and a discount stored and posted end to end in its save group
//    (BeginSaveGroup, SaveBillMaster, 21 SaveBillDetail, PostSavedBill, EndSaveGroup) over
//    loopback through the client's wire classes, beside the raw SQLite writes the post leaves (the
//    master, 21 lines and the generated one, the account, tree and partner balances, in one
//    transaction through the C API). Aim: p99 <= 20 ms, at most 10x raw.
// 2. GetClientAccountBalance "Client" at a past date for a partner with 100,000 lines (and other
//    partners' lines around them), beside the SELECT of that partner's later lines stepped in
//    SQLite. Aim: < 20 ms, at most 2x the SELECT.
#include "BenchTiming.h"
#include "BillStore.h"
#include "Dispatch.h"
#include "SaleArgs.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <QDate>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 20;
constexpr int kRounds = 200;
constexpr int kLines = 100000;

using testkit::setColumn;

double since(Clock::time_point t0) { return bench::msSince(t0); }
std::pair<double, double> stats(std::vector<double> ms) { return bench::medianAndP99(std::move(ms)); }

sqlite3* g_db = nullptr;

void exec(const char* sql) { bench::execOrExit(g_db, sql); }
sqlite3_stmt* prep(const QByteArray& sql) { return bench::prepareOrExit(g_db, sql.constData()); }
void step(sqlite3_stmt* st) { bench::stepOrExit(g_db, st); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'client'), "
                              "('C2', '00000', 'other'), ('C3', '00000', 'third');"));

    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    const QString op = QStringLiteral("00000");
    auto call = [&](int disp, const QVariantList& a) { return link.conn.Call(disp, QString(), a); };

    // 1. The receipt in its save group.
    const auto& mp = tarvo::engine::masterPositions();
    const auto& rp = tarvo::engine::rowPositions();
    QVariantList master = testkit::blankArgs(mp, tarvo::engine::kMasterArgs);
    master[0] = op;
    master[1] = op;
    master[2] = 0;
    master[3] = QStringLiteral("2024-03-01");
    master[6] = 171;
    master[18] = 3;
    setColumn(master, mp, "ClientID", QStringLiteral("C1"));
    std::vector<double> viaServer;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        if (call(disp::BeginSaveGroup, {op, op, -9}).last().toInt() < 0) {
            std::fprintf(stderr, "round %d: no save group\n", round);
            return 1;
        }
        const qint64 id = call(disp::SaveBillMaster, master).last().toLongLong();
        for (int n = 0; n <= kRows; ++n) {
            QVariantList r = testkit::blankArgs(rp, tarvo::engine::kRowArgs);
            r[0] = op;
            r[1] = op;
            r[2] = id;
            const bool discount = n == kRows;
            setColumn(r, rp, "AccountID", discount ? QStringLiteral("000040000300006")
                                                   : n % 2 ? QStringLiteral("0000100003") : QStringLiteral("0000100004"));
            setColumn(r, rp, "ClientID", QStringLiteral("C1"));
            setColumn(r, rp, "SumTo", discount ? 2.0 : 10.0 + n);
            setColumn(r, rp, "Orientation", discount ? 1011 : 1001);
            r[35] = QString();
            r[66] = 0;
            r[67] = 0;
            if (call(disp::SaveBillDetail, r).value(66).toLongLong() <= 0) {
                std::fprintf(stderr, "round %d: a row was refused\n", round);
                return 1;
            }
        }
        const QVariantList post = call(disp::PostSavedBill, {op, op, QStringLiteral("MV"), id, 171, 0, 0, 0, QString(), QString(),
                                                             QString(), QString()});
        call(disp::EndSaveGroup, {op, op, post.value(7).toInt() == 0 ? 1 : 0, -9});
        viaServer.push_back(since(t0));
        if (post.value(7).toInt() != 0) {
            std::fprintf(stderr, "round %d: post answered %d\n", round, post.value(7).toInt());
            return 1;
        }
    }
    // The receipts booked what they should: 200 x (20 rows + discount) off the receivable.
    const double receivable = server.scalar(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABW WHERE ClientID = 'C1'")).toDouble();
    const double expected = -kRounds * (20 * 10.0 + 190.0 + 2.0);
    if (std::abs(receivable - expected) > 1e-6) {
        std::fprintf(stderr, "receivable %.2f, expected %.2f\n", receivable, expected);
        return 1;
    }

    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &g_db) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(g_db, 5000);
    // The server's durability: a commit in WAL mode waits for no sync. Without it each baseline
    // commit syncs the file and the baseline measures the disk, not the writes.
    exec("PRAGMA synchronous=NORMAL");
    tsql::installFunctions(g_db); // the tables' collation
    // The company the server booked the receipts in, so the baseline writes the same rows.
    const QByteArray company = server.scalar(QStringLiteral("SELECT CompanyID FROM AAAAABW WHERE ClientID = 'C1'")).toString().toUtf8();
    auto withCompany = [&](const char* sql) { return QByteArray(sql).replace("@co", "'" + company + "'"); };
    sqlite3_stmt* insMaster = prep(withCompany("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID) "
                                               "VALUES (?, 171, 2, '2024-03-01', 'C1', @co)"));
    sqlite3_stmt* line = prep(withCompany("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, "
                                          "Orientation, CompanyID) VALUES (?, ?, 171, '2024-03-01', ?, 'C1', ?, ?, @co)"));
    sqlite3_stmt* bal = prep(withCompany("UPDATE AAAAAAA SET SumTo = SumTo + ?2 WHERE CompanyID = @co AND AccountID = ?1"));
    sqlite3_stmt* tree = prep("UPDATE AAAAAAC SET SumTo = SumTo + ?2 WHERE SelfID = ?1");
    sqlite3_stmt* partner = prep(withCompany("UPDATE AAAAABW SET ReceiveSumTo = ReceiveSumTo + ? WHERE ClientID = 'C1' AND CompanyID = @co"));
    sqlite3_stmt* partnerAll = prep("UPDATE AAAAABY SET ReceiveSumTo = ReceiveSumTo + ? WHERE SelfID = 'C1'");
    auto addBalance = [&](const char* account, double v) {
        for (sqlite3_stmt* st : {bal, tree}) {
            sqlite3_bind_text(st, 1, account, -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 2, v);
            step(st);
        }
    };
    sqlite3_int64 nextBill = 100000000, nextRow = 100000000;
    std::vector<double> raw;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        exec("BEGIN IMMEDIATE");
        const sqlite3_int64 id = ++nextBill;
        sqlite3_bind_int64(insMaster, 1, id);
        step(insMaster);
        for (int n = 0; n <= kRows + 1; ++n) {
            const bool discount = n == kRows, generated = n == kRows + 1;
            const char* account = generated ? "0000100005" : discount ? "000040000300006" : n % 2 ? "0000100003" : "0000100004";
            const double v = generated ? -392.0 : discount ? 2.0 : 10.0 + n;
            sqlite3_bind_int64(line, 1, ++nextRow);
            sqlite3_bind_int64(line, 2, id);
            sqlite3_bind_text(line, 3, account, -1, SQLITE_STATIC);
            sqlite3_bind_double(line, 4, v);
            sqlite3_bind_int(line, 5, generated ? 0 : discount ? 1011 : 1001);
            step(line);
        }
        // One balance update per account the bill moves, as the post groups its lines.
        addBalance("0000100003", 100.0);
        addBalance("0000100004", 290.0);
        addBalance("000040000300006", 2.0);
        addBalance("0000100005", -392.0);
        sqlite3_bind_double(partner, 1, -392.0);
        step(partner);
        sqlite3_bind_double(partnerAll, 1, -392.0);
        step(partnerAll);
        exec("COMMIT");
        raw.push_back(since(t0));
    }
    for (sqlite3_stmt* st : {insMaster, line, bal, tree, partner, partnerAll})
        sqlite3_finalize(st);

    // 2. A partner with 100,000 lines over a thousand days, two others with half as many each.
    exec("BEGIN IMMEDIATE");
    sqlite3_stmt* many = prep(withCompany("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, "
                                          "Orientation, CompanyID) VALUES (?, ?, 187, ?, ?, ?, ?, 0, @co)"));
    const QDate first(2020, 1, 1);
    double c1Later = 0, c1All = 0;
    const QString pastDate = first.addDays(900).toString(Qt::ISODate); // about a tenth of the lines come after
    const char* accounts[] = {"0000100005", "0000200001", "0000200007", "0000100011"};
    for (int i = 0; i < kLines * 2; ++i) {
        const bool own = i % 2 == 0;
        const QByteArray date = first.addDays((i / 2) / 100).toString(Qt::ISODate).toLatin1();
        const char* account = accounts[i % 8 < 6 ? 0 : (i / 2) % 4];
        const double v = 1.0 + (i % 7);
        sqlite3_bind_int64(many, 1, 200000000 + i);
        sqlite3_bind_int64(many, 2, 200000000 + i / 10);
        sqlite3_bind_text(many, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(many, 4, account, -1, SQLITE_STATIC);
        sqlite3_bind_text(many, 5, own ? "C1" : (i % 4 == 1 ? "C2" : "C3"), -1, SQLITE_STATIC);
        sqlite3_bind_double(many, 6, v);
        step(many);
        if (own && account == accounts[0]) {
            c1All += v;
            if (QString::fromLatin1(date) > pastDate)
                c1Later += v;
        }
    }
    sqlite3_finalize(many);
    // The partner's balance holds its lines, as posting keeps it.
    exec("UPDATE AAAAABW SET ReceiveSumTo = ReceiveSumTo + (SELECT SUM(SumTo) FROM AAAAAAN WHERE ClientID = 'C1' AND "
         "AccountID = '0000100005' AND BillType = 187) WHERE ClientID = 'C1'");
    exec("COMMIT");
    exec("ANALYZE");

    std::vector<double> balanceCalls, selects;
    double v1 = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        const QVariantList a = call(disp::GetClientAccountBalance, {op, op, QStringLiteral("Client"), QString(), QString(),
                                                                    QStringLiteral("C1"), QString(), QString(), QString(), pastDate,
                                                                    0.0, 0.0, 0.0});
        balanceCalls.push_back(since(t0));
        v1 = a.value(10).toDouble();
    }
    // The receipts (the server's and the baseline's) come after the date.
    const double expectedAt = c1All - c1Later;
    if (std::abs(v1 - expectedAt) > 1e-6) {
        std::fprintf(stderr, "balance at %s: %.2f, expected %.2f\n", qPrintable(pastDate), v1, expectedAt);
        return 1;
    }
    const QByteArray after = QDate::fromString(pastDate, Qt::ISODate).addDays(1).toString(Qt::ISODate).toLatin1();
    sqlite3_stmt* later = prep("SELECT AccountID, SumTo FROM AAAAAAN WHERE ClientID = 'C1' AND AccountID IN ('0000100005', "
                               "'0000200001', '0000200007', '0000100011') AND Date >= ?");
    double laterSum = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        sqlite3_bind_text(later, 1, after.constData(), -1, SQLITE_STATIC);
        double s = 0;
        while (sqlite3_step(later) == SQLITE_ROW)
            if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(later, 0))) == "0000100005")
                s += sqlite3_column_double(later, 1);
        sqlite3_reset(later);
        selects.push_back(since(t0));
        laterSum = s;
    }
    sqlite3_finalize(later);
    sqlite3_close(g_db);
    // Its later lines: those of the 100,000 after the date, and the receipts of both halves of part 1.
    if (std::abs(laterSum - (c1Later + 2 * receivable)) > 1e-6) {
        std::fprintf(stderr, "the SELECT found %.2f, expected %.2f\n", laterSum, c1Later + 2 * receivable);
        return 1;
    }

    const auto [s50, s99] = stats(viaServer);
    const auto [r50, r99] = stats(raw);
    std::printf("Receipt of %d rows and a discount stored and posted in its save group, %d rounds\n", kRows, kRounds);
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 <= 20 ms)\n", s50, s99);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r50, r99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 10x)\n", s50 / r50, s99 / r99);
    const auto [b50, b99] = stats(balanceCalls);
    const auto [q50, q99] = stats(selects);
    std::printf("GetClientAccountBalance \"Client\" at %s, a partner of %d lines, %d rounds\n", qPrintable(pastDate), kLines, kRounds);
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim < 20 ms)\n", b50, b99);
    std::printf("  SELECT stepped  p50 %7.2f ms   p99 %7.2f ms\n", q50, q99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 2x)\n", b50 / q50, b99 / q99);
    return 0;
}
