// The replenishment plan's 生成草稿 for a 500-row plan, as the analysis window sends it: one save
// group (BeginSaveGroup, GetNewBillNumber, SaveBillMaster, 500 x SaveBillDetail sent one behind
// the other without waiting, EndSaveGroup) over loopback, beside the same master and rows
// inserted in one SQLite transaction through the C API. Aim: at most 10x the raw inserts, p99 <
// 1.5 s.
#include "BenchTiming.h"
#include "Dispatch.h"
#include "SaleArgs.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include "uAnalysisDraftRules.h"
#include <QApplication>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

// Each side runs 20 rounds of 500 rows, so each must leave 10,000 rows behind. Both counts are
// checked against kRounds * kRows, so changing either constant needs no further edit in the
// checks.
constexpr int kRows = 500;
constexpr int kRounds = 20;

// Ends the process through std::exit, so a run with a refused call or a failed insert never
// reaches the line that prints the figures.
void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

} // namespace

// The rounds over the wire run first and the raw inserts second, on the same database file and
// from the same draft rows. Each side's stored rows are counted, and only when both counts hold
// are the medians compared.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testkit::TestServer server;
    // The recursion runs i from 0 to 499, so the wares get the ids 00001 to 00500, the same
    // five-digit ids the draft rows below are built with. The two stores are the ones those rows
    // alternate between.
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('00001', '00000', '总仓'), ('00002', '00000', '分仓');"
                              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) "
                              "SELECT printf('%05d', i + 1), '00000', 'W' || i, '商品' || i, '个' FROM n;")
                   .arg(kRows - 1));
    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    const QString op = QStringLiteral("00000");
    const QString company = server.scalar(QString::fromUtf8(testkit::kAdminCompanySql)).toString();
    // Asks for the last position alone, so last() is the one value the callers below can rely on;
    // the other positions come back null.
    auto call = [&](int disp, const QVariantList& a) { return bench::callReading(link.conn, disp, a); };

    // Built once, outside the timing; between rounds only the number changes.
    sellbuy::Draft d;
    d.operatorId = op;
    d.companyId = company;
    d.date = QStringLiteral("2026-01-05");
    d.stockGoodsAccount = QStringLiteral("0000100001");
    // Row i takes ware i + 1, and odd rows go to the second store. For i = 9 that is ware 00010 in
    // store 00002 with quantity 1 + 9 % 7 = 3, price 2.5 and amount 7.5.
    for (int i = 0; i < kRows; ++i)
        d.rows << sellbuy::DraftRow{QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), i % 2 ? QStringLiteral("00002") : QStringLiteral("00001"),
                                    double(1 + i % 7), 2.5, 2.5 * (1 + i % 7)};
    std::vector<double> viaServer;
    for (int round = 0; round < kRounds; ++round) {
        // The clock covers everything up to the answer of EndSaveGroup, including the building of
        // the argument lists.
        const auto t0 = std::chrono::steady_clock::now();
        if (call(disp::BeginSaveGroup, {op, company, -9}).last().toInt() < 0)
            fail("no save group");
        const QVariant n = call(disp::GetNewBillNumber, {op, company, QString(), 2, 112, QString(), QString(), QString()}).last();
        d.number = QStringLiteral("JH-") + n.toString();
        // The rows carry this id, so the master's answer has to be waited for before any row can
        // be sent.
        const qint64 id = call(disp::SaveBillMaster, sellbuy::DraftMasterArgs(d)).last().toLongLong();
        if (id <= 0)
            fail("the master was refused");
        // The rows as the window sends them: one behind the other, each answer read in turn.
        QList<QVariantList> rows;
        for (const sellbuy::DraftRow& r : d.rows)
            rows << sellbuy::DraftRowArgs(d, id, r);
        // One refused row ends the program: a round with fewer stored rows would look faster than
        // it is.
        if (!bench::saveRows(link.conn, rows))
            fail("a row was refused");
        if (call(disp::EndSaveGroup, {op, company, 1, -9}).last().toInt() < 0)
            fail("the group was not kept");
        viaServer.push_back(bench::msSince(t0));
    }
    // Counted before the raw inserts start, because those also write type 112 with Draft 1 and
    // would be included here.
    if (server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID IN (SELECT BillID FROM AAAAABG WHERE BillType = 112 AND Draft = 1)"))
            .toInt()
        != kRounds * kRows)
        fail("the drafts do not hold their rows");
    const auto [serverP50, serverP99] = bench::medianAndP99(viaServer);

    // A second connection to the file the server still has open. With the busy timeout it waits up
    // to five seconds for a lock before giving up. Functions registered with SQLite belong to one
    // connection, so this one gets its own set.
    sqlite3* direct = nullptr;
    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &direct) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(direct, 5000);
    tsql::installFunctions(direct);
    sqlite3_stmt* master = nullptr;
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(direct, "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, Summary, StockID, SumTo, CompanyID) "
                               "VALUES (?, 112, 1, '2026-01-05', ?, '从【】购进【】等:', '', ?, '00001')", -1, &master, nullptr);
    sqlite3_prepare_v2(direct, "INSERT INTO AAAAAAR (BillDetailID, BillID, AccountID, WareID, StockID, Quantity, Price, SumTo, TaxPrice, "
                               "TaxSumTo, DiscountPrice, DiscountSumTo, Orientation, BillType, Date, CompanyID) "
                               "VALUES (?, ?, '0000100001', ?, ?, ?, ?, ?, ?, ?, ?, ?, 1001, 112, '2026-01-05', '00001')", -1, &row, nullptr);
    // A failed prepare leaves its statement null, so this test covers both.
    if (!master || !row)
        fail(sqlite3_errmsg(direct));
    // Both counters are raised before use, so the first raw bill is 900000001. The closing check
    // finds the raw rows by BillID > 900000000 and depends on this start value.
    sqlite3_int64 nextBill = 900000000, nextRow = 900000000;
    std::vector<double> raw;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        // One transaction holds the master and its 500 rows, so 501 inserts share a single commit,
        // as the calls of a round share one save group. IMMEDIATE takes the write lock here and
        // not at the first insert.
        sqlite3_exec(direct, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const sqlite3_int64 bill = ++nextBill;
        const QByteArray number = "RAW-" + QByteArray::number(bill);
        sqlite3_bind_int64(master, 1, bill);
        sqlite3_bind_text(master, 2, number.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(master, 3, sellbuy::DraftTotal(d.rows));
        if (sqlite3_step(master) != SQLITE_DONE)
            fail(sqlite3_errmsg(direct));
        // A statement has to be reset before it accepts new values. The reset keeps the old ones,
        // so each round binds all three parameters again.
        sqlite3_reset(master);
        for (const sellbuy::DraftRow& r : d.rows) {
            const QByteArray ware = r.wareId.toUtf8(), stock = r.stockId.toUtf8();
            sqlite3_bind_int64(row, 1, ++nextRow);
            sqlite3_bind_int64(row, 2, bill);
            sqlite3_bind_text(row, 3, ware.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(row, 4, stock.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(row, 5, r.quantity);
            // Parameters are numbered by question mark, and the literal account does not count: 6,
            // 8 and 10 are Price, TaxPrice and DiscountPrice, while 7, 9 and 11 are the matching
            // sums.
            for (int p : {6, 8, 10})
                sqlite3_bind_double(row, p, r.price);
            for (int p : {7, 9, 11})
                sqlite3_bind_double(row, p, r.amount);
            if (sqlite3_step(row) != SQLITE_DONE)
                fail(sqlite3_errmsg(direct));
            sqlite3_reset(row);
        }
        sqlite3_exec(direct, "COMMIT", nullptr, nullptr, nullptr);
        raw.push_back(bench::msSince(t0));
    }
    // Statements are finalized before the connection closes, since sqlite3_close refuses while any
    // are left.
    sqlite3_finalize(master);
    sqlite3_finalize(row);
    // The baseline's own result: every raw bill with all its rows.
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(direct, "SELECT COUNT(*) FROM AAAAAAR WHERE BillID > 900000000", -1, &check, nullptr);
    if (!check || sqlite3_step(check) != SQLITE_ROW || sqlite3_column_int(check, 0) != kRounds * kRows)
        fail("the raw inserts did not store every row");
    sqlite3_finalize(check);
    sqlite3_close(direct);
    // With 20 times the median is the sorted entry 10 and the p99 is entry 19 (20 * 0.99 cut to a
    // whole number), which is the slowest round.
    const auto [rawP50, rawP99] = bench::medianAndP99(raw);

    // The call count is the 500 rows plus four: begin, number, master and end. The ratio compares
    // medians only.
    std::printf("draft of a %d-row plan (%d calls in one save group): p50 %8.2f ms p99 %8.2f ms   raw inserts in one transaction: "
                "p50 %8.2f ms p99 %8.2f ms   ratio p50 %5.2fx   aim <= 10x, p99 < 1500 ms\n",
                kRows, kRows + 4, serverP50, serverP99, rawP50, rawP99, serverP50 / rawP50);
    return 0;
}
