/*
 * Fills a test server's account set with sales data in three ways. Bills that must move stock and
 * money go through the server's own save calls, one logged-in session per bill; types that are
 * only read back are written as finished rows by SQL; and the benchmark builder bypasses the
 * server and bulk-loads a database file. The fixtures build on one another: the base fixture comes
 * first, and the additions take its ids, wares and stock. A refused save call shows as id 0, which
 * the random month turns into an exception and the fixed fixtures leave for the caller to check.
 */
#include "SalesFixture.h"
#include "FinanceFixture.h"
#include <random>
#include <stdexcept>
#include "RawClient.h"
#include "SaleArgs.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "SalesLines.h"

namespace testkit {

namespace {

// A logged-in administrator's session on the server's account set.
std::unique_ptr<RawClient> adminSession(const TestServer& server)
{
    // openSet checks with gtest assertions, so a refused login is recorded as a test failure and
    // the client is still returned; only a lost connection throws.
    auto c = std::make_unique<RawClient>(server.port());
    c->openSet(server.accountSet());
    return c;
}

QString companyOf(const TestServer& server)
{
    // Asked of the database on each call, with the query that tells which company a logged-in
    // administrator books to. Bills saved under another company would not match the session.
    return server.scalar(QString::fromUtf8(kAdminCompanySql)).toString();
}

} // namespace

namespace {

// Saves one bill in the order the calls depend on: open the save group, store the header to get an
// id, store ware rows and then money rows under that id, post if asked, close the group. A refusal
// at any step returns 0 at once, without the closing call; success returns the bill id.
qint64 saveSalesBill(const TestServer& server, int type, const QString& date, const QString& client, const QList<SalesFixtureRow>& rows,
                     double cash, double discount, const QString& store, const QString& staff, const QString& department,
                     const QString& store2, bool post)
{
    auto c = adminSession(server);
    const QString company = companyOf(server);
    const auto& mp = tarvo::engine::masterPositions();
    const auto& rp = tarvo::engine::rowPositions();
    QVariantList master = saleMaster(company);
    master[3] = date;
    master[6] = type;
    setColumn(master, mp, "ClientID", client);
    setColumn(master, mp, "PersonID", staff);
    setColumn(master, mp, "StockID", store);
    setColumn(master, mp, "projectid", department);
    // A transfer goes from the second store to the bill's.
    if (!store2.isEmpty())
        setColumn(master, mp, "StockID2", store2);
    // The -9 is the result slot: RawClient::result reads the last argument of the answer, so a
    // list sent through it must end with that slot.
    if (c->result(disp::BeginSaveGroup, {master[0], master[1], -9}) != 0)
        return 0;
    // The result code doubles as the new bill's id. A fault comes back as INT_MIN, so the one test
    // for id <= 0 covers both faults and refusals.
    const int id = c->result(disp::SaveBillMaster, master);
    if (id <= 0)
        return 0;
    // Here any code from 0 upward counts as accepted, unlike the group calls, which must return
    // exactly 0.
    auto save = [&](QVariantList row) { return c->result(disp::SaveBillDetail, row) >= 0; };
    for (const SalesFixtureRow& r : rows) {
        // saleRow comes filled in for one W1 at 10, so ware, quantity and sums all have to be
        // overwritten. The bill carries no row discount or tax: the three prices are equal, and so
        // are the three sums. A row of 4 at 15 stores 60 in SumTo, DiscountSumTo and TaxSumTo.
        QVariantList row = saleRow(id, company);
        const double amount = r.quantity * r.price;
        setColumn(row, rp, "WareID", r.ware);
        setColumn(row, rp, "StockID", store);
        setColumn(row, rp, "Quantity", r.quantity);
        setColumn(row, rp, "Price", r.price);
        setColumn(row, rp, "DiscountPrice", r.price);
        setColumn(row, rp, "TaxPrice", r.price);
        setColumn(row, rp, "SumTo", amount);
        setColumn(row, rp, "DiscountSumTo", amount);
        setColumn(row, rp, "TaxSumTo", amount);
        setColumn(row, rp, "IsGift", r.gift ? 1 : 0);
        if (!save(row))
            return 0;
    }
    // Cash and discount travel as extra detail rows told apart by Orientation: 1010 for cash,
    // booked to account 0000100003, and 1011 for discount, with no account. A zero sum adds no
    // row, so a bill with cash 50 and discount 5 gets two extra rows and an unpaid one gets none.
    const std::pair<int, double> money[] = {{1010, cash}, {1011, discount}};
    for (const auto& [orientation, sum] : money) {
        if (sum == 0)
            continue;
        QVariantList row = saleRow(id, company);
        // Clears the ware, quantity and taxed sum that saleRow filled in; otherwise the money row
        // would also count as one unit of W1.
        setColumn(row, rp, "WareID", QString());
        setColumn(row, rp, "Quantity", 0.0);
        setColumn(row, rp, "AccountID", orientation == 1010 ? QStringLiteral("0000100003") : QString());
        setColumn(row, rp, "SumTo", sum);
        setColumn(row, rp, "TaxSumTo", 0.0);
        setColumn(row, rp, "Orientation", orientation);
        if (!save(row))
            return 0;
    }
    if (post) {
        QVariantList call = postSale(master, id);
        // postSale always writes type 115, so the bill's real type has to replace it before a
        // purchase or return is posted.
        call[args::PostSavedBill::BillType] = type;
        // Uses call rather than result because the list from postSale ends in a text; the result
        // code is read from its own named position instead.
        const wire::Message m = c->call(disp::PostSavedBill, call);
        if (m.kind != wire::Kind::Answer || m.answer.args.value(args::PostSavedBill::Result).toInt() != 0)
            return 0;
    }
    if (c->result(disp::EndSaveGroup, {master[0], master[1], 1, -9}) != 0)
        return 0;
    return id;
}

} // namespace

// Saves and posts in one go. Returns the bill id, or 0 when the server refused any step.
qint64 postSalesBill(const TestServer& server, int type, const QString& date, const QString& client, const QList<SalesFixtureRow>& rows,
                     double cash, double discount, const QString& store, const QString& staff, const QString& department,
                     const QString& store2)
{
    return saveSalesBill(server, type, date, client, rows, cash, discount, store, staff, department, store2, true);
}

// The same save path with the posting step left out, so the bill stays a draft. It has no money
// rows and no department, and its staff is fixed to 00001, which must exist in the account set.
qint64 saveSalesDraft(const TestServer& server, int type, const QString& date, const QString& client, const QList<SalesFixtureRow>& rows,
                      const QString& store)
{
    return saveSalesBill(server, type, date, client, rows, 0, 0, store, QStringLiteral("00001"), QString(), QString(), false);
}

// Draws a month of business from the seed and returns what happened in the daily loop as tallies
// for the caller to compare with reports. The opening purchases, the supplier's side on days 29
// and 30 and the second company's bills are not in those tallies. A refused bill or reversal
// throws, so no half-built month comes back from one.
SeededMonth seedSalesMonth(const TestServer& server, const SalesFixture& fx, unsigned seed)
{
    SeededMonth m;
    std::mt19937 rng(seed);
    // Every draw comes from this one generator, so adding, removing or moving a pick changes all
    // figures drawn after it, even for the same seed.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const QString wares[] = {fx.w1, fx.w2, fx.w3};
    const QString stores[] = {fx.store, kSecondStore};
    const QString clients[] = {fx.a, fx.b};
    // Pads the day to two digits, as the date texts need: day(3) gives 2025-09-03.
    auto day = [&](int d) { return QStringLiteral("2025-09-%1").arg(d, 2, 10, QLatin1Char('0')); };
    // Enough in both stores for the month's sales: a purchase of every ware into each, some paid.
    for (const QString& store : stores) {
        QList<SalesFixtureRow> rows;
        // Each ware gets 30 to 40 units at a price of 5 to 20. These purchases must be posted
        // before the loop, since the sales draw on their stock.
        for (const QString& w : wares)
            rows << SalesFixtureRow{w, double(pick(30, 40)), double(pick(5, 20))};
        if (postSalesBill(server, 112, day(1), fx.p, rows, pick(0, 1) ? 50 : 0, 0, store) <= 0)
            throw std::runtime_error("seeded purchase refused");
    }
    QList<std::pair<qint64, QString>> sold;   // posted sales and their client
    FinanceFixture money;
    money.company = companyOf(server);
    money.store = fx.store;
    money.staff = fx.staff;
    // One event a day. Of the ten equally likely draws, 0 to 4 give a sale, 5 a return, 6 a
    // reversal, 7 a draft, 8 a receipt and 9 a voucher. A 6 with no sale left to reverse matches
    // no earlier branch and falls through to the voucher, which is counted as such.
    for (int d = 2; d <= 28; ++d) {
        const int what = pick(0, 9);
        // Store and client are drawn even on days that use neither, such as a reversal.
        const QString store = stores[pick(0, 1)];
        const QString client = clients[pick(0, 1)];
        if (what <= 4) {
            QList<SalesFixtureRow> rows;
            for (int i = pick(1, 3); i > 0; --i)
                rows << SalesFixtureRow{wares[pick(0, 2)], double(pick(1, 3)), double(pick(10, 40))};
            // One sale in three carries a gift row: a single unit at price 0 with the gift flag,
            // so it moves stock but adds nothing to the bill's sum.
            if (pick(0, 2) == 0) {
                rows << SalesFixtureRow{wares[pick(0, 2)], 1, 0, true};
                ++m.gifts;
            }
            // Half of the sales take 20 in cash and a quarter a discount of 3, drawn
            // independently, so a sale can have both, one or neither.
            const qint64 id = postSalesBill(server, 115, day(d), client, rows, pick(0, 1) ? 20 : 0, pick(0, 3) == 0 ? 3 : 0, store);
            if (id <= 0)
                throw std::runtime_error("seeded sale refused");
            sold << std::pair{id, client};
            ++m.sales;
        } else if (what == 5) {
            if (postSalesBill(server, 116, day(d), client, {{wares[pick(0, 2)], 1, double(pick(10, 40))}}, 0, 0, store) <= 0)
                throw std::runtime_error("seeded return refused");
            ++m.returns;
        } else if (what == 6 && !sold.isEmpty()) {
            // takeAt removes the sale from the list as it is picked, so no sale is reversed twice.
            if (reverseSalesBill(server, sold.takeAt(pick(0, int(sold.size()) - 1)).first) != 0)
                throw std::runtime_error("seeded reversal refused");
            ++m.reversed;
        } else if (what == 7) {
            if (saveSalesDraft(server, 115, day(d), client, {{wares[pick(0, 2)], 2, 25}}, store) <= 0)
                throw std::runtime_error("seeded draft refused");
            ++m.drafts;
        } else if (what == 8) {
            // Money on account: a receipt settled against nothing.
            postFinanceBill(server.databaseFile(), money, 171, day(d), QStringLiteral("SK-S%1").arg(d), client, {}, pick(5, 60), 0);
            ++m.receipts;
        } else {
            // A voucher raising the client's receivable against other income; its header names no one.
            const double v = pick(5, 40);
            // Both lines carry the same amount: a draw of 12 puts 12 on the client's account line
            // and 12 on the income line, which has no partner.
            postFinanceVoucher(server.databaseFile(), money, day(d), QStringLiteral("PZ-S%1").arg(d),
                               {{QStringLiteral("0000100005"), client, v}, {QStringLiteral("000030000300003"), QString(), v}});
            ++m.vouchers;
        }
    }
    // The supplier's side: goods sent back, money paid on account, a voucher lowering what is owed.
    if (postSalesBill(server, 113, day(29), fx.p, {{wares[pick(0, 2)], 1, double(pick(5, 20))}}, 0, 0, stores[pick(0, 1)]) <= 0)
        throw std::runtime_error("seeded purchase return refused");
    postFinanceBill(server.databaseFile(), money, 172, day(29), QStringLiteral("FK-S29"), fx.p, {}, pick(10, 80), 0);
    // The signs differ here: a draw of 12 puts -12 on the supplier's line and +12 on the income
    // line.
    const double off = pick(5, 30);
    postFinanceVoucher(server.databaseFile(), money, day(30), QStringLiteral("PZ-S30"),
                       {{QStringLiteral("0000200001"), fx.p, -off}, {QStringLiteral("000030000300003"), QString(), off}});
    // The second company's month: the same partners and wares, figures of its own.
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName) VALUES ('%1', '00000', '分公司')").arg(m.company2));
    // Copying money keeps the store and staff; only company and ware change. These bills therefore
    // share partners, wares and store with the first company, and a query that forgets to filter
    // by company picks up the wrong figures.
    FinanceFixture other = money;
    other.company = m.company2;
    other.ware = fx.w1;
    postFinanceBill(server.databaseFile(), other, 112, day(3), QStringLiteral("JH-B3"), fx.p, {{20, double(20 * pick(5, 20))}}, 0, 0);
    postFinanceBill(server.databaseFile(), other, 115, day(12), QStringLiteral("XS-B12"), fx.a, {{3, double(pick(40, 90))}}, 0, 0);
    postFinanceBill(server.databaseFile(), other, 115, day(20), QStringLiteral("XS-B20"), fx.b, {{2, double(pick(40, 90))}}, 20, 0);
    return m;
}

// Adds an invoice, a settled row and a stock transfer to a finished base fixture, whose bill s1
// must have been posted. Returns the transfer's id, or 0 when the row of w1 is not found, the
// settlement is refused or the transfer fails.
qint64 addInvoicingAndTransfer(const TestServer& server, const SalesFixture& fx)
{
    // The invoice on the bill is the sale form's header; what of a row was invoiced is the statement's.
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAAEO (SelfID, ParentID, CodeName, LongName) VALUES ('%1', '00000', 'K2', '分仓');"
                              "UPDATE AAAAABG SET InvoiceType = '增值税发票', InvoiceNo = 'F001', InvoiceSumTo = 80 WHERE BillID = %2")
                   .arg(kSecondStore)
                   .arg(fx.s1));
    // No matching row gives 0 here, which the next check turns into a return of 0.
    const qint64 w1Row = server.scalar(QStringLiteral("SELECT BillDetailID FROM AAAAABB WHERE BillID = %1 AND WareID = '%2'").arg(fx.s1).arg(fx.w1))
                             .toLongLong();
    auto c = adminSession(server);
    // The figures follow s1, which sold 4 w1 at 15 and 2 w2 at 10. The header's invoice of 80
    // covers the whole bill, while 60 settles just the w1 row, leaving the w2 row's 20 without a
    // settlement.
    if (w1Row <= 0
        || c->result(disp::SaveCollateRow, {QStringLiteral("00000"), fx.company, 115, fx.s1, w1Row, 60.0, QString(), 0, -9}) != 0)
        return 0;
    // The last argument is the store the goods leave and kSecondStore is the one they reach. The
    // base fixture bought 5 of w3 and sold 1, so 4 are there for the 2 moved.
    return postSalesBill(server, 136, QStringLiteral("2025-07-08"), QString(), {{fx.w3, 2, 0}}, 0, 0, kSecondStore, fx.staff, QString(),
                         fx.store);
}

// Needs the base fixture's client and wares, and changes w3 by giving it a supplier, a FareType
// and a DeductRate. The three bills are not checked here; a refused one shows as id 0 in the
// returned struct.
ConsignmentAdditions addSupplierAndConsignment(const TestServer& server, const SalesFixture& fx)
{
    ConsignmentAdditions add;
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) VALUES ('%1', '00000', 'X', '丁供应商');"
                              "UPDATE AAAAAFT SET ClientID = '%1', FareType = 3, DeductRate = 10 WHERE SelfID = '%2'")
                   .arg(add.supplier, fx.w3));
    // The later bills stay within the first one's quantities: 152 names 2 of its 3 w1, and 153
    // names 1 of its 2 w2. Their order of posting matters for that reason.
    add.c151 = postSalesBill(server, 151, QStringLiteral("2026-01-05"), fx.a, {{fx.w1, 3, 15}, {fx.w2, 2, 10}});
    add.c152 = postSalesBill(server, 152, QStringLiteral("2026-01-10"), fx.a, {{fx.w1, 2, 15}});
    add.c153 = postSalesBill(server, 153, QStringLiteral("2026-01-12"), fx.a, {{fx.w2, 1, 10}});
    return add;
}

// Returns the server's result code, where 0 means the bill was reversed. The bill must belong to
// the company that companyOf reports.
int reverseSalesBill(const TestServer& server, qint64 billId)
{
    auto c = adminSession(server);
    return c->result(disp::RedReverseBill, {QStringLiteral("00000"), companyOf(server), billId, 0, 0, 0, 0, -9});
}

// Builds the small, fixed data set the other fixtures extend: master data by SQL first, then the
// books opened for 2025, then the bills through the server. If the books do not open, the fixture
// is returned without any bill posted.
SalesFixture buildSalesFixture(const TestServer& server)
{
    SalesFixture fx;
    fx.company = companyOf(server);
    // A ware's id starts with its class's id: 0000100001 lies under class 00001. Classes have
    // NodeSum 1 and wares 0, which is how buildSalesBench later picks wares out of the same table.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PriceRetail, CostingMode) VALUES "
        "('00001', '00000', 1, 'C1', '饮料', 0, 0), ('00002', '00000', 1, 'C2', '零食', 0, 0), "
        "('0000100001', '00001', 0, 'W1', '可乐', 18, 0), ('0000100002', '00001', 0, 'W2', '雪碧', 12, 0), "
        "('0000200001', '00002', 0, 'W3', '薯片', 35, 0);"
        "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'A', '甲客户'), "
        "('00002', '00000', 'B', '乙客户'), ('00003', '00000', 'P', '丙供应商');"
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('00001', '00000', '总仓');"
        "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五');"
        "INSERT INTO AAAAAAJ (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 'Z1', '华东');"
        "UPDATE AAAAABY SET AreaID = '00001' WHERE SelfID = '00001';"
        "INSERT INTO AAAAABS (SelfID, ParentID, IndexID, CodeName, LongName) VALUES ('00001', '00000', 1, 'D1', '销售部');"));
    auto c = adminSession(server);
    if (c->result(disp::OpenBooks, {QStringLiteral("00000"), fx.company, 2025, QStringLiteral("2025-01-01"), 1, -9}) != 0)
        return fx;
    // The purchase goes first to give the sales their stock. Of w1, 10 come in, 4 and 2 are sold
    // and 1 is returned, which leaves 5. Changing a quantity here shifts what the later additions
    // can take.
    fx.p1 = postSalesBill(server, 112, QStringLiteral("2025-03-02"), fx.p,
                          {{fx.w1, 10, 8}, {fx.w2, 10, 5}, {fx.w3, 5, 20}});
    // The one part-paid sale: the rows come to 80, cash covers 50 and the discount 5, so 25 stays
    // open on client A.
    fx.s1 = postSalesBill(server, 115, QStringLiteral("2025-03-05"), fx.a, {{fx.w1, 4, 15}, {fx.w2, 2, 10}}, 50, 5, fx.store,
                          fx.staff, fx.department);
    fx.s2 = postSalesBill(server, 115, QStringLiteral("2025-07-10"), fx.b, {{fx.w1, 2, 16}, {fx.w3, 1, 30}}, 0, 0, fx.store, fx.staff,
                          fx.department);
    fx.r1 = postSalesBill(server, 116, QStringLiteral("2025-07-12"), fx.a, {{fx.w1, 1, 15}});
    fx.s3 = postSalesBill(server, 115, QStringLiteral("2025-07-15"), fx.b, {{fx.w2, 1, 10}});
    // A positive s3 means that the sale was posted and then reversed. If the reversal is refused
    // the id is negated, so a caller can tell this from 0, where the sale itself was refused.
    if (fx.s3 > 0 && reverseSalesBill(server, fx.s3) != 0)
        fx.s3 = -fx.s3;
    return fx;
}

// Writes a finished bill straight into the tables, for types a test only needs to read back. Only
// the header and detail rows are inserted: no stock movement and no account balance is written,
// and CostSumTo stays 0. Quantities keep the caller's sign, so -1 at 12 stores -12.
qint64 seedPostedBill(const TestServer& server, int type, const QString& date, const QString& client, const QString& store,
                      const QString& staff, const QList<SeededRow>& rows)
{
    // COALESCE makes the first id 1 in an empty table. Only AAAAABG is looked at, so ids used by
    // the order table AAAAABJ do not count.
    const qint64 id = server.scalar(QStringLiteral("SELECT COALESCE(MAX(BillID), 0) + 1 FROM AAAAABG")).toLongLong();
    const QString company = companyOf(server);
    // The type decides the detail table: default sale types go to AAAAABB, the others to AAAAAAP.
    const bool sale = tarvo::engine::defaultSaleTypes().contains(type);
    const QString table = sale ? QStringLiteral("AAAAABB") : QStringLiteral("AAAAAAP");
    QString text = QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, ClientID, PersonID, StockID, CompanyID, "
                                  "AuditingMan, OldAbolish, Abolish, FiscalYear, Period) VALUES (%1, %2, 2, 'SD-%1', '%3', '%4', '%5', '%6', "
                                  "'%7', '00000', 'F', 'F', 2025, %8);")
                       .arg(id)
                       .arg(type)
                       .arg(date, client, staff, store, company)
                       .arg(date.mid(5, 2).toInt());
    for (const SeededRow& r : rows) {
        const double sum = r.quantity * r.price;
        // The aggregate yields exactly one row even for an empty table, so each statement inserts
        // one detail. Since the statements run in turn, each sees the row before it and gets the
        // next number.
        text += QStringLiteral("INSERT INTO %1 (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Date, Quantity, ReferQuantity, Price, "
                               "DiscountPrice, TaxPrice, Discount, SumTo, DiscountSumTo, TaxSumTo, TaxAtion, CostSumTo, Orientation) "
                               "SELECT COALESCE(MAX(BillDetailID), 0) + 1, %2, %3, '%4', '%5', '%6', '%7', %8, 0, %9, %9, %9, 1, %10, %10, %10, 0, "
                               "0, 1001 FROM %1;")
                    .arg(table)
                    .arg(id)
                    .arg(type)
                    .arg(r.ware, store, company, date)
                    .arg(r.quantity)
                    .arg(r.price)
                    .arg(sum);
    }
    server.sql(text);
    return id;
}

// Adds a ware with a second unit, a staff bounty and bills of further types to the base fixture.
// The order, loss and adjustment are written by SQL after the posted bills, because their ids are
// counted on from whatever exists by then.
JournalFixture addJournalBills(const TestServer& server, const SalesFixture& fx)
{
    JournalFixture j;
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PriceRetail, CostingMode, UnitName0) VALUES "
                              "('%1', '00002', 0, 'W7', '坚果礼盒', 25, 0, '个');"
                              "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitName, UnitRate) VALUES ('%1', 1, '箱', 12);"
                              "UPDATE AAAAADG SET SaleBounty = 10 WHERE SelfID = '%2';"
                              // The master-data forms number their records: the sales spread finds its wares by the number.
                              "UPDATE AAAAAFT SET IndexID = rowid WHERE IndexID = 0;")
                   .arg(j.w7, fx.staff));
    // Buys 5 at 20 and pays the full 100 at once.
    j.p7 = postSalesBill(server, 112, QStringLiteral("2025-08-01"), fx.p, {{j.w7, 5, 20}}, 100);
    // Sells all 5 at 18, so the ware ends with no stock and brings in 90 against the 100 paid.
    j.s7 = postSalesBill(server, 115, QStringLiteral("2025-08-02"), fx.a, {{j.w7, 5, 18}});
    j.t152 = seedPostedBill(server, 152, QStringLiteral("2025-08-04"), fx.b, fx.store, fx.staff, {{fx.w2, -1, 12}});
    const QString company = companyOf(server);
    // Orders live in AAAAABJ and the other bills in AAAAABG. Taking the highest id of both keeps
    // the three new ids free in either table.
    const qint64 next = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM (SELECT MAX(BillID) AS BillID FROM AAAAABG UNION ALL "
                                                     "SELECT MAX(BillID) FROM AAAAABJ)")).toLongLong() + 1;
    j.o114 = next;
    j.l133 = next + 1;
    j.a138 = next + 2;
    // The same idea for detail rows, over four tables. The three inserts below use this number,
    // plus 1 and plus 2.
    const qint64 row = server.scalar(QStringLiteral("SELECT MAX(BillDetailID) FROM (SELECT MAX(BillDetailID) AS BillDetailID FROM AAAAAAT "
                                                    "UNION ALL SELECT MAX(BillDetailID) FROM AAAAAAX UNION ALL SELECT MAX(BillDetailID) FROM AAAAABB "
                                                    "UNION ALL SELECT MAX(BillDetailID) FROM AAAAAAP)")).toLongLong() + 1;
    // The sums follow the base purchase's prices: 133 takes off 2 w2 at 5, which is -10, and 138
    // has 3 w1 with a cost of 24, or 8 each. That row's SumTo of 27 and TaxSumTo of 30 differ from
    // the cost, so a report reading the wrong column gives a visibly different figure. The marker
    // %10 is read as one number, not as %1 and a zero.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ClientID, PersonID, StockID, CompanyID, AuditingMan, OldAbolish, Abolish) "
        "VALUES (%1, 114, 0, 'DD-1', '2025-08-05', '%4', '%5', '%6', '%7', '00000', 'F', 'F');"
        "INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Date, Quantity, Price, SumTo, DiscountSumTo, TaxSumTo, "
        "ToQuantity, Orientation) VALUES (%8, %1, 114, '%9', '%6', '%7', '2025-08-05', 10, 15, 150, 150, 150, 4, 1001);"
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, StockID, CompanyID, AuditingMan, OldAbolish, Abolish, FiscalYear, Period) "
        "VALUES (%2, 133, 2, 'BS-1', '2025-08-06', '%6', '%7', '00000', 'F', 'F', 2025, 8), "
        "(%3, 138, 2, 'TJ-1', '2025-08-07', '%6', '%7', '00000', 'F', 'F', 2025, 8);"
        "INSERT INTO AAAAAAT (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Date, Quantity, SumTo, TaxSumTo, CostSumTo, Orientation) "
        "VALUES (%8 + 1, %2, 133, '%10', '%6', '%7', '2025-08-06', -2, -10, -10, -10, 1001), "
        "(%8 + 2, %3, 138, '%9', '%6', '%7', '2025-08-07', 3, 27, 30, 24, 1001);")
                   .arg(j.o114)
                   .arg(j.l133)
                   .arg(j.a138)
                   .arg(fx.a, fx.staff, fx.store, company)
                   .arg(row)
                   .arg(fx.w1, fx.w2));
    return j;
}

AnalysisFixture buildAnalysisFixture(const TestServer& server)
{
    AnalysisFixture fx;
    // Assigns only the base part, so the members AnalysisFixture adds, such as store2 and staff2,
    // keep their own initial values.
    static_cast<SalesFixture&>(fx) = buildSalesFixture(server);
    // Stops unless the last base bill was both posted and reversed, as the rest would stand on
    // incomplete data.
    if (fx.s3 <= 0)
        return fx;
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PriceRetail, CostingMode, UnitName0) VALUES "
        "('0000100003', '00001', 0, 'W4', '橙汁', 14, 0, '瓶'), ('0000200002', '00002', 0, 'W5', '饼干', 20, 0, '包'), "
        "('0000200003', '00002', 0, 'W6', '坚果', 40, 0, '袋');"
        "INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName) VALUES ('00002', '00000', 'K2', '分仓');"
        "INSERT INTO AAAAADG (SelfID, ParentID, CodeName, LongName) VALUES ('00002', '00000', 'E2', '李四');"
        "INSERT INTO AAAAACW (CardID, CardNo, ClientID, HolderName) VALUES (1, '8001', '00001', '赵六');"
        // The lists run in index order, as the master-data forms number their records.
        "UPDATE AAAAABY SET IndexID = CAST(SelfID AS INTEGER); UPDATE AAAAADG SET IndexID = CAST(SelfID AS INTEGER); "
        "UPDATE AAAAAEO SET IndexID = CAST(SelfID AS INTEGER);"));
    const QString k2 = fx.store2, e2 = fx.staff2;
    // Stocks the second store before anything leaves it. Of w4, 10 come in, 2 go back and 3 are
    // sold; of w5, 8 come in and 2 and 1 are sold. That leaves 5 of each.
    fx.p2 = postSalesBill(server, 112, QStringLiteral("2025-04-01"), fx.p, {{fx.w4, 10, 6}, {fx.w5, 8, 9}}, 0, 0, k2, e2);
    fx.pr1 = postSalesBill(server, 113, QStringLiteral("2025-04-03"), fx.p, {{fx.w4, 2, 6}}, 0, 0, k2, e2);
    fx.s4 = postSalesBill(server, 115, QStringLiteral("2025-04-10"), fx.a, {{fx.w4, 3, 11}, {fx.w5, 2, 15}}, 0, 0, k2, e2);
    fx.ls1 = postSalesBill(server, 115, QStringLiteral("2025-04-12"), fx.b, {{fx.w5, 1, 15}}, 0, 0, k2, e2);
    // The card and the retail merge are the sale form's and the retail close's: written here.
    server.sql(QStringLiteral("UPDATE AAAAABG SET VipCardID = 1 WHERE BillID = %1; "
                              "UPDATE AAAAABG SET IsRetailBill = 1, Number = 'LS-0001' WHERE BillID = %2;")
                   .arg(fx.s4)
                   .arg(fx.ls1));
    // These six only add bill rows and leave the stock above as it was. Ware w6 has no posted
    // purchase here and appears in these rows alone. Bill 119 nets -20 against 25, which is 5, and
    // 120 nets 15 against -10, also 5.
    fx.t156 = seedPostedBill(server, 156, QStringLiteral("2025-05-02"), fx.p, k2, e2, {{fx.w5, 2, 9}});
    fx.t163 = seedPostedBill(server, 163, QStringLiteral("2025-05-03"), fx.p, k2, e2, {{fx.w6, 4, 25}});
    fx.x119 = seedPostedBill(server, 119, QStringLiteral("2025-05-04"), fx.p, k2, e2, {{fx.w3, -1, 20}, {fx.w6, 1, 25}});
    fx.x120 = seedPostedBill(server, 120, QStringLiteral("2025-05-05"), fx.a, k2, e2, {{fx.w1, 1, 15}, {fx.w2, -1, 10}});
    fx.t152 = seedPostedBill(server, 152, QStringLiteral("2025-05-06"), fx.b, k2, e2, {{fx.w4, -1, 12}});
    fx.t166 = seedPostedBill(server, 166, QStringLiteral("2025-05-07"), fx.a, k2, e2, {{fx.w6, -2, 30}});
    return fx;
}

// Bulk-loads a benchmark database with generated rows, without a server. The ids are five digits
// per level, so classes and the wares within a class must stay below 100000. A recursive count
// yields its first row before testing the limit, so a size of 0 still gives one row.
void buildSalesBench(const QString& databaseFile, int wares, int classes, int rows, int stores, int days, int levels)
{
    tarvo::Db db;
    db.open(databaseFile, false);
    tsql::installFunctions(db.handle());
    // A single transaction takes the write lock at once and spares a commit for every statement.
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (levels == 3) {
        // With three levels, a twentieth of the classes become top groups: 100 classes give 5.
        const int tops = std::max(1, classes / 20);
        db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName) "
                              "SELECT printf('%05d', i), '00000', 1, 'T' || i, '大类' || i FROM n"),
               {tops});
        // Deals the classes out to the groups in turn. With 5 groups, i = 7 goes under 00003 as
        // its second child, 0000300002.
        db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName) "
                              "SELECT printf('%05d%05d', i % ? + 1, i / ? + 1), printf('%05d', i % ? + 1), 1, 'K' || i, '类' || i FROM n"),
               {classes, tops, tops, tops});
        db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.bench_class; CREATE TEMP TABLE bench_class (k INTEGER PRIMARY KEY, SelfID TEXT);"));
        // Numbers the middle classes from 0 so that wares can be dealt to them by remainder. It
        // has to run before the wares go in and relies on 10-character ids being classes; the
        // wares that follow have 15.
        db.run(QStringLiteral("INSERT INTO temp.bench_class (k, SelfID) SELECT row_number() OVER (ORDER BY SelfID) - 1, SelfID FROM AAAAAFT "
                              "WHERE length(SelfID) = 10"));
        db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PriceRetail, UnitName0) "
                              "SELECT C.SelfID || printf('%05d', n.i / ? + 1), C.SelfID, 0, 'W' || n.i, '商品' || n.i, 12 + n.i % 7, '个' "
                              "FROM n JOIN temp.bench_class C ON C.k = n.i % ?"),
               {wares, classes, classes});
    } else {
        db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName) "
                              "SELECT printf('%05d', i), '00000', 1, 'K' || i, '类' || i FROM n"),
               {classes});
        // The two-level form of the same dealing: with 100 classes, i = 103 becomes 0000400002,
        // the second ware of class 00004.
        db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                              "INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName, PriceRetail, UnitName0) "
                              "SELECT printf('%05d%05d', i % ? + 1, i / ? + 1), printf('%05d', i % ? + 1), 0, 'W' || i, '商品' || i, "
                              "12 + i % 7, '个' FROM n"),
               {wares, classes, classes, classes});
    }
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                          "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) SELECT printf('%05d', i), '00000', 'C' || i, "
                          "'客户' || i FROM n"));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.bench_ware; CREATE TEMP TABLE bench_ware (k INTEGER PRIMARY KEY, SelfID TEXT);"));
    // Gives the wares gapless numbers from 0. The detail rows join on this number, and a gap would
    // silently drop rows.
    db.run(QStringLiteral("INSERT INTO temp.bench_ware (k, SelfID) SELECT row_number() OVER (ORDER BY SelfID) - 1, SelfID FROM AAAAAFT "
                          "WHERE NodeSum = 0 AND SelfID <> '00000'"));
    const int bills = std::max(1, rows / 10);
    // Ten rows go to a bill. Every 20th bill is a return (116) and every 50th has OldAbolish set,
    // so bill 100 is both. Dates cycle through the given days: with 365 days, bill 31 falls on
    // 2025-02-01, and its year and period are cut from that date.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, ClientID, CompanyID, StockID, AuditingMan, "
                          "OldAbolish, Abolish, FiscalYear, Period) "
                          "SELECT i, CASE WHEN i % 20 = 0 THEN 116 ELSE 115 END, 2, 'XS-' || i, d, printf('%05d', i % 1000 + 1), '00001', "
                          "printf('%05d', i % ? + 1), '00000', CASE WHEN i % 50 = 0 THEN 'T' ELSE 'F' END, 'F', CAST(substr(d, 1, 4) AS INTEGER), "
                          "CAST(substr(d, 6, 2) AS INTEGER) FROM (SELECT i, date('2025-01-01', '+' || (i % ?) || ' days') AS d FROM n)"),
           {bills, std::max(1, stores), std::max(1, days)});
    // Uses the same store count as the bills, so each bill's store exists. OR IGNORE keeps a store
    // that is already there.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT OR IGNORE INTO AAAAAEO (SelfID, ParentID, CodeName, LongName, IndexID) "
                          "SELECT printf('%05d', i), '00000', 'K' || i, '仓库' || i, i FROM n"),
           {std::max(1, stores)});
    // Sales are stored negative and returns positive. For j = 2 on bill 1, a sale, the quantity is
    // -3, the sum -30 and the cost -18. The large multiplier scatters neighbouring rows over the
    // wares. Rows past the last full ten find no bill and fall out of the join: 95 rows make 9
    // bills and 90 details.
    db.run(QStringLiteral("WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < ? - 1) "
                          "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Date, Quantity, ReferQuantity, "
                          "Price, SumTo, DiscountSumTo, TaxSumTo, TaxAtion, CostSumTo, Orientation) "
                          "SELECT j + 1, B.BillID, B.BillType, w.SelfID, B.StockID, '00001', B.Date, s * q, 0, 10, s * q * 10, s * q * 10, "
                          "s * q * 10, 0, s * q * 6, 1001 FROM (SELECT j, 1 + j % 5 AS q, j / 10 + 1 AS bill, "
                          "(j * 2654435761) % ? AS k FROM n) x JOIN AAAAABG B ON B.BillID = x.bill "
                          "JOIN temp.bench_ware w ON w.k = x.k "
                          "JOIN (SELECT 115 AS t, -1 AS s UNION ALL SELECT 116, 1) S ON S.t = B.BillType"),
           {rows, wares});
    db.exec(QStringLiteral("COMMIT"));
    // Collects the statistics SQLite's planner uses to choose indexes, so it has to come after the
    // data is in.
    db.exec(QStringLiteral("ANALYZE"));
}

} // namespace testkit
