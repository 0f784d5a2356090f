// Settling receipts against open bills, three measurements, each beside its baseline in the same
// run:
// 1. QueryUnsettledBills (1159) for a receipt of a client with 20,000 posted sales, 3,000 of them
//    open (the others settled by 170 posted receipts), with another client's 10,000 around them;
//    the call and the fetch of its rows over loopback through the client's wire classes, beside
//    the same SELECT stepped in SQLite with every cell read. Aim: < 150 ms, at most 2x the SELECT.
// 2. 自动分配 by bill over those 3,000 open items (the panel's rule), beside summing their balances.
//    Aim: < 20 ms.
// 3. A receipt settling 500 bills end to end in one save group (BeginSaveGroup, SaveBillMaster, one
//    SaveBillDetail, PostSavedBill, 500 x SaveBillSettlement, EndSaveGroup), beside the raw SQLite
//    writes they leave (the master, its row's line and the generated one, the account, tree and
//    partner balances, 500 settlement rows) in one transaction. Aim: p99 < 150 ms, at most 10x raw.
#include "BenchTiming.h"
#include "BillTypes.h"
#include "BillStore.h"
#include "Dispatch.h"
#include "SaleArgs.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include "uMoneySettleRules.h"
#include <QCoreApplication>
#include <QDate>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBills = 20000;
constexpr int kOpen = 3000;
constexpr int kOthers = 10000;
constexpr int kSettled = 500;
constexpr int kRounds = 60;

using testkit::setColumn;

double since(Clock::time_point t0) { return bench::msSince(t0); }
std::pair<double, double> stats(std::vector<double> ms) { return bench::medianAndP99(std::move(ms)); }

sqlite3* g_db = nullptr;

void exec(const char* sql) { bench::execOrExit(g_db, sql); }
sqlite3_stmt* prep(const QByteArray& sql) { return bench::prepareOrExit(g_db, sql.constData()); }
void step(sqlite3_stmt* st) { bench::stepOrExit(g_db, st); }

// The open items' SELECT as the server runs it for a receipt: a bill's own effect on the
// receivable plus what posted, unreversed receipts settled of it.
// The open items' SELECT as the server runs it for a receipt: a bill's own effect on the
// receivable plus what posted, unreversed receipts settled of it.
QByteArray openSelect()
{
    QStringList types;
    for (const billtypes::BillTypeClass& c : billtypes::BillTypeClasses())
        if (c.side == QLatin1String("AR") && c.form != QLatin1String("M"))
            types << QString::number(c.billType);
    const QString own = QStringLiteral(
        "(SELECT COALESCE(SUM(CASE WHEN N.AccountID = '0000100005' THEN N.SumTo ELSE -N.SumTo END), 0) FROM AAAAAAN N "
        "WHERE N.BillID = G.BillID AND N.AccountID IN ('0000100005', '0000200001') AND N.ClientID = G.ClientID)");
    const QString settled = QStringLiteral(
        "(SELECT COALESCE(SUM(S.Effect), 0) FROM tv_settle S JOIN AAAAABG M ON M.BillID = S.BillID "
        "WHERE S.SettleBillID = G.BillID AND M.Draft = 2 AND M.OldAbolish <> 'T')");
    return QStringLiteral(
               "SELECT * FROM (SELECT G.Date AS Date, G.Number AS Number, COALESCE(F.LongName, '') AS fLongName, "
               "G.Summary AS Summary, ROUND(CASE WHEN 1 * %1 < 0 THEN -ABS(G.SumTo) ELSE ABS(G.SumTo) END, 2) AS VchSumTo, "
               "0.0 AS ConveySumTo, ROUND(1 * (%1 + %2), 2) AS BalanceSumTo, G.BillID AS BillID, G.BillType AS BillType "
               "FROM AAAAABG G LEFT JOIN AAAAACL F ON F.SelfID = G.FreightID WHERE G.ClientID = 'C1' AND G.Draft = 2 "
               "AND G.OldAbolish <> 'T' AND G.Abolish <> 'T' AND G.BillType IN (%3)) WHERE ABS(BalanceSumTo) > 0.000001 "
               "ORDER BY Date, BillID")
        .arg(own, settled, types.join(QLatin1Char(',')))
        .toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'client'), "
                              "('C2', '00000', 'receipts'), ('C3', '00000', 'other');"));
    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    const QString op = QStringLiteral("00000");
    auto call = [&](int disp, const QVariantList& a) { return link.conn.Call(disp, QString(), a); };

    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &g_db) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(g_db, 5000);
    tsql::installFunctions(g_db); // the tables' collation
    // Opened as the server opens its own, so both commit alike: no sync of its own per commit, no
    // checkpoint inside a commit (the server folds its log into the file on a thread of its own),
    // temporary data in memory.
    exec("PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; PRAGMA temp_store=MEMORY");

    // The posted sales: C1's 20,000 (every 20th three open, the rest settled by 170 receipts of
    // 100 bills each), C3's 10,000 open, C2's 500 open for part 3. Each with its receivable and
    // income lines, as posting leaves them.
    exec("BEGIN IMMEDIATE");
    sqlite3_stmt* master = prep("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, CompanyID, SumTo, OldAbolish, "
                                "Abolish) VALUES (?, ?, 2, ?, ?, ?, '00001', ?, 'F', 'F')");
    sqlite3_stmt* line = prep("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, "
                              "CompanyID) VALUES (?, ?, ?, ?, ?, ?, ?, 0, '00001')");
    sqlite3_stmt* settle = prep("INSERT INTO tv_settle (BillID, SettleBillID, SettleType, ClientID, CompanyID, Mode, JieSumTo, Effect) "
                                "VALUES (?, ?, 115, ?, '00001', 0, -100, -100)");
    sqlite3_int64 nextLine = 500000000;
    const QDate first(2023, 1, 1);
    auto sale = [&](sqlite3_int64 id, const char* client, int day, int type = 115, double amount = 100) {
        const QByteArray date = first.addDays(day).toString(Qt::ISODate).toLatin1();
        const QByteArray number = QByteArray::number(id);
        sqlite3_bind_int64(master, 1, id);
        sqlite3_bind_int(master, 2, type);
        sqlite3_bind_text(master, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(master, 4, number.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(master, 5, client, -1, SQLITE_STATIC);
        sqlite3_bind_double(master, 6, amount);
        step(master);
        for (const char* account : {"0000100005", "0000300001"}) {
            sqlite3_bind_int64(line, 1, ++nextLine);
            sqlite3_bind_int64(line, 2, id);
            sqlite3_bind_int(line, 3, type);
            sqlite3_bind_text(line, 4, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 5, account, -1, SQLITE_STATIC);
            sqlite3_bind_text(line, 6, client, -1, SQLITE_STATIC);
            sqlite3_bind_double(line, 7, amount);
            step(line);
        }
    };
    sqlite3_int64 receipt = 900000000;
    int inReceipt = 100;
    for (int i = 0; i < kBills; ++i) {
        const sqlite3_int64 id = 100000000 + i;
        sale(id, "C1", i / 30);
        if (i % 20 < 3)
            continue;
        if (inReceipt == 100) {
            sale(++receipt, "C1", i / 30, 171, 10000);
            inReceipt = 0;
        }
        ++inReceipt;
        sqlite3_bind_int64(settle, 1, receipt);
        sqlite3_bind_int64(settle, 2, id);
        sqlite3_bind_text(settle, 3, "C1", -1, SQLITE_STATIC);
        step(settle);
    }
    for (int i = 0; i < kOthers; ++i)
        sale(300000000 + i, "C3", i / 30);
    for (int i = 0; i < kSettled; ++i)
        sale(400000000 + i, "C2", i / 30);
    for (sqlite3_stmt* st : {master, line, settle})
        sqlite3_finalize(st);
    exec("COMMIT");
    exec("ANALYZE");

    // 1. The open items via the server, then the SELECT.
    std::vector<double> viaServer, selects;
    int listed = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        const QVariantList a = call(disp::QueryUnsettledBills, {op, op, QStringLiteral("C1"), QString(), QString(), QString(), 171, 0, 1, -9});
        const int rows = link.conn.FetchPacket(QStringLiteral("QueryProvider")).rowCount;
        viaServer.push_back(since(t0));
        if (a.last().toInt() != 0) {
            std::fprintf(stderr, "1159 answered %d\n", a.last().toInt());
            return 1;
        }
        listed = rows;
    }
    if (listed != kOpen) {
        std::fprintf(stderr, "1159 listed %d open bills, expected %d\n", listed, kOpen);
        return 1;
    }
    sqlite3_stmt* open = prep(openSelect());
    int stepped = 0;
    std::vector<moneysettle::TSettleItem> items;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        int n = 0;
        items.clear();
        while (sqlite3_step(open) == SQLITE_ROW) {
            for (int col = 0; col < sqlite3_column_count(open); ++col)
                if (sqlite3_column_type(open, col) == SQLITE_TEXT)
                    (void)sqlite3_column_text(open, col);
                else
                    (void)sqlite3_column_double(open, col);
            moneysettle::TSettleItem it;
            it.Open = sqlite3_column_double(open, 6);
            items.push_back(it);
            ++n;
        }
        sqlite3_reset(open);
        selects.push_back(since(t0));
        stepped = n;
    }
    sqlite3_finalize(open);
    if (stepped != kOpen) {
        std::fprintf(stderr, "the SELECT stepped %d rows, expected %d\n", stepped, kOpen);
        return 1;
    }

    // 2. The spreading over those items, beside summing them.
    std::vector<double> spreads, sums;
    double left = 0, total = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<moneysettle::TSettleItem> rows = items;
        auto t0 = Clock::now();
        left = moneysettle::AutoAssignByBill(rows, 123456.78);
        spreads.push_back(since(t0));
        t0 = Clock::now();
        double s = 0;
        for (const moneysettle::TSettleItem& r : rows)
            s += r.Open;
        sums.push_back(since(t0));
        total = s;
    }
    if (std::abs(total - kOpen * 100.0) > 1e-6 || std::abs(left) > 1e-6) {
        std::fprintf(stderr, "spread: total %.2f, left %.2f\n", total, left);
        return 1;
    }

    // 3. Receipts of 250 from C2, each settling 0.5 of every one of its 500 bills.
    const auto& mp = tarvo::engine::masterPositions();
    const auto& rp = tarvo::engine::rowPositions();
    QVariantList head = testkit::blankArgs(mp, tarvo::engine::kMasterArgs);
    head[0] = op;
    head[1] = op;
    head[2] = 0;
    head[3] = QStringLiteral("2024-03-01");
    head[6] = 171;
    head[18] = 3;
    setColumn(head, mp, "ClientID", QStringLiteral("C2"));
    setColumn(head, mp, "SumTo", 250.0);
    std::vector<double> groups;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        if (call(disp::BeginSaveGroup, {op, op, -9}).last().toInt() < 0) {
            std::fprintf(stderr, "round %d: no save group\n", round);
            return 1;
        }
        const qint64 id = call(disp::SaveBillMaster, head).last().toLongLong();
        QVariantList r = testkit::blankArgs(rp, tarvo::engine::kRowArgs);
        r[0] = op;
        r[1] = op;
        r[2] = id;
        setColumn(r, rp, "AccountID", QStringLiteral("0000100003"));
        setColumn(r, rp, "ClientID", QStringLiteral("C2"));
        setColumn(r, rp, "SumTo", 250.0);
        setColumn(r, rp, "Orientation", 1001);
        r[35] = QString();
        r[66] = 0;
        r[67] = 0;
        if (call(disp::SaveBillDetail, r).value(66).toLongLong() <= 0) {
            std::fprintf(stderr, "round %d: the row was refused\n", round);
            return 1;
        }
        const QVariantList post = call(disp::PostSavedBill, {op, op, QStringLiteral("MV"), id, 171, 0, 0, 0, QString(), QString(),
                                                             QString(), QString()});
        int code = post.value(7).toInt();
        for (int i = 0; i < kSettled && code == 0; ++i)
            code = call(disp::SaveBillSettlement, {op, op, QStringLiteral("C2"), 400000000 + i, id, 0.5, 1, -9}).last().toInt();
        call(disp::EndSaveGroup, {op, op, code == 0 ? 1 : 0, -9});
        groups.push_back(since(t0));
        if (code != 0) {
            std::fprintf(stderr, "round %d: answered %d\n", round, code);
            return 1;
        }
    }
    // Every bill of C2 open at 100 - 0.5 x rounds, as 1159 lists it.
    call(disp::QueryUnsettledBills, {op, op, QStringLiteral("C2"), QString(), QString(), QString(), 171, 0, 1, -9});
    const wire::PacketData left2 = link.conn.FetchPacket(QStringLiteral("QueryProvider"));
    double openSum = 0;
    for (int row = 0; row < left2.rowCount; ++row)
        for (int col = 0; col < int(left2.fields.size()); ++col)
            if (left2.fields[size_t(col)].name == QLatin1String("BalanceSumTo"))
                openSum += left2.cell(size_t(row) * left2.fields.size() + col).toDouble();
    if (std::abs(openSum - kSettled * (100 - 0.5 * kRounds)) > 1e-6) {
        std::fprintf(stderr, "C2 left open %.2f, expected %.2f\n", openSum, kSettled * (100 - 0.5 * kRounds));
        return 1;
    }

    sqlite3_stmt* insMaster = prep("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID, SumTo) "
                                   "VALUES (?, 171, 2, '2024-03-01', 'C2', '00001', 250)");
    sqlite3_stmt* insLine = prep("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, "
                                 "CompanyID) VALUES (?, ?, 171, '2024-03-01', ?, 'C2', ?, ?, '00001')");
    sqlite3_stmt* bal = prep("UPDATE AAAAAAA SET SumTo = SumTo + ?2 WHERE CompanyID = '00001' AND AccountID = ?1");
    sqlite3_stmt* tree = prep("UPDATE AAAAAAC SET SumTo = SumTo + ?2 WHERE SelfID = ?1");
    sqlite3_stmt* partner = prep("UPDATE AAAAABW SET ReceiveSumTo = ReceiveSumTo - 250 WHERE ClientID = 'C2'");
    sqlite3_stmt* partnerAll = prep("UPDATE AAAAABY SET ReceiveSumTo = ReceiveSumTo - 250 WHERE SelfID = 'C2'");
    sqlite3_stmt* insSettle = prep("INSERT INTO tv_settle (BillID, SettleBillID, SettleType, ClientID, CompanyID, Mode, JieSumTo, Effect) "
                                   "VALUES (?, ?, 115, 'C2', '00001', 0, -0.5, -0.5)");
    std::vector<double> raw;
    sqlite3_int64 rawBill = 800000000, rawLine = 800000000;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        exec("BEGIN IMMEDIATE");
        const sqlite3_int64 id = ++rawBill;
        sqlite3_bind_int64(insMaster, 1, id);
        step(insMaster);
        for (int n = 0; n < 2; ++n) {
            sqlite3_bind_int64(insLine, 1, ++rawLine);
            sqlite3_bind_int64(insLine, 2, id);
            sqlite3_bind_text(insLine, 3, n == 0 ? "0000100003" : "0000100005", -1, SQLITE_STATIC);
            sqlite3_bind_double(insLine, 4, n == 0 ? 250.0 : -250.0);
            sqlite3_bind_int(insLine, 5, n == 0 ? 1001 : 0);
            step(insLine);
        }
        for (const char* account : {"0000100003", "0000100005"})
            for (sqlite3_stmt* st : {bal, tree}) {
                sqlite3_bind_text(st, 1, account, -1, SQLITE_STATIC);
                sqlite3_bind_double(st, 2, account[9] == '3' ? 250.0 : -250.0);
                step(st);
            }
        step(partner);
        step(partnerAll);
        for (int i = 0; i < kSettled; ++i) {
            sqlite3_bind_int64(insSettle, 1, id);
            sqlite3_bind_int64(insSettle, 2, 400000000 + i);
            step(insSettle);
        }
        exec("COMMIT");
        raw.push_back(since(t0));
    }
    for (sqlite3_stmt* st : {insMaster, insLine, bal, tree, partner, partnerAll, insSettle})
        sqlite3_finalize(st);
    sqlite3_close(g_db);

    const auto [s50, s99] = stats(viaServer);
    const auto [q50, q99] = stats(selects);
    std::printf("QueryUnsettledBills for a receipt: %d posted sales, %d open, %d rounds\n", kBills, kOpen, kRounds);
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim < 150 ms)\n", s50, s99);
    std::printf("  SELECT stepped  p50 %7.2f ms   p99 %7.2f ms\n", q50, q99);
    std::printf("  ratio           p50 %7.2fx     p99 %7.2fx    (aim <= 2x)\n", s50 / q50, s99 / q99);
    const auto [a50, a99] = stats(spreads);
    const auto [m50, m99] = stats(sums);
    std::printf("Auto-assign by bill over %d open items\n", kOpen);
    std::printf("  spreading       p50 %7.3f ms   p99 %7.3f ms   (aim < 20 ms)\n", a50, a99);
    std::printf("  summing         p50 %7.3f ms   p99 %7.3f ms\n", m50, m99);
    const auto [g50, g99] = stats(groups);
    const auto [r50, r99] = stats(raw);
    std::printf("A receipt settling %d bills in its save group, %d rounds\n", kSettled, kRounds);
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 < 150 ms)\n", g50, g99);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r50, r99);
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 10x)\n", g50 / r50, g99 / r99);
    return 0;
}
