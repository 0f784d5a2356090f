// Production templates, two measurements, each beside its baseline in the same run:
// 1. The template list of 5,000 templates: QueryProduceTemplates' list read and the fetch of its
//    rows into a client dataset, beside the same SELECT stepped in SQLite with every cell read.
//    Aim: < 200 ms, at most 2x the SELECT.
// 2. 生成草稿 of a 50-row template as the editor sends it in its save group (GetNewBillNumber,
//    SaveBillMaster, 50 x (GetWareStock + SaveBillDetail), the product's SaveBillDetail), beside
//    the same number of round trips answered by a bare loopback echo plus the raw writes of the
//    draft (its master and 51 rows in one transaction). Aim: < 1 s, at most 3x.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "LoopbackEcho.h"
#include "ProdTemplates.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include "uBill_ProdTempletRules.h"
#include <QApplication>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kTemplates = 5000;
// Sets both the rows of the draft and the materials seeded with stock. The seeding recursion
// starts at 0 and stops at kRows - 1, giving M0 to M49, the very names the draft rows ask for.
constexpr int kRows = 50;
constexpr int kRounds = 30;

// Ends the process with status 1, so code after a check can rely on that check having held.
void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testkit::TestServer server;
    // 500 product wares, 50 materials with stock in K1, 5,000 templates of company 00001.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '原料库'), ('K2', '00000', '成品库');"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, Standard, UnitName0, WareType, ProducingArea) "
        "SELECT 'P' || i, '00000', 'P' || i, '成品' || i, 'S-' || i, '台', 'T' || i, '本地' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) SELECT 'M' || i, '00000', 'M' || i, '材料' || i, '个' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO AAAAAEY (IndexID, CompanyID, WareID, StockID, PositionID, Quantity, Price, SumTo, StockType, BuyInputDate) "
        "SELECT 1000 + i, '00000', 'M' || i, 'K1', '', 1000000, 2, 2000000, 0, '2024-01-01' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
        "INSERT INTO tv_prod_template (CompanyID, Name, WareID, StockID, StockID2, MakeQuantity) "
        "SELECT '00001', '模板' || i, 'P' || (i % 500), 'K1', 'K2', i % 7 FROM n;")
                   .arg(kRows - 1)
                   .arg(kTemplates));

    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    const QString op = QStringLiteral("00000");
    // Returns the argument list as the server sends it back; the checks below read the result code
    // from its last element.
    auto call = [&](int disp, const QVariantList& a) { return link.conn.Call(disp, QString(), a); };

    // 1. The list.
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    const QVariantList listArgs = prodtemplet::CallArgs(prodtemplet::TCall::ReadHeads, op, QStringLiteral("00001"), {});
    int listed = 0;
    // The call runs the query on the server and Open fetches its rows. Close has to come first,
    // because opening a dataset that is already open would fetch nothing new.
    auto list = [&] {
        if (call(disp::QueryProduceTemplates, listArgs).last().toInt() != 0)
            fail("the list was refused");
        ds.Close();
        ds.Open();
        listed = ds.RecordCount();
    };
    // An untimed first run, which also proves that all 5,000 templates arrive before anything is
    // measured.
    list();
    if (listed != kTemplates)
        fail("the list did not bring every template");
    const double listMs = bench::medianMs(9, list);

    sqlite3* direct = nullptr;
    if (sqlite3_open(server.databaseFile().toUtf8().constData(), &direct) != SQLITE_OK)
        return 1;
    // The server has the same file open, so this connection waits up to 5 seconds for a lock
    // instead of failing at once with a busy error.
    sqlite3_busy_timeout(direct, 5000);
    tsql::installFunctions(direct);
    QVariantList binds;
    // Fills binds as well as returning the text, so it must run before the statement is stepped.
    const QString sql = tarvo::engine::prodTemplateListSql(QStringLiteral("00001"), binds);
    qint64 sink = 0;
    int stepped = 0;
    const double selectMs = bench::medianMs(9, [&] { stepped = bench::stepEveryCellOf(direct, sql, binds, &sink); });
    // Both sides must deliver the same number of rows, otherwise the ratio would mean nothing.
    if (stepped != kTemplates)
        fail("the baseline SELECT did not step every template");

    // 2. The draft of a 50-row template, as the editor sends it.
    prodtemplet::TDraft d;
    d.OperatorID = op;
    // Reuses the operator's text 00000, which is also the company the stock rows were seeded
    // under; the templates themselves belong to 00001.
    d.CompanyID = op;
    d.BillDate = QStringLiteral("2024-03-01");
    d.OutStockID = QStringLiteral("K1");
    d.InStockID = QStringLiteral("K2");
    d.ProductID = QStringLiteral("P1");
    d.MakeQuantity = 3;
    QList<prodtemplet::TRow> rows;
    for (int i = 0; i < kRows; ++i) {
        prodtemplet::TRow r;
        r.WareID = QStringLiteral("M%1").arg(i);
        // Quantities cycle through 1, 2 and 3 per product made. With 3 products to make, row 4
        // needs 3 x 2 = 6, the figure the raw baseline writes for it.
        r.Quantity = 1 + i % 3;
        rows << r;
    }
    // Reset at the start of each round, so after the loop it holds the calls of one draft: 3 up to
    // the master, 2 for each of the 50 rows, 1 for the product and 1 to end the group, 105 in all.
    int calls = 0;
    std::vector<double> viaServer;
    for (int round = 0; round < kRounds; ++round) {
        calls = 0;
        auto counted = [&](int disp, const QVariantList& a) {
            ++calls;
            return call(disp, a);
        };
        const auto t0 = std::chrono::steady_clock::now();
        if (counted(disp::BeginSaveGroup, {op, op, -9}).last().toInt() < 0)
            fail("no save group");
        // The number returned is not used; the call is here because its round trip is part of what
        // the editor sends.
        counted(disp::GetNewBillNumber, {op, op, QString(), 2, 135, QString(), QString(), QString()});
        // The last element is the id of the new bill, which every detail row below needs. Zero
        // counts as a refusal here, whereas the detail calls are refused only below zero.
        const int id = counted(disp::SaveBillMaster, prodtemplet::DraftMasterArgs(d)).last().toInt();
        if (id <= 0)
            fail("the master was refused");
        for (const prodtemplet::TRow& r : rows) {
            // The cost of the material is read from element 13 of the reply and passed on to its
            // detail row, so the two calls cannot be swapped. A shorter reply would yield a cost
            // of 0, since value() returns an empty variant when out of range.
            const double cost = counted(disp::GetWareStock, prodtemplet::DraftCostArgs(d, r)).value(13).toDouble();
            if (counted(disp::SaveBillDetail, prodtemplet::DraftMaterialArgs(d, id, r, cost)).last().toInt() < 0)
                fail("a row was refused");
        }
        if (counted(disp::SaveBillDetail, prodtemplet::DraftProductArgs(d, id)).last().toInt() < 0)
            fail("the product row was refused");
        // The 1 asks for the group to be committed. The reply is not looked at here; the row count
        // after the loop shows whether the drafts were kept.
        counted(disp::EndSaveGroup, {op, op, 1, -9});
        viaServer.push_back(bench::msSince(t0));
    }
    // Expects 30 x 51 = 1,530 rows. This has to run before the raw writes, which insert bills of
    // the same type and draft state and would be counted too.
    if (server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID IN (SELECT BillID FROM AAAAABG WHERE BillType = 135 AND Draft = 1)"))
            .toInt()
        != kRounds * (kRows + 1))
        fail("the drafts do not hold their rows");
    const auto [serverP50, serverP99] = bench::medianAndP99(viaServer);

    bench::LoopbackEcho echo;
    const double echoUs = echo.roundTripUs(2000);
    sqlite3_stmt* master = nullptr;
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(direct, "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, StockID, StockID2, ifcheck, CompanyID) "
                               "VALUES (?, 135, 1, '2024-03-01', 'K1', 'K2', '1', '00000')", -1, &master, nullptr);
    sqlite3_prepare_v2(direct, "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, SumTo, Orientation, StockID, "
                               "StockID2, CompanyID) VALUES (?, ?, ?, ?, 2, ?, ?, 'K1', 'K2', '00000')", -1, &row, nullptr);
    // A statement that fails to prepare is left null, so this one test covers both.
    if (!master || !row)
        fail(sqlite3_errmsg(direct));
    // The raw rows take ids from 900000001 upwards, a high range of their own.
    sqlite3_int64 nextBill = 900000000, nextRow = 900000000;
    std::vector<double> raw;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        // Takes the write lock at the start, so any wait for it happens here and not at the first
        // insert.
        sqlite3_exec(direct, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const sqlite3_int64 bill = ++nextBill;
        sqlite3_bind_int64(master, 1, bill);
        if (sqlite3_step(master) != SQLITE_DONE)
            fail(sqlite3_errmsg(direct));
        // A stepped statement must be reset before new values can be bound to it; the same holds
        // for the row statement below.
        sqlite3_reset(master);
        // Runs one step past the materials: rows 0 to 49 are M0 to M49 and row 50 is the product
        // P1, written with orientation 1002 instead of 1001.
        for (int i = 0; i <= kRows; ++i) {
            const QByteArray ware = i < kRows ? QByteArray("M") + QByteArray::number(i) : QByteArray("P1");
            sqlite3_bind_int64(row, 1, ++nextRow);
            sqlite3_bind_int64(row, 2, bill);
            // SQLITE_TRANSIENT makes SQLite copy the text, since the byte array lasts only for
            // this pass of the loop.
            sqlite3_bind_text(row, 3, ware.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(row, 4, 3.0 * (1 + i % 3));
            sqlite3_bind_double(row, 5, 6.0 * (1 + i % 3));
            sqlite3_bind_int(row, 6, i < kRows ? 1001 : 1002);
            if (sqlite3_step(row) != SQLITE_DONE)
                fail(sqlite3_errmsg(direct));
            sqlite3_reset(row);
        }
        sqlite3_exec(direct, "COMMIT", nullptr, nullptr, nullptr);
        // Adds the wire cost of one draft to its raw writes, converting microseconds to
        // milliseconds: 105 calls at 40 us would add 4.2 ms. The echo time is a single figure, so
        // the spread between p50 and p99 comes from the writes alone.
        raw.push_back(bench::msSince(t0) + calls * echoUs / 1000.0);
    }
    // Both statements must be finalized first, because sqlite3_close refuses to close a connection
    // that still has some.
    sqlite3_finalize(master);
    sqlite3_finalize(row);
    sqlite3_close(direct);
    const auto [rawP50, rawP99] = bench::medianAndP99(raw);

    std::printf("template list of %d (1113 R Master + fetch): %8.2f ms   SELECT stepped: %8.2f ms   ratio %5.2fx   aim < 200 ms, <= 2x\n",
                kTemplates, listMs, selectMs, listMs / selectMs);
    std::printf("draft of a %d-row template (%d calls): p50 %8.2f ms p99 %8.2f ms   echo x %d + raw writes: p50 %8.2f ms p99 %8.2f ms   "
                "ratio p50 %5.2fx p99 %5.2fx   aim < 1000 ms, <= 3x\n",
                kRows, calls, serverP50, serverP99, calls, rawP50, rawP99, serverP50 / rawP50, serverP99 / rawP99);
    return 0;
}
