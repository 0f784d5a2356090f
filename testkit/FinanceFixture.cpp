/*
 * Builds small, hand-checkable books by inserting waiting bills straight into the database and
 * having the engine post them. The posting helpers open their own connection, write one header
 * with its detail rows in a transaction, and pass both to postStored, which commits only a bill
 * the engine accepted. The two builders first add the base records and open the books, then call
 * those helpers in date order, because a sale draws on the stock of the purchase before it. Retail
 * records take another route: the engine's own master, row and seal calls, with no posting here.
 */
#include "FinanceFixture.h"
#include "BillStore.h"
#include "LedgerStatements.h"
#include "OpeningBooks.h"
#include "PeriodClose.h"
#include "Posting.h"
#include "RetailStore.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <stdexcept>

namespace testkit {

namespace {

// Posts the bill just stored in the open transaction and commits both.
qint64 postStored(tarvo::Db& db, tarvo::Transaction& tx, const FinanceFixture& fx, qint64 id)
{
    const tarvo::engine::BillActor who{QStringLiteral("00000"), fx.company, QStringLiteral("fixture:1")};
    const int code = tarvo::engine::postBill(db, who, id, 0).code;
    // A refused bill throws before the commit, so its header and rows are never committed.
    if (code != 0)
        throw std::runtime_error("finance fixture: posting refused bill " + std::to_string(id) + ", code " + std::to_string(code));
    tx.commit();
    return id;
}

} // namespace

// Writes the header first, then the rows that carry its id. XS-1 with goods {3, 300}, paid 100 and
// discount 10 gives a header of 300, a goods row at price 100, a cash row of 100 (1010) and a
// discount row of 10 (1011). SK-1 without goods and paid 50 gives a header of 50 and a single cash
// row of 50 (1001).
qint64 postFinanceBill(const QString& databaseFile, const FinanceFixture& fx, int type, const QString& date, const QString& number,
                       const QString& client, const QList<PostedGoods>& goods, double paid, double discount, bool prepay,
                       const QString& carrier)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    // Installed on this connection's handle, so each newly opened connection repeats the step
    // before it runs its SQL.
    tsql::installFunctions(db.handle());
    tarvo::Transaction tx(db);
    // Taken inside the transaction that inserts the bill, so choosing the id and using it belong
    // to one unit.
    const qint64 id = tarvo::engine::nextBillId(db);
    double total = 0;
    for (const PostedGoods& g : goods)
        total += g.amount;
    // Draft 3 means waiting to post; a posted bill has 2. The header's SumTo is the goods total
    // before discount, or `paid` when there are no goods, in which case the store stays blank too.
    db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, PersonID, StockID, CompanyID, "
                          "IsPrepareBill, SumTo, Summary) VALUES (?, ?, 3, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {id, type, date, number, client, fx.staff, goods.isEmpty() ? QString() : fx.store, fx.company, prepay ? 1 : 0,
            goods.isEmpty() ? paid : total, number});
    // Updated separately, so a bill without a carrier keeps the column's default.
    if (!carrier.isEmpty())
        db.run(QStringLiteral("UPDATE AAAAABG SET FreightID = ? WHERE BillID = ?"), {carrier, id});
    // The unit price comes from the amount, 500 / 10 = 50, so a quantity must not be zero. Price
    // and tax price are equal, as are the two sums: these bills carry no tax.
    for (const PostedGoods& g : goods)
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, Quantity, Price, TaxPrice, SumTo, "
                              "TaxSumTo, Orientation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1001)"),
               {tarvo::engine::nextDetailId(db), id, type, fx.ware, fx.store, g.quantity, g.amount / g.quantity, g.amount / g.quantity,
                g.amount, g.amount});
    // A goods bill's money comes in its payment row (1010); a receipt's or payment's is its own
    // account row.
    if (paid != 0)
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES "
                              "(?, ?, ?, '0000100003', ?, ?)"),
               {tarvo::engine::nextDetailId(db), id, type, paid, goods.isEmpty() ? 1001 : 1010});
    if (discount != 0)
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES "
                              "(?, ?, ?, '000040000300006', ?, 1011)"),
               {tarvo::engine::nextDetailId(db), id, type, discount});
    return postStored(db, tx, fx, id);
}

// The lines go in as given, signs included; nothing here adds them up, and the header gets no
// SumTo. The balance check in BrokenInvariants counts accounts under 00001, 00004 and 00006 as
// plus and others as minus, so 100 on 0000100003 against 100 on 0000500001 comes to zero.
qint64 postFinanceVoucher(const QString& databaseFile, const FinanceFixture& fx, const QString& date, const QString& number,
                          const QList<VoucherLine>& lines)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    tarvo::Transaction tx(db);
    const qint64 id = tarvo::engine::nextBillId(db);
    db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, PersonID, CompanyID, Summary) VALUES "
                          "(?, 181, 3, ?, ?, ?, ?, ?)"),
           {id, date, number, fx.staff, fx.company, number});
    for (const VoucherLine& l : lines)
        db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, ClientID, SumTo, Orientation) VALUES "
                              "(?, ?, 181, ?, ?, ?, 1001)"),
               {tarvo::engine::nextDetailId(db), id, l.account, l.client, l.amount});
    return postStored(db, tx, fx, id);
}

// Two rows carry the same amount: the expense subject (1001) and the cash account (1010). The
// department goes into the header's projectid, not into the rows, so one bill belongs to one
// department at most.
qint64 postFinanceExpense(const QString& databaseFile, const FinanceFixture& fx, const QString& date, const QString& number,
                          const QString& account, double amount, const QString& department)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    tarvo::Transaction tx(db);
    const qint64 id = tarvo::engine::nextBillId(db);
    db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, PersonID, projectid, CompanyID, SumTo, Summary) "
                          "VALUES (?, 174, 3, ?, ?, ?, ?, ?, ?, ?)"),
           {id, date, number, fx.staff, department, fx.company, amount, number});
    db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES (?, ?, 174, ?, ?, 1001)"),
           {tarvo::engine::nextDetailId(db), id, account, amount});
    db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES "
                          "(?, ?, 174, '0000100003', ?, 1010)"),
           {tarvo::engine::nextDetailId(db), id, amount});
    return postStored(db, tx, fx, id);
}

void addDepartmentExpenses(const QString& databaseFile, const FinanceFixture& fx)
{
    {
        // The inner block ends this connection before postFinanceExpense opens its own on the same
        // file, and the departments are there before a bill names them.
        tarvo::Db db;
        db.open(databaseFile, false);
        tsql::installFunctions(db.handle());
        db.exec(QStringLiteral("INSERT INTO AAAAABS (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName) VALUES "
                               "('00001', '00000', 0, 1, 'D1', '一部'), ('00002', '00000', 0, 1, 'D2', '二部')"));
    }
    postFinanceExpense(databaseFile, fx, QStringLiteral("2024-03-10"), QStringLiteral("FY-1"), QStringLiteral("000040000300005"), 30,
                       QStringLiteral("00001"));
    postFinanceExpense(databaseFile, fx, QStringLiteral("2024-03-11"), QStringLiteral("FY-2"), QStringLiteral("000040000300007"), 20);
    postFinanceExpense(databaseFile, fx, QStringLiteral("2024-03-12"), QStringLiteral("FY-3"), QStringLiteral("000040000300005"), 10,
                       QStringLiteral("00002"));
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    // Done last, so that FY-3 is posted while its department is still in use. The row itself
    // stays, so the posted bill keeps pointing at an existing record marked as deleted.
    db.exec(QStringLiteral("UPDATE AAAAABS SET Deleted = 1 WHERE SelfID = '00002'"));
}

// Goes through the store's calls in a fixed order: the master yields the id, the rows need that
// id, and the seal needs the rows' count and sum. One transaction holds all three steps, so a
// refusal at any of them throws before the commit.
qint64 storeFinanceRetail(const QString& databaseFile, const FinanceFixture& fx, const QString& date, const QString& number,
                          const QList<PostedGoods>& goods)
{
    using namespace tarvo::engine;
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    tarvo::Transaction tx(db);
    const BillActor who{QStringLiteral("00000"), fx.company, QStringLiteral("fixture:retail")};
    // Sets a value by column name. Positions count from 1, hence the - 1 for the list index. A
    // name that is not among the positions changes nothing and reports nothing, so the spelling
    // has to match.
    auto set = [](QVariantList& a, const QList<SavePosition>& positions, const char* column, const QVariant& v) {
        for (const SavePosition& p : positions)
            if (qstrcmp(p.column, column) == 0)
                a[p.position - 1] = v;
    };
    // Starts from a full-length list of blank values; the code then fills some places by
    // zero-based index and others by column name.
    QVariantList master = blankSaveValues(masterPositions(), kMasterArgs);
    master[0] = who.operatorId;
    master[1] = fx.company;
    master[2] = retail::kRecordCode;
    master[3] = date;
    master[6] = 117;
    master[18] = 3;
    set(master, masterPositions(), "Number", number);
    set(master, masterPositions(), "PersonID", fx.staff);
    set(master, masterPositions(), "StockID", fx.store);
    const qint64 id = saveRetailMaster(db, who, master);
    // The master's save answers with the new id; zero or less means it was refused.
    if (id <= 0)
        throw std::runtime_error("finance fixture: the till's store refused a record");
    double sum = 0;
    for (const PostedGoods& g : goods) {
        QVariantList row = blankSaveValues(rowPositions(), kRowArgs);
        row[0] = who.operatorId;
        row[1] = fx.company;
        // Ties the row to the master saved above.
        row[2] = id;
        row[3] = QStringLiteral("0000100001");
        row[8] = fx.ware;
        row[30] = 1001;
        set(row, rowPositions(), "StockID", fx.store);
        set(row, rowPositions(), "Quantity", g.quantity);
        set(row, rowPositions(), "Price", g.amount / g.quantity);
        set(row, rowPositions(), "TaxPrice", g.amount / g.quantity);
        set(row, rowPositions(), "SumTo", g.amount);
        set(row, rowPositions(), "TaxSumTo", g.amount);
        qint64 detail = 0;
        if (saveBillDetail(db, who, row, &detail) != 0)
            throw std::runtime_error("finance fixture: the till's store refused a row");
        sum += g.amount;
    }
    // Gets the count and sum of the rows just saved: goods {3, 300} and {1, 100} are sealed as 2
    // rows with a sum of 400. The last argument is 0 throughout this fixture.
    if (sealRetailBill(db, who, id, int(goods.size()), sum, 0) != 0)
        throw std::runtime_error("finance fixture: the seal refused a record");
    // postBill is not called, so the record ends up stored and sealed but not posted by this
    // function.
    tx.commit();
    return id;
}

namespace {

// These SelfIDs must agree with the defaults in FinanceFixture. Customer and supplier share one
// table, which is why c1 is 00001 and s1 is 00002, while store, staff and ware have tables of
// their own and are each 00001.
void addRecords(tarvo::Db& db)
{
    db.exec(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 0, 'C1', '甲客户'), "
            "('00002', '00000', 0, 'S1', '乙供应商');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 0, 'K1', '总仓');"
            "INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 0, 'E1', '张三');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, CostingMode, UnitName0, Standard) VALUES "
            "('00001', '00000', 0, 'P-01', '钢笔', 0, '支', '黑色');"));
}

} // namespace

// The header's end figures follow from the calls below. C1's receivable: 300 - 100 paid - 10
// discount - 100 returned - 50 received = 40; the 30 in advance stays apart from it. Stock: 10 - 3
// + 1 = 8 pieces, worth 500 - 150 + 50 = 400 at the average cost of 50. Changing a bill here
// shifts these figures for the tests that rely on them.
FinanceFixture buildFinanceFixture(const QString& databaseFile)
{
    FinanceFixture fx;
    {
        tarvo::Db db;
        db.open(databaseFile, false);
        tsql::installFunctions(db.handle());
        // Opens the books by setting the flag alone, without openBooks and without opening
        // balances. The first check in BrokenInvariants reads the same flag to decide whether
        // opening stock counts.
        db.exec(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"));
        addRecords(db);
    }
    fx.purchase = postFinanceBill(databaseFile, fx, 112, QStringLiteral("2024-03-01"), QStringLiteral("JH-1"), fx.s1, {{10, 500}}, 100, 0);
    fx.sale = postFinanceBill(databaseFile, fx, 115, QStringLiteral("2024-03-05"), QStringLiteral("XS-1"), fx.c1, {{3, 300}}, 100, 10);
    fx.saleReturn = postFinanceBill(databaseFile, fx, 116, QStringLiteral("2024-03-06"), QStringLiteral("XT-1"), fx.c1, {{1, 100}}, 0, 0);
    fx.receipt = postFinanceBill(databaseFile, fx, 171, QStringLiteral("2024-03-07"), QStringLiteral("SK-1"), fx.c1, {}, 50, 0);
    // The final `true` marks the receipt as prepaid, the only difference in kind from SK-1.
    fx.prepay = postFinanceBill(databaseFile, fx, 171, QStringLiteral("2024-03-08"), QStringLiteral("SK-2"), fx.c1, {}, 30, 0, true);
    return fx;
}

FinanceFixture buildFinanceFixture(const TestServer& server) { return buildFinanceFixture(server.databaseFile()); }

// The header's figures come about like this: the purchase costs 7080 / 10 = 708 apiece, so the two
// sold cost 1416 and leave stock of 5664; cash is 500 + 3056 = 3556; profit is 3056 - 1416 = 1640.
FinanceFixture buildDecemberBooks(const TestServer& server)
{
    FinanceFixture fx;
    const QString file = server.databaseFile();
    {
        tarvo::Db db;
        db.open(file, false);
        tsql::installFunctions(db.handle());
        addRecords(db);
        // SumTo00 holds the opening amount. Cash and capital stand on opposite sides, so 500
        // against 500 opens balanced; both rows must be there before openBooks runs.
        db.exec(QStringLiteral("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00) VALUES ('00001', '0000100003', 500), "
                               "('00001', '0000500001', 500);"));
        // Opening the books and setting the fiscal year share a transaction, so they are committed
        // together.
        tarvo::Transaction tx(db);
        if (tarvo::engine::openBooks(db, fx.company, QStringLiteral("2026-12-01"), 2026) != 0)
            throw std::runtime_error("finance fixture: the books did not open");
        tarvo::engine::setFiscalYear(db, 2026);
        tx.commit();
    }
    fx.purchase = postFinanceBill(file, fx, 112, QStringLiteral("2026-12-03"), QStringLiteral("JH-12"), fx.s1, {{10, 7080}}, 0, 0);
    // The amount paid equals the goods total, so C1 owes nothing afterwards.
    fx.sale = postFinanceBill(file, fx, 115, QStringLiteral("2026-12-10"), QStringLiteral("XS-12"), fx.c1, {{2, 3056}}, 3056, 0);
    tarvo::Db db;
    db.open(file, false);
    tsql::installFunctions(db.handle());
    tarvo::Transaction tx(db);
    // Comes after both bills, so that their amounts fall into the month being closed. A refusal
    // throws before the commit.
    if (tarvo::engine::closeMonth(db, QStringLiteral("12月"), QStringLiteral("2026-12-31")) != 0)
        throw std::runtime_error("finance fixture: December did not close");
    tx.commit();
    return fx;
}

} // namespace testkit
