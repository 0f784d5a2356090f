// Posting stored bills through a real server (PostSavedBill): the example sale writes exactly its
// rows, lines and balances, and so do a purchase with payment and discount and both returns; every
// refusal code in one table with its out-values, each leaving every table as it was; two sessions
// selling a ware's last units at once.
#include "args/MethodArgs.h"
#include "helper_bills.h"
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// Stores draft bills directly in the tables by SQL, posts them over a client session and compares
// the answer and the written rows with figures worked out by hand. A test calls store() for a bill
// id, sends that id with post() or postCode(), then reads the tables through num() and lines().
// Bills build on each other within a test, since each posting changes the stock and average cost
// that the next one meets, so their order matters. The wares differ on purpose: W0 starts with a
// purchase price of 1, W1 has costing mode 1, and WS demands serial numbers.
const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner'), ('CX', '00000', 'a class');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one'), ('K2', '00000', 'store two');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode, StrictSerial, IntoPrice) VALUES
  ('W0', '00000', 'average', 0, 0, 1), ('W1', '00000', 'fifo', 1, 0, 0), ('WS', '00000', 'serial', 0, 1, 0);
)";

// GoogleTest builds a new object of this class for each test, so each starts with its own server,
// the bare fixture and bill ids counting from 100 again. No stock exists until a test posts a
// purchase.
class PostingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    // A stored bill of the type with its goods rows (ware, quantity, amount) and money rows.
    struct Goods
    {
        // The fields are given in this order in the braces of each test: {"W0", 3, 180} is 3 units
        // for 180 in total, not 180 a unit.
        const char* ware;
        double quantity, amount;
        const char* extra = ""; // more columns: ", Col = value"
    };
    using Money = StoredMoney;
    // Writes the bill head and its rows without any check by the server, which is how a test can
    // store a bill with a missing client or a zero quantity. Date, staff, store and company are
    // fixed; the closed-period and start-date cases depend on the date 2024-03-05.
    qint64 store(int type, QList<Goods> goods, QList<Money> money = {}, const QString& client = QStringLiteral("C1"),
                 int draft = 1)
    {
        // Ids go up in hundreds (100, 200, ...), which leaves room for row ids taken from the bill
        // id. The tests count on the first goods row being the bill id + 1, so changing the step
        // or the numbering breaks their row look-ups.
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) "
                                  "VALUES (%1, %2, %3, '2024-03-05', '%4', 'E1', 'K1', '00001')")
                       .arg(id)
                       .arg(type)
                       .arg(draft)
                       .arg(client));
        QList<StoredGoods> rows;
        for (const Goods& g : goods)
            rows << StoredGoods{1001, g.ware, g.quantity, g.amount, g.extra};
        storeRows(server, id, type, rows, money);
        return id;
    }
    // Returns the whole argument list of the call, so a caller picks the result or an out-value by
    // its index in args::PostSavedBill. A null via means the fixture's own session; the
    // two-session test passes a second one.
    QVariantList post(qint64 id, int type, int flag590 = 0, RawClient* via = nullptr)
    {
        return postSaved(via ? *via : c, id, type, flag590);
    }
    int postCode(qint64 id, int type) { return post(id, type).value(args::PostSavedBill::Result).toInt(); }
    // A NULL or a missing row also reads as 0 here, so a check against 0 does not prove that the
    // row exists.
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    // Sum over the bill's lines of dir x SumTo: 0 for a balanced bill.
    double imbalance(qint64 id) { return ledgerImbalance(server, QStringLiteral("BillID = %1").arg(id)); }
    // Gives one "number:account=amount" entry per ledger line. In the expected texts the number is
    // 1010 or 1011 for the bill's own money rows and 0 for the lines that posting adds.
    QString lines(qint64 id) { return billLines(server, id); }
    testkit::TestServer server;
    // Must stay below server: members are built in the order of declaration, and this initialiser
    // already needs the server's port.
    RawClient c{server.port()};
    int nextId = 0;
};

} // namespace

// The purchase has to come first, because it supplies the 3 units and the average cost of 180 / 3
// = 60 at which the sale then goes out.
TEST_F(PostingTest, ExampleSaleAndPurchaseWriteExactlyTheirRows)
{
    // Purchase: 3 at 180 in, 50 paid in cash, 5 discount; the price written back under right 590.
    const qint64 buy = store(112, {{"W0", 3, 180, ", TaxPrice = 60"}},
                             {{1010, "0000100003", 50}, {1011, "000040000300006", 5}});
    ASSERT_EQ(post(buy, 112, 1).value(args::PostSavedBill::Result).toInt(), 0);
    // The supplier's account takes 180, then -50 for the cash and -5 for the discount, which
    // leaves the 125 checked next as payable.
    EXPECT_EQ(lines(buy), QStringLiteral("1010:0000100003=-50.00 1011:000040000300006=-5.00 0:0000200001=180.00 "
                                         "0:0000200001=-50.00 0:0000200001=-5.00 0:0000100001=180.00"));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT PayableSumTo FROM AAAAABW WHERE ClientID = 'C1'")), 125);
    // The flag passed to post() lets the row's TaxPrice of 60 replace the ware's purchase price,
    // and the fixture's old price of 1 moves to IntoPriceHis.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT IntoPrice FROM AAAAAFT WHERE SelfID = 'W0'")), 60);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT IntoPriceHis FROM AAAAAFT WHERE SelfID = 'W0'")), 1);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT Quantity FROM AAAAAAP WHERE BillID = %1").arg(buy)), 3);

    // The sale of the design: 3 units for 300 at average cost 60, 100 in cash, discount 10.
    const qint64 sale = store(115, {{"W0", 3, 300}}, {{1010, "0000100003", 100}, {1011, "000040000300006", 10}});
    const qint64 goodsRow = sale + 1;
    ASSERT_EQ(postCode(sale, 115), 0);
    // Goods going out are stored with negative signs: 3 units, 3 x 60 = 180 of cost and 300 of
    // price. SQLite writes real numbers with a decimal point when joining text, hence "-3.0".
    const auto row = server.scalar(QStringLiteral("SELECT Quantity || '/' || CostSumTo || '/' || TaxSumTo FROM AAAAABB "
                                                  "WHERE BillDetailID = %1")
                                       .arg(goodsRow));
    EXPECT_EQ(row.toString(), QStringLiteral("-3.0/-180.0/-300.0"));
    // The customer's account gets 300 - 100 - 10 = 190. The last two lines move the cost of 180
    // out of stock, so price and cost are booked apart.
    EXPECT_EQ(lines(sale), QStringLiteral("1010:0000100003=100.00 1011:000040000300006=10.00 0:0000100005=300.00 "
                                          "0:0000100005=-100.00 0:0000100005=-10.00 0:0000300001=300.00 "
                                          "0:0000400001=180.00 0:0000100001=-180.00"));
    EXPECT_NEAR(imbalance(buy), 0, 1e-9);
    EXPECT_NEAR(imbalance(sale), 0, 1e-9);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM tv_stock_move WHERE BillID = %1").arg(sale)), 1);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM tv_stock_move WHERE BillID = %1").arg(sale)), -180);
    // The same 190 must stand in both places that keep a client's balance, the separate balance
    // table and the client's own row.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABW WHERE ClientID = 'C1'")), 190);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'")), 190);
    // Selling the last unit leaves no lot row behind, not a row with quantity 0.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(sale)), 2);
    // Posting takes the rows out of the draft table; both bills are posted by now, so it must be
    // empty.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR")), 0);
    // 180 came in with the purchase and 180 went out with the sale.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '0000100001'")), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo03 FROM AAAAAAA WHERE AccountID = '0000300001'")), 300);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAC WHERE SelfID = '0000400001'")), 180);
    EXPECT_EQ(postCode(sale, 115), -104) << "posted already";

    // A bill without a number gets the next one of its type under BillNumberNewBill 1.
    server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('BillNumberNewBill', '1');"
                              "UPDATE AAAAABQ SET SNFormat = 'yyyymmdd-[000]' WHERE BillType = 112"));
    const qint64 numbered = store(112, {{"W0", 1, 10}});
    // store() writes no prefix, so it is added before posting. The number is then the prefix P1,
    // the bill's date 20240305 and the first counter value 001.
    server.sql(QStringLiteral("UPDATE AAAAABG SET NumberPrefix = 'P1' WHERE BillID = %1").arg(numbered));
    ASSERT_EQ(postCode(numbered, 112), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = %1").arg(numbered)).toString(),
              QStringLiteral("P120240305-001"));
}

// Follows W0 through a changing average: 4 units for 40 come in, 2 go out at 10 each, and 2 more
// for 40 make 4 units worth 60, or 15 each. The sale's cost of 10 and the current average
// therefore differ, and the return's cost shows which of them was used.
TEST_F(PostingTest, ReturnsComeBackAtTheirCost)
{
    ASSERT_EQ(postCode(store(112, {{"W0", 4, 40}}), 112), 0);
    const qint64 sale = store(115, {{"W0", 2, 50}});
    ASSERT_EQ(postCode(sale, 115), 0);
    ASSERT_EQ(postCode(store(112, {{"W0", 2, 40}}), 112), 0); // the average is now 15
    // A return linked to the sale row comes back at that row's cost (10 a unit), unlinked at the
    // store's average.
    const qint64 linked = store(116, {{"W0", 1, 25, ""}});
    // The link goes into the draft row, so it must be set before posting. The goods row of the
    // sale is its bill id + 1.
    server.sql(QStringLiteral("UPDATE AAAAAAR SET SourceDetailID = %1 WHERE BillID = %2").arg(sale + 1).arg(linked));
    ASSERT_EQ(postCode(linked, 116), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT CostSumTo FROM AAAAABB WHERE BillID = %1").arg(linked)), 10);
    const qint64 unlinked = store(116, {{"W0", 1, 25}});
    ASSERT_EQ(postCode(unlinked, 116), 0);
    // The linked return added 1 unit at 10, so the store holds 5 units worth 60 + 10 = 70, and
    // this one comes back at 14.
    EXPECT_NEAR(num(QStringLiteral("SELECT CostSumTo FROM AAAAABB WHERE BillID = %1").arg(unlinked)), 70.0 / 5, 1e-9);
    EXPECT_EQ(lines(linked), QStringLiteral("0:0000100005=-25.00 0:0000300001=-25.00 0:0000400001=-10.00 0:0000100001=10.00"));
    // A purchase return goes out at cost; price less cost goes to the year's profit.
    const qint64 back = store(113, {{"W0", 2, 40}});
    ASSERT_EQ(postCode(back, 113), 0);
    // The store now holds 6 units worth 84, so 2 units cost 28 and 40 - 28 = 12 goes to account
    // 0000500002. The minus sign turns the negative stored cost into a positive figure.
    const double cost = -num(QStringLiteral("SELECT CostSumTo FROM AAAAAAP WHERE BillID = %1").arg(back));
    EXPECT_NEAR(num(QStringLiteral("SELECT SumTo FROM AAAAAAN WHERE BillID = %1 AND AccountID = '0000500002'").arg(back)),
                40 - cost, 1e-9);
    for (qint64 id : {linked, unlinked, back})
        EXPECT_NEAR(imbalance(id), 0, 1e-9) << id;
    // Stock account = the lots.
    EXPECT_NEAR(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '0000100001'")),
                num(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAEY")), 1e-9);
}

// Runs one refused post per case on a single server. Refused bills stay behind as drafts, but the
// stock does not move, so each case still meets the same 2 units of W0 at zero value.
TEST_F(PostingTest, EveryRefusalNamesItsCauseAndChangesNothing)
{
    struct Case
    {
        const char* what;
        const char* setup; // SQL before the bill is stored
        int type;
        QList<Goods> goods;
        const char* client;
        int code;
        // In the table out1 carries the ware, out2 the client or the serial number, and out4 the
        // store. An empty text means that the out-value must be blank for this code.
        const char* out1;
        const char* out2;
        const char* out4;
        // Needed where the fault lies in something store() cannot write, such as another staff
        // member or a serial number. It runs on all matching drafts, earlier refused ones
        // included, which does no harm as those are not posted again.
        const char* after = ""; // SQL after the bill is stored
    };
    // The stock cases rest on the 2 units of W0 received at zero value below: 5 units are too many
    // (-1), while 1 unit is there but has no cost (-5). With ZeroCostConfirmed set, the
    // ZeroCostOut setting of 0 still refuses it (-54).
    const QList<Case> cases = {
        {"books not open", "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'", 115, {{"W0", 1, 10}}, "C1", -11, "", "", "",
         ""},
        {"before the start date", "INSERT INTO AAAAAFH (Name, Value) VALUES ('StartDate', '2024-04-01')", 115, {{"W0", 1, 10}}, "C1",
         -12, "", "", ""},
        {"in a closed period", "INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed) VALUES ('2024', 3, "
                               "'2024-03-01', '2024-03-31', 1)",
         115, {{"W0", 1, 10}}, "C1", -12, "", "", ""},
        {"outside the year's periods", "INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate) VALUES ('2025', 1, "
                                       "'2025-01-01', '2025-01-31')",
         115, {{"W0", 1, 10}}, "C1", -13, "", "", ""},
        {"client missing", "", 115, {{"W0", 1, 10}}, "C9", -133, "", "C9", ""},
        {"staff missing", "", 115, {{"W0", 1, 10}}, "C1", -134, "", "", "", "UPDATE AAAAABG SET PersonID = 'E9' WHERE Draft = 1"},
        {"department missing", "", 115, {{"W0", 1, 10}}, "C1", -136, "", "", "",
         "UPDATE AAAAABG SET projectid = 'D9' WHERE Draft = 1"},
        {"store missing", "", 115, {{"W0", 1, 10, ", StockID = 'K9'"}}, "C1", -135, "W0", "", "K9"},
        {"ware missing", "", 115, {{"W9", 1, 10}}, "C1", -132, "W9", "", ""},
        {"zero quantity", "", 112, {{"W0", 0, 10}}, "C1", -3, "W0", "", ""},
        {"reference quantity off average", "", 112, {{"W1", 1, 10, ", ReferQuantity = 2"}}, "C1", -130, "W1", "", ""},
        {"short", "", 115, {{"W0", 5, 10}}, "C1", -1, "W0", "", "K1"},
        {"no cost", "", 115, {{"W0", 1, 10}}, "C1", -5, "W0", "", "K1"},
        {"zero cost not allowed", "INSERT INTO AAAAAFH (Name, Value) VALUES ('ZeroCostOut', '0')", 115,
         {{"W0", 1, 10, ", ZeroCostConfirmed = 1"}}, "C1", -54, "W0", "", "K1"},
        {"never received", "", 116, {{"W1", 1, 10}}, "C1", -55, "W1", "", ""},
        {"strict serial count", "", 112, {{"WS", 2, 10}}, "C1", -53, "WS", "", ""},
        {"serial in stock already", "INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID) VALUES ('S1', 'WS', 'K2', '00001')",
         112, {{"WS", 1, 10}}, "C1", -52, "WS", "S1", "", "INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) SELECT BillID, "
                                                        "BillDetailID, 'S1' FROM AAAAAAR WHERE WareID = 'WS'"},
        {"serial not in the store", "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo, Price) VALUES ('00001', "
                                    "'WS', 'K1', 1, 10, 10)",
         115, {{"WS", 1, 10}}, "C1", -51, "WS", "S2", "",
         "INSERT INTO AAAAABN (BillID, LineNumber, SerialNo) SELECT BillID, BillDetailID, 'S2' FROM AAAAAAR WHERE WareID = 'WS'"},
        {"a type not posted here", "", 159, {{"W0", 1, 10}}, "C1", -199, "", "", ""},
    };
    // Zero-value stock for the no-cost cases: one unit of W0 in at 0.
    ASSERT_EQ(postCode(store(112, {{"W0", 2, 0}}), 112), 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (*k.setup)
            server.sql(QString::fromUtf8(k.setup));
        QList<Goods> goods = k.goods;
        const qint64 id = store(k.type, goods, {}, QString::fromLatin1(k.client));
        if (*k.after)
            server.sql(QString::fromUtf8(k.after));
        // Taken after both set-up steps, so that a difference can only come from the post itself.
        const QByteArray before = tableHash(server);
        const int type = int(num(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = %1").arg(id)));
        const QVariantList a = post(id, type);
        namespace P = args::PostSavedBill;
        EXPECT_EQ(a.value(P::Result).toInt(), k.code);
        EXPECT_EQ(a.value(P::Out1).toString(), QLatin1String(k.out1));
        EXPECT_EQ(a.value(P::Out2).toString(), QLatin1String(k.out2));
        EXPECT_EQ(a.value(P::Out4).toString(), QLatin1String(k.out4));
        EXPECT_EQ(tableHash(server), before) << "a refused post changed a table";
        // Undo the case's set-up for the next one.
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'; DELETE FROM AAAAAFH WHERE Name IN "
                                  "('StartDate', 'ZeroCostOut'); DELETE FROM AAAAADF; DELETE FROM AAAAAEW; "
                                  "DELETE FROM AAAAAEY WHERE WareID = 'WS'"));
    }
    // The confirmed zero cost posts when ZeroCostOut allows it; the row's own cost too.
    EXPECT_EQ(postCode(store(115, {{"W0", 1, 10, ", ZeroCostConfirmed = 1"}}), 115), 0);
    // The confirmed sale above took one of the two units, and this one takes the last. The row's
    // CostPrice of 4 stands in for the missing average, so the cost is -4, read from the row with
    // the highest id.
    EXPECT_EQ(postCode(store(115, {{"W0", 1, 10, ", CostPrice = 4"}}), 115), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT CostSumTo FROM AAAAABB ORDER BY BillDetailID DESC LIMIT 1")), -4);
}

// Of 5 units at 10 each, 2 are sold, which leaves 3 worth 30. The stored but unposted sale of 1
// must not reduce that; it shows only as -1 in draftquantity.
TEST_F(PostingTest, StockQuantityLookUpSeesPostedLots)
{
    ASSERT_EQ(postCode(store(112, {{"W0", 5, 50}}), 112), 0);
    ASSERT_EQ(postCode(store(115, {{"W0", 2, 30}}), 115), 0);
    store(115, {{"W0", 1, 15, ", StockID = 'K1'"}}); // a draft: counted apart
    ASSERT_GE(c.result(disp::OpenWareStockQty, {kAdmin, QStringLiteral("00001"), QStringLiteral("W0"), QStringLiteral("K1"), QString(),
                                               0, 0, -9}),
              0);
    // The call above only opens the query; the rows come with this separate fetch on the same
    // session.
    const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("quantity")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("sumto")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("draftquantity")).toDouble(), -1);
}

// Both sales want the same 2 units, so exactly one may succeed and the other must be refused as
// short.
TEST_F(PostingTest, TwoSessionsSellTheLastUnitsOnce)
{
    ASSERT_EQ(postCode(store(112, {{"W0", 2, 20}}), 112), 0);
    const qint64 a = store(115, {{"W0", 2, 30}});
    const qint64 b = store(115, {{"W0", 2, 30}});
    RawClient other(server.port());
    other.openSet(server.accountSet());
    std::atomic<int> ra{0}, rb{0};
    // The thread uses only its own session and bill b, while the main thread uses c and bill a, so
    // no client is shared between threads.
    QThread* t = QThread::create([&] { rb = post(b, 115, 0, &other).value(args::PostSavedBill::Result).toInt(); });
    t->start();
    ra = postCode(a, 115);
    t->wait();
    delete t;
    // Either session may win, so the test compares the lower and the higher code: one -1 and one
    // 0, in whichever order.
    EXPECT_EQ(std::min(ra.load(), rb.load()), -1);
    EXPECT_EQ(std::max(ra.load(), rb.load()), 0);
    // Two successful sales would give 2 - 4 = -2. COALESCE covers the case where no lot row is
    // left, for which SUM gives NULL.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY")), 0);
}

// Copies one draft purchase in two ways, with target -99 to keep its type and with 115 to turn it
// into a sale, then tries the refusals.
TEST_F(PostingTest, DraftCopiesPostOrBecomeAnotherType)
{
    const qint64 draft = store(112, {{"W0", 2, 30}}, {{1010, "0000100003", 30}});
    // Gives the goods row (draft + 1) a memo in the drafts' side table, to show that a copy and
    // its posting carry it along to AAAAAAQ.
    server.sql(QStringLiteral("INSERT INTO AAAAAAS (BillDetailID, BillID, BillType, MemoField1) VALUES (%1, %2, 112, 'note')")
                   .arg(draft + 1)
                   .arg(draft));
    auto copy = [&](qint64 id, int target, const QString& number) {
        return c.result(disp::CopyDraftBill, {kAdmin, QStringLiteral("00001"), id, target, QString(), number, -9});
    };
    // A positive answer is the new bill's id; negative ones are refusals. The copy gets Draft 3
    // rather than 1 and holds both rows, one of goods and one of money.
    const int ready = copy(draft, -99, QString());
    ASSERT_GT(ready, draft);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(ready)), 3);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(ready)), 2);
    ASSERT_EQ(postCode(ready, 112), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT MemoField1 FROM AAAAAAQ WHERE BillID = %1").arg(ready)).toString(),
              QStringLiteral("note"));
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(draft)), 1) << "the original stays a draft";
    // With a real target type the copy is an ordinary draft (1) of that type and takes the number
    // given.
    const int sale = copy(draft, 115, QStringLiteral("N-7"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT BillType || '/' || Draft || '/' || Number FROM AAAAABG WHERE BillID = %1")
                                .arg(sale))
                  .toString(),
              QStringLiteral("115/1/N-7"));
    // A target of 171 is refused with -100, whereas a source that is posted or does not exist
    // gives -1.
    EXPECT_EQ(copy(draft, 171, QString()), -100);
    EXPECT_EQ(copy(ready, -99, QString()), -1) << "a posted bill is no draft";
    EXPECT_EQ(copy(0, -99, QString()), -1);
}
