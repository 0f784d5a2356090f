// Saving and reopening a 50-row draft: SaveBillMaster, 50 SaveBillDetail calls, OpenBillMaster and
// OpenBillDetail with their fetches, over loopback through the client's wire classes; beside the
// same INSERTs (each in its own transaction, as each call is) and SELECTs straight on SQLite in
// the same run. Prints p50 and p99 of each and the ratio (aim: p99 < 15 ms, at most 10x raw).
#include "BillStore.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 50;
constexpr int kRounds = 200;

// Builds the arguments of a SaveBillMaster call in layers: zeros, a numbered text in each position
// of kind Text, then the fixed values, which come last so that the texts cannot overwrite them.
// Positions count from 1 and the list from 0, so position 5 lands in a[4].
QVariantList masterArgs()
{
    QVariantList a(tarvo::engine::kMasterArgs, 0);
    for (const auto& p : tarvo::engine::masterPositions())
        if (p.kind == tarvo::engine::ValueKind::Text)
            a[p.position - 1] = QStringLiteral("text %1").arg(p.position);
    a[0] = a[1] = QStringLiteral("00000");
    a[2] = 0;
    a[3] = QStringLiteral("2024-03-01");
    a[6] = 112;
    a[18] = 1;
    return a;
}

// Builds the arguments of row n, varying the numbers by row and the texts by position only. For n
// = 3, position 10 becomes "t10" as text, 11.5 as a real and 13 otherwise; the fixed values then
// replace some of these.
QVariantList rowArgs(qint64 billId, int n)
{
    QVariantList a(tarvo::engine::kRowArgs, 0);
    for (const auto& p : tarvo::engine::rowPositions())
        switch (p.kind) {
        case tarvo::engine::ValueKind::Text: a[p.position - 1] = QStringLiteral("t%1").arg(p.position); break;
        case tarvo::engine::ValueKind::Real: a[p.position - 1] = p.position + n * 0.5; break;
        default: a[p.position - 1] = p.position + n;
        }
    a[0] = a[1] = QStringLiteral("00000");
    a[2] = billId;
    a[8] = QStringLiteral("W1");
    a[30] = 1001;
    // Rows 0, 10, 20, 30 and 40 carry a text here, the other 45 a null string, so each bill mixes
    // both cases.
    a[35] = n % 10 == 0 ? QStringLiteral("SN%1\r\r").arg(n) : QString();
    return a;
}

struct Stats
{
    double p50, p99;
};

// Sorts its own copy, so the caller's list keeps its order. With 200 rounds p50 is element 100 and
// p99 element 198, the second slowest. The list must not be empty, since size() - 1 would wrap
// around.
Stats stats(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))]};
}

double since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

} // namespace

// Runs all server rounds first, then all raw rounds on the same database file, so the raw inserts
// go into tables that already hold the server's bills.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('W1', '00000', 'ware')"));

    bench::ServerLink link(server.port());
    link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
    const QVariantList master = masterArgs();
    std::vector<double> viaServer;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        // The last value returned is taken as the new bill's id; the rows and both open calls
        // depend on it.
        const qint64 id = link.conn.Call(disp::SaveBillMaster, QString(), master).last().toLongLong();
        for (int n = 0; n < kRows; ++n)
            link.conn.Call(disp::SaveBillDetail, QString(), rowArgs(id, n));
        link.conn.Call(disp::OpenBillMaster, QString(), {master[0], master[1], id, 0});
        // Both open calls are read through the same provider name, so each result is fetched
        // before the next call is made.
        const int masters = link.conn.FetchPacket(QStringLiteral("QueryProvider")).rowCount;
        link.conn.Call(disp::OpenBillDetail, QString(), {master[0], master[1], QStringLiteral("<BILL_DRAFT>"), id, 0});
        const int rows = link.conn.FetchPacket(QStringLiteral("QueryProvider")).rowCount;
        viaServer.push_back(since(t0));
        // Checked after the clock has stopped; a round that lost rows would otherwise pass as a
        // fast one.
        if (masters != 1 || rows != kRows) {
            std::fprintf(stderr, "round %d: %d masters, %d rows\n", round, masters, rows);
            return 1;
        }
    }

    // The raw baseline: the same rows written and read on a direct connection.
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    // SQLite keeps application-defined functions per connection, so this one needs its own.
    tsql::installFunctions(direct.handle());
    QStringList masterCols, rowCols;
    for (const auto& p : tarvo::engine::masterPositions())
        masterCols << QString::fromLatin1(p.column);
    for (const auto& p : tarvo::engine::rowPositions())
        rowCols << QString::fromLatin1(p.column);
    // Gives n + 1 marks, the extra one for the leading id: marks(2) is "?,?,?". The row insert has
    // two ids in front, hence the further mark in its text.
    auto marks = [](qsizetype n) { return QStringList(n + 1, QStringLiteral("?")).join(QLatin1Char(',')); };
    const QString insertMaster = QStringLiteral("INSERT INTO AAAAABG (BillID, %1) VALUES (%2)").arg(masterCols.join(QLatin1Char(',')), marks(masterCols.size()));
    const QString insertRow = QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, %1) VALUES (%2, ?)")
                                  .arg(rowCols.join(QLatin1Char(',')), marks(rowCols.size()));
    // Raised before use, so the first id is 10000001. These ids must stay clear of the server's,
    // as both sides write to the same tables.
    qint64 nextBill = 10000000, nextRow = 10000000;
    std::vector<double> raw;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        const qint64 id = ++nextBill;
        // The values must follow the column list: the id first, then masterPositions() in the same
        // order as masterCols.
        QVariantList mb{id};
        for (const auto& p : tarvo::engine::masterPositions())
            mb << master[p.position - 1];
        {
            tarvo::Transaction t(direct);
            direct.run(insertMaster, mb);
            t.commit();
        }
        for (int n = 0; n < kRows; ++n) {
            // Built inside the timed span, as on the server side, so this cost falls on both.
            const QVariantList r = rowArgs(id, n);
            QVariantList rb{++nextRow, id};
            for (const auto& p : tarvo::engine::rowPositions())
                rb << r[p.position - 1];
            tarvo::Transaction t(direct);
            direct.run(insertRow, rb);
            t.commit();
        }
        int masters = 0, rows = 0;
        direct.packet(QStringLiteral("SELECT * FROM AAAAABG WHERE BillID = ?"), {id}, &masters);
        direct.packet(QStringLiteral("SELECT * FROM AAAAAAR WHERE BillID = ? ORDER BY BillDetailID"), {id}, &rows);
        raw.push_back(since(t0));
        if (masters != 1 || rows != kRows)
            return 1;
    }

    const Stats s = stats(viaServer), r = stats(raw);
    std::printf("50-row draft saved and reopened, %d rounds\n", kRounds);
    std::printf("  via the server  p50 %7.2f ms   p99 %7.2f ms   (aim p99 < 15 ms)\n", s.p50, s.p99);
    std::printf("  raw SQLite      p50 %7.2f ms   p99 %7.2f ms\n", r.p50, r.p99);
    // Divides percentile by percentile; the rounds themselves are not paired.
    std::printf("  ratio           p50 %7.1fx     p99 %7.1fx    (aim <= 10x)\n", s.p50 / r.p50, s.p99 / r.p99);
    return 0;
}
