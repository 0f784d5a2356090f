// The retail closing and the retail statistics on a large till history, over loopback through
// the client's wire classes, each beside its raw baseline in the same run.
//
// The set: 200 wares, 3 stores for retail, 5 handlers, stock bought by three posted purchases;
// 20,000 sealed retail sales of 5 goods rows and a cash row each (100,000 goods rows) over 20
// days, generated straight into the account set.
// - Statistics to the first screen (the call and the first packet): 'P' (aim < 300 ms) and 'Y'
//   (aim < 1 s), each against its aggregate stepped in SQLite (aim <= 2x).
// - The closing of the first 10 days (10,000 records, 50,000 rows) by handler, posted, then
//   numbered as the closing form numbers (a SELECT, then per bill a number request and an
//   UPDATE), against the same writes stepped in SQLite on a second set made alike: per group, in
//   one transaction, the merged rows written and moved to the posted rows, a lot and a stock move
//   per row, the ledger lines and balances, the bill and its records marked (aim <= 10x, < 60 s).
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

// The fixture's SQL, the messages and the final check are all worked out from these three, so the
// set can be resized here; the ten-day closing stays half of the records, as they are spread
// evenly over 20 days.
constexpr int kRecords = 20000, kRows = 5, kWares = 200;

// Called for both the measured server and its twin. All values are computed from row numbers, none
// at random, so the two sets are alike and the closing on one can be compared with the direct
// writes on the other.
void generate(const testkit::TestServer& server)
{
    // The markers are %1 wares, %2 records, %3 goods rows and %4 rows to a record. Record i falls
    // on day (i - 1) * 20 / 20000, a thousand to a day, so record 10000 is the last of 2024-03-10.
    // Goods row 8 shows the rest: record 7 / 5 + 1 = 2, ware 56 + 1 = W057, store K3 like its
    // record, quantity 3, amount 30. The cash rows come last because they sum the goods rows
    // already written.
    server.sql(QStringLiteral(
                   "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                   "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'walk-in'), ('P1', '00000', 'supplier');"
                   "INSERT INTO AAAAAEO (SelfID, ParentID, LongName, ForRetail) VALUES ('K1', '00000', 'one', 1), ('K2', '00000', 'two', 1), "
                   "('K3', '00000', 'three', 1);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
                   "INSERT INTO AAAAADG (SelfID, ParentID, LongName) SELECT 'E' || i, '00000', 'clerk ' || i FROM n;"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                   "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, CostingMode) "
                   "SELECT 'W' || substr('000' || i, -3), '00000', 'A' || substr('000' || i, -3), 'ware ' || i, 'pc', 0 FROM n;"
                   // The purchases: every ware, 100,000 units in each store.
                   "WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < 3) "
                   "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) "
                   "SELECT 900000 + k, 112, 1, '2024-02-01', 'P1', 'E1', 'K' || k, '00001' FROM s;"
                   "WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < 3), "
                   "w(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM w WHERE i < %1) "
                   "INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, SumTo, TaxSumTo, Orientation) "
                   "SELECT 9000000 + k * 1000 + i, 900000 + k, 112, 'W' || substr('000' || i, -3), 'K' || k, '00001', 100000, 500000, 500000, 1001 "
                   "FROM s, w;"
                   // The till's records: sealed sales, a store, a handler and a day each.
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                   "INSERT INTO AAAAABK (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID, AuditingMan, Summary) "
                   "SELECT i, 117, 3, date('2024-03-01', '+' || ((i - 1) * 20 / %2) || ' days'), 'C1', 'E' || (i % 5 + 1), "
                   "'K' || (i % 3 + 1), '00001', '00000', '零售业务：' FROM n;"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
                   "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, Price, Discount, SumTo, "
                   "DiscountSumTo, TaxSumTo, UnitRate, Orientation) "
                   "SELECT 100000 + i, (i - 1) / %4 + 1, 117, 'W' || substr('000' || ((i * 7) % %1 + 1), -3), 'K' || (((i - 1) / %4 + 1) % 3 + 1), "
                   "'00001', 1 + i % 3, 10, 1, 10 * (1 + i % 3), 10 * (1 + i % 3), 10 * (1 + i % 3), 1, 1001 FROM n;"
                   "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, AccountID, CompanyID, SumTo, DiscountSumTo, Orientation) "
                   "SELECT 1000000 + BillID, BillID, 117, '0000100003', '00001', SUM(TaxSumTo), SUM(TaxSumTo), 1010 FROM AAAAAAZ "
                   "GROUP BY BillID;")
                   .arg(kWares)
                   .arg(kRecords)
                   .arg(kRecords * kRows)
                   .arg(kRows));
}

// Posts the bills 900001 to 900003 that generate wrote, one for each store. It has to run on both
// sets before the closing, which sells from the stock they bring. Stops at the first purchase that
// is refused.
bool postPurchases(bench::ServerLink& link)
{
    for (int k = 1; k <= 3; ++k) {
        const QVariantList r = link.conn.Call(disp::PostSavedBill, QString(),
                                              {QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("MV"), 900000 + k, 112, 0, 0,
                                               -9, QString(), QString(), QString(), QString()});
        // The result comes back in the argument list, in the eighth place, which went out as -9; 0
        // means the bill was posted.
        if (r.value(7).toInt() != 0) {
            std::fprintf(stderr, "purchase %d answered %d\n", k, r.value(7).toInt());
            return false;
        }
    }
    return true;
}

// Opens a connection of its own to the server's file, with the SQL functions installed for it. The
// caller owns it, and resetting the pointer closes it.
std::unique_ptr<tarvo::Db> direct(const testkit::TestServer& server)
{
    auto db = std::make_unique<tarvo::Db>();
    db->open(server.databaseFile(), false);
    tsql::installFunctions(db->handle());
    return db;
}

// The closing's writes stepped directly, group by group (type, client, date, store, handler).
int directClosing(tarvo::Db& db, const QString& from, const QString& to)
{
    // One group becomes one bill. In this set the type and the client are the same throughout, so
    // a group is a day, a store and a handler: 3 stores and 5 handlers give 15 groups a day and
    // 150 for ten days. The record IDs travel as a JSON array, which the later statements unfold
    // with json_each. Both end dates are included.
    const auto groups = db.rows(QStringLiteral("SELECT json_group_array(BillID), substr(Date, 1, 10), StockID, PersonID FROM AAAAABK "
                                               "WHERE Draft = 3 AND Date BETWEEN ? AND ? GROUP BY BillType, ClientID, substr(Date, 1, 10), "
                                               "StockID, PersonID ORDER BY MIN(BillID)"),
                               {from, to});
    // The new IDs start well above the generated ones, which end at 900003 for bills and 9003200
    // for detail rows, so the two cannot meet. They count on across the groups.
    qint64 bill = 5000000, detail = 50000000, line = 90000000;
    int written = 0;
    for (const QVariantList& g : groups) {
        // Each group is committed on its own, so a group's bill, stock, ledger lines and record
        // marks are stored together or not at all.
        tarvo::Transaction tx(db);
        const QString ids = g.value(0).toString();
        ++bill;
        db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Date, ClientID, PersonID, StockID, CompanyID, Draft, IsRetailBill, BackBillID) "
                              "VALUES (?, 115, ?, 'C1', ?, ?, '00001', 3, 1, 0)"),
               {bill, g.value(1), g.value(3), g.value(2)});
        // The INSERT numbers its rows itself: ?1 - 1 + row_number() starts at first. The first
        // group gets 50000001 onwards, and adding the returned row count to detail lets the next
        // group go on without a gap. Equal wares at the same price and discount are added up,
        // which leaves 40 rows to a group here and 6,000 for the ten days, out of 50,000 goods
        // rows.
        const qint64 first = detail + 1;
        const qint64 n = db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, Price, "
                                               "Discount, SumTo, DiscountSumTo, TaxSumTo, Orientation, Date) SELECT ?1 - 1 + row_number() OVER "
                                               "(ORDER BY MIN(BillDetailID)), ?2, 115, WareID, StockID, '00001', SUM(Quantity), Price, Discount, "
                                               "SUM(SumTo), SUM(DiscountSumTo), SUM(TaxSumTo), 1001, ?3 FROM AAAAAAZ WHERE BillID IN "
                                               "(SELECT value FROM json_each(?4)) AND Orientation = 1001 GROUP BY WareID, UnitID, Price, "
                                               "Discount, Tax, StockID"),
                                {first, bill, g.value(1), ids});
        detail += n;
        double total = 0;
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT BillDetailID, WareID, StockID, Quantity, TaxSumTo FROM AAAAAAR WHERE BillID = ?"),
                                             {bill})) {
            const double q = r.value(3).toDouble();
            // 5 is the cost of one unit in the generated purchases: 500,000 for 100,000 units.
            const double cost = q * 5;
            total += r.value(4).toDouble();
            // Takes the quantity and its cost off the balance of this ware in this store. It is an
            // UPDATE only, so the balance row must exist already.
            db.run(QStringLiteral("UPDATE AAAAAEY SET Quantity = Quantity - ?, SumTo = SumTo - ? WHERE CompanyID = '00001' AND WareID = ? "
                                  "AND StockID = ?"),
                   {q, cost, r.value(1), r.value(2)});
            db.run(QStringLiteral("INSERT INTO tv_stock_move (BillID, BillDetailID, BillType, Date, CompanyID, WareID, StockID, Quantity, SumTo) "
                                  "VALUES (?, ?, 115, ?, '00001', ?, ?, ?, ?)"),
                   {bill, r.value(0), g.value(1), r.value(1), r.value(2), -q, -cost});
            // The posted row keeps the detail ID of the merged row and stores quantity and amounts
            // as negatives, because goods leave the store.
            db.run(QStringLiteral("INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, SumTo, TaxSumTo, "
                                  "CostSumTo, Orientation) VALUES (?, ?, 115, ?, ?, '00001', ?, ?, ?, ?, 1001)"),
                   {r.value(0), bill, r.value(1), r.value(2), -q, -r.value(4).toDouble(), -r.value(4).toDouble(), -cost});
            // Two ledger lines for each row, the cost added to one account and taken from the
            // other, so that together they come to zero: 3 units give +15 and -15. The account
            // balances move along with each line.
            for (const auto& [account, v] : {std::pair{"0000400001", cost}, std::pair{"0000100001", -cost}}) {
                db.run(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, WareID, SumTo, CompanyID) "
                                      "VALUES (?, ?, 115, ?, ?, ?, ?, '00001')"),
                       {++line, bill, g.value(1), QLatin1String(account), r.value(1), v});
                db.run(QStringLiteral("UPDATE AAAAAAA SET SumTo = SumTo + ? WHERE CompanyID = '00001' AND AccountID = ?"), {v, QLatin1String(account)});
            }
            ++written;
        }
        // The bill's own lines come after its rows, since total is complete only then. Account
        // 0000100005 gets the total and gives it back, so its balance ends where it was although
        // both lines are written.
        for (const auto& [account, v] : {std::pair{"0000100005", total}, std::pair{"0000300001", total}, std::pair{"0000100003", total},
                                         std::pair{"0000100005", -total}}) {
            db.run(QStringLiteral("INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, SumTo, CompanyID) "
                                  "VALUES (?, ?, 115, ?, ?, ?, '00001')"),
                   {++line, bill, g.value(1), QLatin1String(account), v});
            db.run(QStringLiteral("UPDATE AAAAAAA SET SumTo = SumTo + ? WHERE CompanyID = '00001' AND AccountID = ?"), {v, QLatin1String(account)});
        }
        // The merged rows were only a stage on the way to the posted ones, so they go once the
        // loop has written its copies.
        db.run(QStringLiteral("DELETE FROM AAAAAAR WHERE BillID = ?"), {bill});
        // The bill gets its number in the same statement that marks it posted, so the direct side
        // needs no numbering pass afterwards.
        db.run(QStringLiteral("UPDATE AAAAABG SET Draft = 2, SumTo = ?, Number = ? WHERE BillID = ?"), {total, QStringLiteral("XS-%1").arg(bill), bill});
        // Marks the group's records as closed and ties them to their bill. main counts Draft = 2
        // on both sets to see that the same number of records was closed.
        db.run(QStringLiteral("UPDATE AAAAABK SET Draft = 2, BakBillID = ? WHERE BillID IN (SELECT value FROM json_each(?))"), {bill, ids});
        tx.commit();
    }
    // The number of posted rows, which main compares with the rows the server posted.
    return written;
}

} // namespace

// Builds two equal sets, times the statistics on the first, then closes ten days there through the
// server and on the twin directly. The statistics come first because the closing changes the Draft
// values they select by. Returns 1 if a purchase cannot be posted and 2 if a statistic or the
// closing misses its aims or its checks.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString scratch = QCoreApplication::applicationDirPath() + QStringLiteral("/retailclosing-scratch");
    QDir().mkpath(scratch);
    // Set before the test servers are made, so that temporary files which follow TMPDIR land in
    // the scratch folder beside the program and are removed with it at the end.
    qputenv("TMPDIR", scratch.toUtf8());
    const QString op = QStringLiteral("00000"), co = QStringLiteral("00001");
    int failed = 0;
    {
        // Both servers live inside this block, so they are gone before the scratch folder is
        // deleted.
        testkit::TestServer server, twin;
        server.serveWithoutLogin();
        twin.serveWithoutLogin();
        for (const testkit::TestServer* s : {&server, &twin})
            generate(*s);
        // Each server has a link of its own, and each is told which account set to use before the
        // first bill is posted.
        bench::ServerLink link(server.port()), twinLink(twin.port());
        link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
        twinLink.conn.Call(disp::CheckDatabase, QString(), {twin.accountSet(), 0, QString()});
        if (!postPurchases(link) || !postPurchases(twinLink))
            return 1;
        std::printf("load %s: %d sealed records, %d goods rows, %d wares, 3 stores\n", qPrintable(bench::loadAverage()), kRecords,
                    kRecords * kRows, kWares);

        // The statistics, to the first screen.
        auto db = direct(server);
        qint64 sink = 0;
        TClientDataSet ds;
        // The data set fetches over the same link that makes the calls, so opening it reads the
        // result of the call just made.
        ds.RemoteServer = &link.conn;
        ds.ProviderName = QStringLiteral("QueryProvider");
        // %1 and %3 take an extra column for the select list and for the grouping, %2 the Draft
        // values to count. Left empty, the statement groups by ware; with M.StockID in both it
        // groups by store and ware.
        const QString counted = QStringLiteral(
            "SELECT Z.WareID, %1 SUM(CASE WHEN M.BillType = 117 THEN Z.Quantity ELSE 0 END), SUM(CASE WHEN M.BillType = 117 THEN Z.SumTo "
            "ELSE 0 END), SUM(CASE WHEN M.BillType = 118 THEN Z.Quantity ELSE 0 END), SUM(CASE WHEN M.BillType = 118 THEN Z.SumTo ELSE 0 END), "
            "SUM(CASE WHEN M.BillType = 117 THEN Z.TaxSumTo ELSE -Z.TaxSumTo END) FROM AAAAAAZ Z JOIN AAAAABK M ON M.BillID = Z.BillID "
            "WHERE M.Draft IN (%2) AND M.BillType IN (117, 118) AND M.CompanyID = '00001' AND substr(M.Date, 1, 10) BETWEEN '2024-03-01' "
            "AND '2024-03-31' AND Z.Orientation = 1001 GROUP BY Z.WareID%3");
        // A baseline statement stands beside each mode. 'P' is one aggregate over the till's rows;
        // 'Y' wraps the aggregate by store and joins the stock held of each ware there.
        struct Stat
        {
            const char* mode;
            QString baseline;
            double aimMs;
        } stats[] = {
            {"P", counted.arg(QString(), QStringLiteral("3, 2, -100"), QString()), 300},
            {"Y",
             QStringLiteral("SELECT X.*, L.Q, L.V FROM (%1) X LEFT JOIN (SELECT WareID, StockID, SUM(Quantity) AS Q, SUM(SumTo) AS V FROM AAAAAEY "
                            "WHERE CompanyID = '00001' GROUP BY 1, 2) L ON L.WareID = X.WareID AND L.StockID = X.StockID")
                 .arg(counted.arg(QStringLiteral("M.StockID, "), QStringLiteral("3"), QStringLiteral(", M.StockID"))),
             1000},
        };
        for (const Stat& s : stats) {
            int rows = 0, directRows = 0;
            // The data set is opened without FetchAll, so the time ends with the first packet and
            // rows can be lower than the baseline's count. A refused call sets rows to -1, which
            // fails the check below however fast it was.
            auto call = [&] {
                int r = -1;
                link.intf.Invoke(disp::QueryRetailStat, op, co, QString::fromLatin1(s.mode), QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("00000"),
                                 QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), Var(r));
                ds.Close();
                ds.Open();
                rows = r == 0 ? ds.RecordCount() : -1;
            };
            // One untimed call first, which also keeps the cost of a first read out of the
            // measurement.
            call();
            const double ms = bench::bestMs(5, call);
            const double baseMs = bench::bestMs(5, [&] { directRows = bench::stepEveryCell(db->handle(), s.baseline, {}, &sink); });
            // Both sides must have returned rows, and both aims must hold: the fixed limit and
            // twice the SQLite time.
            const bool ok = rows > 0 && directRows > 0 && ms < s.aimMs && ms <= 2 * baseMs;
            failed += ok ? 0 : 1;
            std::printf("QueryRetailStat '%s' first screen %5d rows %8.2f ms   aggregate in SQLite %5d rows %8.2f ms   ratio %.2f  "
                        "(aim < %.0f ms, <= 2x) %s   load %s\n",
                        s.mode, rows, ms, directRows, baseMs, ms / std::max(baseMs, 1e-3), s.aimMs, ok ? "met" : "NOT MET",
                        qPrintable(bench::loadAverage()));
        }
        // Closes the direct connection, so that it is not open on the file while the server writes
        // the closing.
        db.reset();

        // The closing of the first ten days, by handler, posted, then numbered.
        const auto t0 = std::chrono::steady_clock::now();
        // The last argument goes out as -9 and comes back as the result at index 15, which the
        // final check wants to be 0.
        const QVariantList r = link.conn.Call(disp::MergeRetailBills, QString(),
                                              {op, co, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-10"), 0, QString(), 0, 0, 2, 0, 0,
                                               QString(), QString(), QString(), QString(), -9});
        const double mergeMs = bench::msSince(t0);
        int result = -1;
        // Picks the bills that the closing has just made: they have no number yet and a till
        // record points to them through BakBillID.
        link.intf.Invoke(disp::ExecSQL, QStringLiteral("SELECT BillID, BillType FROM AAAAABG WHERE Number = '' AND CompanyID = '00001' AND "
                                                       "BillID IN (SELECT BakBillID FROM AAAAABK)"),
                         Var(result));
        TClientDataSet bills;
        bills.RemoteServer = &link.conn;
        bills.ProviderName = QStringLiteral("QueryProvider");
        bills.Open();
        // The whole list is fetched before the loop, because the loop sends other statements over
        // the same link.
        bills.FetchAll();
        int numbered = 0;
        for (bills.First(); !bills.Eof(); bills.Next()) {
            QVariant counter;
            // One request for a number and one UPDATE for each bill, two round trips, so with 150
            // bills this pass adds 300 to the time.
            link.intf.Invoke(disp::GetNewBillNumber, op, co, QString(), 2, 115, QString(), QString(), Var(counter));
            link.intf.Invoke(disp::ExecSQL, QStringLiteral("UPDATE AAAAABG SET Number = 'XS-%1' WHERE BillID = %2")
                                                .arg(counter.toInt())
                                                .arg(bills.FieldByName(QStringLiteral("BillID"))->AsInteger()),
                             Var(result));
            // Counts only the bills whose UPDATE did not come back with a negative result.
            numbered += result >= 0 ? 1 : 0;
        }
        // Measured from the same start as mergeMs, so it includes the merge as well as the
        // numbering.
        const double closeMs = bench::msSince(t0);
        auto check = direct(server);
        const int merged = check->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 2")).toInt();
        // The join keeps the retail bills only; the rows of the three posted purchases do not
        // belong in the comparison.
        const int posted = check->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABB B JOIN AAAAABG G ON G.BillID = B.BillID WHERE G.IsRetailBill = 1")).toInt();
        check.reset();

        // The direct writes run on the twin because the first set's ten days are closed by now and
        // have no sealed records left to group.
        auto raw = direct(twin);
        const auto b0 = std::chrono::steady_clock::now();
        const int rawRows = directClosing(*raw, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-10"));
        const double rawMs = bench::msSince(b0);
        const int rawMerged = raw->scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 2")).toInt();
        raw.reset();
        // The times count only if both sides did the same work: half of the 20,000 records closed
        // on each set and as many rows posted by the server as written directly. After that come
        // the aims, one minute and ten times the direct writes.
        const bool ok = r.value(15).toInt() == 0 && merged == kRecords / 2 && rawMerged == merged && posted == rawRows && numbered > 0
            && closeMs < 60000 && closeMs <= 10 * rawMs;
        failed += ok ? 0 : 1;
        std::printf("MergeRetailBills by handler: %d records into %d bills, %d posted rows: merge %.0f ms, with numbering %.0f ms   "
                    "the same writes in SQLite %d records, %d rows %.0f ms   ratio %.2f  (aim < 60000 ms, <= 10x) %s   load %s\n",
                    merged, numbered, posted, mergeMs, closeMs, rawMerged, rawRows, rawMs, closeMs / std::max(rawMs, 1e-3),
                    ok ? "met" : "NOT MET", qPrintable(bench::loadAverage()));
    }
    // Runs after the servers' block has ended, when neither of them uses the folder any more.
    QDir(scratch).removeRecursively();
    return failed == 0 ? 0 : 2;
}
