/*
 * Fills account-set databases with stock data by direct SQL, bypassing the server's calls. The
 * small fixture inserts its master data, then sends each movement through the engine, so the lots
 * are the engine's own work. The benchmark generator writes movements and lots itself with
 * set-based inserts. The three helpers at the end add rows beside an already built fixture and
 * need the ids it returns. Both builders work in one transaction, so other connections see nothing
 * until the commit.
 */
#include "StockQueryFixture.h"
#include "StockMoves.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <stdexcept>

namespace testkit {

namespace {

// Books one movement through the engine as a bill of its own. The quantity is signed: receipts are
// positive and carry their value in sumTo, issues are negative and pass 0. The mode has to agree
// with the CostingMode in the ware's row, since it is handed to the engine separately.
void book(tarvo::Db& db, const StockQueryFixture& fx, const QString& date, int billType, const QString& ware, int mode,
          const QString& store, const QString& position, double q, double sumTo, const QString& block = QString())
{
    // The counter lives as long as the process, so a second fixture built in the same test program
    // continues the bill ids and does not restart at 1.
    static qint64 bill = 0;
    tarvo::engine::Movement m;
    m.lot.company = fx.company;
    m.lot.ware = ware;
    m.lot.store = store;
    m.lot.position = position;
    m.lot.blockNumber = block;
    m.costingMode = mode;
    m.quantity = q;
    m.sumTo = sumTo;
    m.billId = ++bill;
    m.billType = billType;
    m.date = date;
    const tarvo::engine::MoveOutcome o = tarvo::engine::move(db, m);
    // A refusal throws before the builder reaches its COMMIT, so a test never goes on with half
    // the movements.
    if (o.code != 0)
        throw std::runtime_error("stock query fixture: a movement was refused");
}

} // namespace

// Expects an account set without these ids: the rows are plain inserts with fixed keys, which must
// stay equal to the defaults in StockQueryFixture. Master data comes first, then the movements in
// date order, then the serials, which are read off the booked lots.
StockQueryFixture buildStockQueryFixture(const QString& databaseFile)
{
    StockQueryFixture fx;
    tarvo::Db db;
    db.open(databaseFile, false);
    // SQLite registers functions per connection, so this newly opened one needs them installed
    // before the statements run.
    tsql::installFunctions(db.handle());
    // Takes the write lock at once, so a running server that is writing is met here and not
    // halfway through the inserts.
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // A child's SelfID is its parent's plus five digits, and NodeSum is the number of direct
    // children; a row added under a class needs both kept in step. CostingMode is 0 for A, 1 for B
    // and 3 for C, as booked below.
    db.exec(QStringLiteral(
        "INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES "
        "('00001', '00000', 2, 'SC', '门店仓'), ('0000100001', '00001', 0, 'S1', '一号仓'), "
        "('0000100002', '00001', 0, 'S2', '二号仓'), ('00002', '00000', 0, 'S3', '总仓');"
        "INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID) VALUES "
        "('00001', '00000', 'P1', '甲货位', '0000100001'), ('00002', '00000', 'P2', '乙货位', '0000100001'), "
        "('00003', '00000', 'P3', '丙货位', '0000100002');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, CostingMode, StrictSerial, IsServiceWare, "
        "PrepPrice1, PrepPrice2, PrepPrice3, PriceRetail, IntoPrice, WarningDown, UnitName0) VALUES "
        "('00001', '00000', 3, 'C1', '饮料类', 0, 0, 0, 0, 0, 0, 0, 0, 0, ''), "
        "('0000100001', '00001', 0, 'C1A', '可乐', 0, 0, 0, 12, 11, 10, 15, 8, 20, '瓶'), "
        "('0000100002', '00001', 0, 'C1B', '雪碧', 1, 0, 0, 6, 5, 4, 7, 3, 0, '瓶'), "
        "('0000100003', '00001', 0, 'C1F', '果汁', 0, 0, 0, 9, 9, 9, 9, 9, 0, '瓶'), "
        "('00002', '00000', 3, 'C2', '器具类', 0, 0, 0, 0, 0, 0, 0, 0, 0, ''), "
        "('0000200001', '00002', 0, 'C2C', '药箱', 3, 0, 0, 30, 28, 26, 35, 21, 0, '个'), "
        "('0000200002', '00002', 0, 'C2D', '手机', 0, 1, 0, 150, 140, 130, 180, 100, 1, '台'), "
        "('0000200003', '00002', 0, 'C2E', '安装费', 0, 0, 1, 0, 0, 0, 50, 0, 0, '次');"
        "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER';"
        // Every ware carries its index id, by which the class-summing forms match figures to rows.
        "UPDATE AAAAAFT SET IndexID = rowid + 1000 WHERE SelfID <> '00000' AND IndexID = 0;"));
    // Three dates give a query by date different answers: A at S1/P1 stands at 10 after the first,
    // 6 after the second and 7 after the third.
    const QString d1 = QStringLiteral("2024-03-01"), d2 = QStringLiteral("2024-03-10"), d3 = QStringLiteral("2024-03-20");
    book(db, fx, d1, 11, fx.a, 0, fx.s1, fx.p1, 10, 80);
    book(db, fx, d1, 11, fx.a, 0, fx.s2, fx.p3, 5, 45);
    book(db, fx, d1, 11, fx.a, 0, fx.s3, QString(), 1, 8);
    book(db, fx, d1, 11, fx.b, 1, fx.s1, QString(), 4, 12);
    // The two batches share ware, store and position and differ in block number and unit cost: 40
    // / 2 = 20 against 66 / 3 = 22. Merging them would change the figures.
    book(db, fx, d1, 11, fx.c, 3, fx.s2, fx.p3, 2, 40, QStringLiteral("B1"));
    book(db, fx, d1, 11, fx.c, 3, fx.s2, fx.p3, 3, 66, QStringLiteral("B2"));
    book(db, fx, d1, 11, fx.d, 0, fx.s1, fx.p2, 2, 200);
    // The issues come after the receipts they draw on, and C's names batch B1, so B1 falls from 2
    // to 1 while B2 keeps its 3.
    book(db, fx, d2, 14, fx.a, 0, fx.s1, fx.p1, -4, 0);
    book(db, fx, d2, 14, fx.b, 1, fx.s1, QString(), -1, 0);
    book(db, fx, d2, 14, fx.c, 3, fx.s2, fx.p3, -1, 0, QStringLiteral("B1"));
    book(db, fx, d3, 15, fx.a, 0, fx.s1, fx.p1, 1, 8);
    // Gives each lot of D two serials by joining it with the numbers 1 and 2. D has one lot of
    // quantity 2, so serials and stock agree; a change to D's booked quantity needs the same
    // change here. It must follow the bookings, because it reads the lots they leave.
    db.run(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID, IndexID) SELECT 'SN' || IndexID || X.n, WareID, "
                          "StockID, CompanyID, IndexID FROM AAAAAEY, (SELECT 1 AS n UNION ALL SELECT 2) X WHERE WareID = ?"),
           {fx.d});
    db.exec(QStringLiteral("COMMIT"));
    return fx;
}

StockQueryFixture buildStockQueryFixture(const TestServer& server)
{
    return buildStockQueryFixture(server.databaseFile());
}

// Sizes should be at least 1, because the recursive queries yield their first row before testing
// the limit. The steps build on each other: classes, wares, child counts, stores, movements, and
// last the lots summed from those movements.
void buildStockQueryBench(const QString& databaseFile, int wares, int classes, int stores, int moves)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    // Integer division rounds the class count: 100 gives 10 top classes of 10, while 25 gives 2 of
    // 12, so 24 second-level classes.
    const int top = std::max(1, classes / 10);
    const int perTop = std::max(1, classes / top);
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Classes: `top` at the first level, `perTop` under each; wares spread over the second level.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName) "
                          "SELECT printf('%05d', i), '00000', ?, 'K' || i, '类' || i FROM n"),
           {top, perTop});
    // Quotient and remainder by perTop form the two id parts: with perTop 10, i = 23 becomes
    // 0000300004 under 00003. The NodeSum of 1 is provisional and is replaced once the wares
    // exist.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                          "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName) "
                          "SELECT printf('%05d%05d', i / ? + 1, i % ? + 1), printf('%05d', i / ? + 1), 1, 'K' || i, '子类' || i FROM n"),
           {top * perTop, perTop, perTop, perTop});
    // Wares are dealt round the second-level classes in turn. With 10 top classes of 10, i = 123
    // has c = 23 and becomes the second ware of class 0000300004, 000030000400002. The parameters
    // bind in the order of the question marks, so the list must follow any change to the text.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                          "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PrepPrice1, PrepPrice2, PrepPrice3, "
                          "PriceRetail, IntoPrice, UnitName0) "
                          "SELECT printf('%05d%05d%05d', c / ? + 1, c % ? + 1, i / ? + 1), printf('%05d%05d', c / ? + 1, c % ? + 1), 0, "
                          "'W' || i, '商品' || i, 10 + i % 7, 9 + i % 7, 8 + i % 7, 12 + i % 7, 6 + i % 7, '个' "
                          "FROM (SELECT i, i % ? AS c FROM n)"),
           {wares, perTop, perTop, top * perTop, perTop, perTop, top * perTop});
    // With fewer wares than classes, some classes get 0 here and look like leaves, which is why
    // the ware list below also checks the id's length.
    db.run(QStringLiteral("UPDATE AAAAAFT SET NodeSum = (SELECT COUNT(*) FROM AAAAAFT X WHERE X.ParentID = AAAAAFT.SelfID) "
                          "WHERE length(SelfID) = 10"));
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName) SELECT printf('%05d', i), '00000', 'S' || i, "
                          "'仓' || i FROM n"),
           {stores});
    // Movements: a ware, a store, a day of 2024; receipts mostly, some issues.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.bench_ware; CREATE TEMP TABLE bench_ware (k INTEGER PRIMARY KEY, SelfID TEXT);"));
    // Numbers the wares from 0 without gaps, so a remainder by the ware count finds exactly one
    // ware for each movement.
    db.run(QStringLiteral("INSERT INTO temp.bench_ware (k, SelfID) SELECT row_number() OVER (ORDER BY SelfID) - 1, SelfID FROM AAAAAFT "
                          "WHERE NodeSum = 0 AND length(SelfID) = 15"));
    // The multipliers scatter days, stores and wares without randomness, so equal sizes give equal
    // data. Every fourth row issues 1 for 6, the others receive 3 for 18. With 10 stores, i = 3 is
    // an issue on bill 1, on 2024-11-29 (day offset 333), in store 00004. Ten rows share a bill id
    // although their types and dates differ.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                          "INSERT INTO tv_stock_move (BillID, BillType, Date, CompanyID, WareID, StockID, Quantity, SumTo) "
                          "SELECT i / 10 + 1, CASE WHEN i % 4 = 3 THEN 14 ELSE 11 END, date('2024-01-01', '+' || (i * 7919 % 366) || ' days'), "
                          "'00001', w.SelfID, printf('%05d', (i * 31) % ? + 1), CASE WHEN i % 4 = 3 THEN -1 ELSE 3 END, "
                          "CASE WHEN i % 4 = 3 THEN -6 ELSE 18 END FROM n JOIN temp.bench_ware w ON w.k = (i * 2654435761) % ?"),
           {moves, stores, wares});
    // The fixed price 6 holds because receipts (18 / 3) and issues (6 / 1) have the same unit
    // cost; two receipts and an issue leave 5 for 30. Changing either value above means changing
    // it here.
    db.run(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, WareOrder, Price, Quantity, SumTo) "
                          "SELECT CompanyID, WareID, StockID, 1, 6, SUM(Quantity), SUM(SumTo) FROM tv_stock_move "
                          "GROUP BY CompanyID, WareID, StockID"));
    db.exec(QStringLiteral("COMMIT"));
}

// Ware A's movements get colours and sizes from the posted rows behind them: the purchases at S1
// and S2 and the sale red L, the purchase at S3 blue M; the return keeps none.
void colourStockQueryFixture(const TestServer& server, const StockQueryFixture& fx)
{
    // Links each movement to a row by a detail id made from its MoveID, 501 for MoveID 1, so the
    // update has to precede the inserts that select ids above 500. The sign picks the table:
    // receipts go to AAAAAAP, issues to AAAAABB.
    server.sql(QStringLiteral("INSERT INTO AAAAACC (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'R', '红'), "
                              "('00002', '00000', 'B', '蓝');"
                              "INSERT INTO AAAAAEC (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'L', '大'), "
                              "('00002', '00000', 'M', '中');"
                              "UPDATE tv_stock_move SET BillDetailID = 500 + MoveID WHERE WareID = '%1' AND BillType <> 15;"
                              "INSERT INTO AAAAAAP (BillDetailID, BillID, BillType, WareID, StockID, ColorID, SizeID) "
                              "SELECT BillDetailID, BillID, BillType, WareID, StockID, CASE WHEN StockID = '%2' THEN '00002' ELSE '00001' END, "
                              "CASE WHEN StockID = '%2' THEN '00002' ELSE '00001' END FROM tv_stock_move WHERE BillDetailID > 500 AND Quantity > 0;"
                              "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, ColorID, SizeID) "
                              "SELECT BillDetailID, BillID, BillType, WareID, StockID, '00001', '00001' FROM tv_stock_move "
                              "WHERE BillDetailID > 500 AND Quantity < 0")
                   .arg(fx.a, fx.s3));
}

// Batch "B7" of ware C bought at S2, partly sold and partly returned; batch "B8" bought too; a
// draft and a bill after the period that the tracking never lists.
void addStockQueryBatchBills(const TestServer& server, const StockQueryFixture& fx)
{
    // Quantities are positive on sale and return alike, so the direction comes from BillType: B7
    // nets 5 - 3 + 2 = 4. Draft 2 marks the posted bills and 1 the draft. The ids stay clear of
    // those the drafts helper uses, so both can run on one account set.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName, Linkman) VALUES ('00001', '00000', 'G1', '甲供应商', '李四');"
        "INSERT INTO AAAAABG (BillID, BillType, Number, Date, ClientID, PersonID, Draft, CompanyID) VALUES "
        "(9001, 112, 'JH-1', '2024-04-01', '00001', '00001', 2, '00001'), (9002, 115, 'XS-1', '2024-04-05', '00001', '00001', 2, '00001'), "
        "(9003, 116, 'XT-1', '2024-04-07', '00001', '00001', 2, '00001'), (9004, 112, 'JH-2', '2024-04-02', '00001', '00001', 2, '00001'), "
        "(9005, 115, 'XS-2', '2024-04-06', '00001', '00001', 1, '00001'), (9006, 115, 'XS-3', '2024-05-06', '00001', '00001', 2, '00001');"
        "INSERT INTO AAAAAAP (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, SumTo, BlockNumber, GermNumber, "
        "ProduceDate) VALUES (9101, 9001, 112, '%1', '%2', '00001', 5, 100, 'B7', 'G1', '2024-01-01'), "
        "(9104, 9004, 112, '%1', '%2', '00001', 1, 22, 'B8', '', '2024-01-02');"
        "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, SumTo, BlockNumber, GermNumber) VALUES "
        "(9102, 9002, 115, '%1', '%2', '00001', 3, 90, 'B7', 'G1'), (9103, 9003, 116, '%1', '%2', '00001', 2, 60, 'B7', 'G1'), "
        "(9105, 9005, 115, '%1', '%2', '00001', 1, 30, 'B7', 'G1'), (9106, 9006, 115, '%1', '%2', '00001', 1, 30, 'B7', 'G1')")
                   .arg(fx.c, fx.s2));
}

// Drafts and orders beside the fixture's stock: a draft purchase of A (3 in, 1.5 reference) and a
// draft sale of B (1 out) at S1; an open purchase order of A (6 ordered, 2 delivered) and an open
// sale order of C (4, 1 delivered); a finished order of A and an order closed by its user, which
// count nowhere.
void addStockQueryDraftsAndOrders(const TestServer& server, const StockQueryFixture& fx)
{
    // Open remainders are ordered less delivered: A 6 - 2 = 4 with reference 3 - 1 = 2, and C 4 -
    // 1 = 3. The closed orders, 9 of A by OrderOver and 7 of C by UserOver, would turn these into
    // 13 and 10 if a query counted them.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABG (BillID, BillType, Number, Date, Draft, CompanyID) VALUES (9501, 112, 'D-1', '2024-04-01', 1, '00001'), "
        "(9502, 115, 'D-2', '2024-04-02', 1, '00001');"
        "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, StockID, CompanyID, Quantity, ReferQuantity) VALUES "
        "(9601, 9501, '%1', '%3', '00001', 3, 1.5), (9602, 9502, '%2', '%3', '00001', 1, 0);"
        "INSERT INTO AAAAABJ (BillID, BillType, Number, Date, Draft, OrderOver, UserOver, CompanyID) VALUES "
        "(9511, 111, 'O-1', '2024-04-03', 0, 0, 0, '00001'), (9512, 114, 'O-2', '2024-04-03', 0, 0, 0, '00001'), "
        "(9513, 111, 'O-3', '2024-04-03', 0, 1, 0, '00001'), (9514, 114, 'O-4', '2024-04-03', 0, 0, 1, '00001');"
        "INSERT INTO AAAAAAX (BillDetailID, BillID, WareID, StockID, Quantity, ReferQuantity, ToQuantity, ToReferQuantity) VALUES "
        "(9611, 9511, '%1', '%3', 6, 3, 2, 1), (9612, 9512, '%4', '%3', 4, 0, 1, 0), (9613, 9513, '%1', '%3', 9, 0, 0, 0), "
        "(9614, 9514, '%4', '%3', 7, 0, 0, 0)")
                   .arg(fx.a, fx.b, fx.s1, fx.c));
}

} // namespace testkit
