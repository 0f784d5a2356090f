// The sales lookups over the wire on the sales fixture (testkit/SalesFixture.h), each figure worked
// out by hand from its bills: the lowest prices, the discounts per client, staff, store and
// department, a ware's price history and a partner's bills with its balance, the sales per
// period, day and bill with the money taken, the twelve months of a ware, the day report's watch
// list, the sell-through per ware and the borrow and lend lists of the statistics. What the cost
// right hides, what the view rights refuse, and bad input answered with -1 and nothing to fetch.
#include "RawClient.h"
#include "SalesFixture.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// As the first argument this is the operator that ask() signs in for its own client. In a ware
// slot it asks for every ware together, as the twelve-month test does, while the price lookup
// refuses it with -1.
const QString kAll = QStringLiteral("00000");
// The helpers default to this range. It takes in the fixture's March and July bills and the April
// ones that the borrow and lend test posts itself.
const QString kFrom = QStringLiteral("2025-01-01"), kTo = QStringLiteral("2025-12-31");

// gtest builds a new object of this class for each test, so every test starts with its own server,
// bills and client, and may post bills, change rows or fill the watch list without disturbing the
// others. The helpers put a lookup's arguments in wire order and pass them to ask(), which calls,
// reads the out values and fetches the rows. S3 is posted and then reversed, so its amounts appear
// in no sum: the year's sales are 80 + 62 - 15 = 127.
class SalesLookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        // A fatal failure here makes gtest skip the test body, so no figure is compared against a
        // half-built fixture. The account set is opened afterwards, ahead of the calls that the
        // tests make through c.
        ASSERT_GT(fx.s3, 0) << "the fixture's bills are posted and S3 reversed";
        c.openSet(server.accountSet());
    }
    // What one lookup gave back: the last argument as a number, the whole argument list as the
    // server returned it, and the fetched rows. The list keeps the positions of the call, so a
    // test reads an out value such as the stock by its index.
    struct Answer
    {
        int result = 0;
        QVariantList args;
        QList<QVariantMap> rows;
    };
    // Sends one lookup and collects its answer. Slot 0 is overwritten with the operator that
    // belongs to the client, so whatever a caller puts there is only a placeholder: 00001 for a
    // client from clerk(), kAll for c. The result is read from the last slot sent, so each
    // argument list must end with its result argument. Callers send -9 there, a value no test
    // expects, so a slot that comes back untouched cannot pass for an answer.
    Answer ask(int disp, QVariantList a, RawClient* who = nullptr)
    {
        RawClient& r = who ? *who : c;
        a[0] = who ? QStringLiteral("00001") : kAll;
        Answer out;
        const wire::Message m = r.call(disp, a);
        out.args = m.answer.args;
        out.result = out.args.value(a.size() - 1).toInt();
        // The fetch runs on the same client straight after the call, and also after a refused one.
        // That is how the bad-input test can check that a refusal leaves no rows behind.
        out.rows = rowsOf(r.fetch(QStringLiteral("QueryProvider")));
        return out;
    }
    Answer leastPrices(const QString& kind, const QString& ware, RawClient* who = nullptr, const QString& from = kFrom)
    {
        return ask(disp::QueryLeastPrices, {kAll, fx.company, kind, ware, from, kTo, -9}, who);
    }
    // Without a day the year goes out as text in the day slot, which suits the kinds Y and M. Kind
    // D needs the full date there, with year and month agreeing with it.
    Answer goodsSale(const QString& kind, int year, int month, const QString& day = QString(), RawClient* who = nullptr)
    {
        return ask(disp::QueryGoodsSaleStat, {kAll, fx.company, 1, day.isEmpty() ? QString::number(year) : day, kind, year, month, QString(),
                                              QString(), QString(), QString(), -9},
                   who);
    }
    // The operations used here are A to watch a ware, D to drop it, R to list the watched wares
    // and G for the totals. The ware and the isSell flag matter to A, so R and G leave them at
    // their defaults.
    Answer daily(const QString& op, const QString& ware = kAll, int isSell = 0)
    {
        return ask(disp::QueryWareDailyStat, {kAll, fx.company, op, ware, isSell, kFrom, kTo, -9});
    }
    // The discount is a limit given as a fraction, 0.3 for 30 %. With the default 0 the whole net
    // sale is counted, as the first loop of the sell-through test shows.
    Answer sellThrough(const QString& base, double discount = 0)
    {
        return ask(disp::QuerySellThrough, {kAll, fx.company, 1, fx.store, base, discount, kFrom, kTo, QStringLiteral("U"), -9});
    }
    // Row keys are held in lower case, so the field name is lowered before the lookup and tests
    // can write it as they like. A field that is not in the row reads as 0, which is why the tests
    // on hidden costs also check a figure that must stay visible.
    static double num(const QVariantMap& m, const QString& field) { return m.value(field.toLower()).toDouble(); }
    static QString str(const QVariantMap& m, const QString& field) { return m.value(field.toLower()).toString(); }
    // Returns the first row whose field matches once the padding is trimmed, or an empty map if
    // there is none. num() then gives 0 for every field of that map.
    static QVariantMap rowWhere(const QList<QVariantMap>& rows, const QString& field, const QString& value)
    {
        for (const QVariantMap& m : rows)
            if (str(m, field).trimmed() == value)
                return m;
        return {};
    }
    // Logs in a second client holding just the listed rights; the caller owns it and hands it to
    // ask() as who. The staff row must exist before the login, and OR IGNORE lets the insert pass
    // if 00001 is already there. The ID has to match the one ask() puts in slot 0.
    std::unique_ptr<RawClient> clerk(std::initializer_list<std::pair<int, int>> rights)
    {
        server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')"));
        return testkit::loginWithRights(server, c, testkit::rightsHolding(rights));
    }

    testkit::TestServer server;
    testkit::SalesFixture fx;
    // Takes its port from server, so it must be declared after it. Members are destroyed in
    // reverse order, so the client also goes before the server it talks to.
    RawClient c{server.port()};
};

TEST_F(SalesLookups, LowestPricesAscendAndThePurchasePricesNeedTheCostRight)
{
    // W1 sold at 15 (S1) and 16 (S2); R1's return is an in row and no sale price.
    struct Case
    {
        const char* kind;
        QList<double> prices;
    };
    // S and M give the sale prices, B and J the purchase price. The result is the number of prices
    // found, 2 for the sales of W1 and 1 for its purchase.
    for (const Case& k : {Case{"S", {15, 16}}, Case{"M", {15, 16}}, Case{"B", {8}}, Case{"J", {8}}}) {
        const Answer a = leastPrices(QString::fromLatin1(k.kind), fx.w1);
        EXPECT_EQ(a.result, k.prices.size()) << k.kind;
        QList<double> got;
        for (const QVariantMap& m : a.rows)
            got << num(m, QStringLiteral("PRICE"));
        EXPECT_EQ(got, k.prices) << k.kind;
    }
    const Answer s = leastPrices(QStringLiteral("S"), fx.w1);
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(str(s.rows[0], QStringLiteral("LongName")), QStringLiteral("甲客户"));
    EXPECT_EQ(str(s.rows[0], QStringLiteral("DATE")).left(10), QStringLiteral("2025-03-05"));
    EXPECT_EQ(s.rows[0].value(QStringLiteral("billid")).toLongLong(), fx.s1);
    EXPECT_EQ(s.rows[0].value(QStringLiteral("billtype")).toInt(), 115);
    // From July on only S2's price.
    EXPECT_EQ(leastPrices(QStringLiteral("S"), fx.w1, nullptr, QStringLiteral("2025-07-01")).result, 1);

    // This clerk lacks the cost right. The purchase price comes back as 0 while the sale price of
    // 15 stays, so the zero comes from the masking and not from a refused call. rows.value(0)
    // gives an empty map instead of failing on an empty list.
    auto noCost = clerk({{431, 1}, {432, 1}});
    EXPECT_DOUBLE_EQ(num(leastPrices(QStringLiteral("B"), fx.w1, noCost.get()).rows.value(0), QStringLiteral("PRICE")), 0);
    EXPECT_DOUBLE_EQ(num(leastPrices(QStringLiteral("S"), fx.w1, noCost.get()).rows.value(0), QStringLiteral("PRICE")), 15);
}

TEST_F(SalesLookups, DiscountsPerClientStaffStoreAndDepartment)
{
    // S1 80 with 5 off; S2 62 without; R1 -15. Only those granted a discount are listed.
    struct Case
    {
        const char* kind;
        QString id;
        double withTax, discount, receive;
    };
    // Client A has S1 and the return: 80 - 15 = 65, less 5 off leaves 60. Staff and store add S2:
    // 65 + 62 = 127, leaving 122. The department figure is 80 + 62 = 142, without the return taken
    // off, leaving 137.
    for (const Case& k : {Case{"B", fx.a, 65, 5, 60}, Case{"E", fx.staff, 127, 5, 122}, Case{"K", fx.store, 127, 5, 122},
                          Case{"D", fx.department, 142, 5, 137}}) {
        const Answer a = ask(disp::QuerySalePreferential,
                             {kAll, fx.company, QString::fromLatin1(k.kind), QString(), QString(), QString(), kFrom, kTo, -9});
        // Unlike the price lookup, this one answers 0 for success and not the row count, so the
        // rows are counted separately.
        EXPECT_EQ(a.result, 0) << k.kind;
        ASSERT_EQ(a.rows.size(), 1) << k.kind;
        const QVariantMap& m = a.rows.first();
        EXPECT_EQ(str(m, QStringLiteral("SelfID")), k.id) << k.kind;
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("TaxAtion")), k.withTax) << k.kind;
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("PreferentialSumTo")), k.discount) << k.kind;
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("ReceiveSumTo")), k.receive) << k.kind;
    }
    // July had no discount: no rows, still 0.
    const Answer july = ask(disp::QuerySalePreferential, {kAll, fx.company, QStringLiteral("B"), QString(), QString(), QString(),
                                                          QStringLiteral("2025-07-01"), kTo, -9});
    EXPECT_EQ(july.result, 0);
    EXPECT_TRUE(july.rows.isEmpty());
    // Client B alone: never discounted.
    EXPECT_TRUE(ask(disp::QuerySalePreferential, {kAll, fx.company, QStringLiteral("B"), fx.b, QString(), QString(), kFrom, kTo, -9}).rows.isEmpty());
}

TEST_F(SalesLookups, AWaresPriceHistoryAndStock)
{
    // The 0.0 in slot 4 is an out value: the server puts the ware's present stock there, 10 - 4 -
    // 2 + 1 = 5.
    const Answer a = ask(disp::QueryWarePriceHistory, {kAll, fx.company, 1, fx.w1, 0.0, -9});
    EXPECT_EQ(a.result, 0);
    EXPECT_DOUBLE_EQ(a.args.value(4).toDouble(), 5) << "10 in, 4 and 2 out, 1 back";
    QStringList got;
    for (const QVariantMap& m : a.rows)
        got << str(m, QStringLiteral("jglx")) + QLatin1Char(' ') + QString::number(num(m, QStringLiteral("Discountprice")));
    // The July sale at 16 stands before the March sale at 15, and the purchase comes last. R1's
    // return adds no line of its own.
    EXPECT_EQ(got, (QStringList{QStringLiteral("售价 16"), QStringLiteral("售价 15"), QStringLiteral("进价 8")}));
    // The comparison above lets the test run on after a failure, so the size is asserted before
    // rows are taken by index.
    ASSERT_EQ(a.rows.size(), 3);
    EXPECT_EQ(str(a.rows[0], QStringLiteral("AuditingName1")), QStringLiteral("王五"));
    EXPECT_DOUBLE_EQ(num(a.rows[2], QStringLiteral("SumTo")), 80);

    // Without the cost right the purchase line is still listed, so the count stays 3, but its
    // price and its amount of 10 x 8 = 80 both read 0.
    auto noCost = clerk({{453, 1}});
    const Answer masked = ask(disp::QueryWarePriceHistory, {kAll, fx.company, 1, fx.w1, 0.0, -9}, noCost.get());
    ASSERT_EQ(masked.rows.size(), 3);
    EXPECT_DOUBLE_EQ(num(masked.rows[0], QStringLiteral("Discountprice")), 16);
    EXPECT_DOUBLE_EQ(num(masked.rows[2], QStringLiteral("Discountprice")), 0);
    EXPECT_DOUBLE_EQ(num(masked.rows[2], QStringLiteral("SumTo")), 0);
}

TEST_F(SalesLookups, APartnersBillsAndBalance)
{
    // A: 80 sold, 5 off, 50 paid, 15 returned: owes 10. P: delivered 230, owed to it.
    struct Case
    {
        QString client;
        int payable;
        double balance;
        QList<qint64> bills;
    };
    // A owes 80 - 5 - 50 - 15 = 10. P is owed for the three wares bought, 80 + 50 + 100 = 230.
    // Slot 4 returns whether the balance is payable and slot 5 its amount, given as a positive
    // figure in both directions.
    for (const Case& k : {Case{fx.a, 0, 10, {fx.r1, fx.s1}}, Case{fx.p, 1, 230, {fx.p1}}}) {
        const Answer a = ask(disp::QueryClientBillHistory, {kAll, fx.company, k.client, 0, 0, 0.0, -9});
        EXPECT_EQ(a.result, 0);
        EXPECT_EQ(a.args.value(4).toInt(), k.payable) << k.client.toStdString();
        EXPECT_DOUBLE_EQ(a.args.value(5).toDouble(), k.balance) << k.client.toStdString();
        QList<qint64> bills;
        for (const QVariantMap& m : a.rows)
            bills << m.value(QStringLiteral("billid")).toLongLong();
        EXPECT_EQ(bills, k.bills) << "newest first, " << k.client.toStdString();
    }
    // The bill itself stays in the list for this clerk; only the amount of the purchase is masked.
    auto noCost = clerk({{453, 1}});
    const Answer masked = ask(disp::QueryClientBillHistory, {kAll, fx.company, fx.p, 0, 0, 0.0, -9}, noCost.get());
    ASSERT_EQ(masked.rows.size(), 1);
    EXPECT_DOUBLE_EQ(num(masked.rows[0], QStringLiteral("SumTo")), 0) << "a purchase's amount";
}

TEST_F(SalesLookups, SalesPerPeriodDayAndBillWithTheMoneyTaken)
{
    // March: S1 80, cost 4 x 8 + 2 x 5 = 42, 50 in cash. July: S2 62 (cost 36), R1 -15 (cost -8).
    const Answer y = goodsSale(QStringLiteral("Y"), 2025, 0);
    EXPECT_EQ(y.result, 2);
    struct Case
    {
        QString key;
        double hk, xs, cb;
    };
    // July nets the return against the sale: 62 - 15 = 47 sold at a cost of 36 - 8 = 28. The
    // result counts the periods that have bills, here two months, and Month1 holds the month
    // without a leading zero.
    for (const Case& k : {Case{QStringLiteral("3"), 50, 80, 42}, Case{QStringLiteral("7"), 0, 47, 28}}) {
        const QVariantMap m = rowWhere(y.rows, QStringLiteral("Month1"), k.key);
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("HKSumTo")), k.hk) << k.key.toStdString();
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("XSSumTo")), k.xs) << k.key.toStdString();
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("CBSumTo")), k.cb) << k.key.toStdString();
    }
    const Answer m = goodsSale(QStringLiteral("M"), 2025, 7);
    EXPECT_EQ(m.result, 2);
    // By day the sale and its return stay apart, so the return shows as a negative sale with a
    // negative cost. The two days add up to the 47 and 28 of July above.
    for (const Case& k : {Case{QStringLiteral("2025-07-10"), 0, 62, 36}, Case{QStringLiteral("2025-07-12"), 0, -15, -8}}) {
        const QVariantMap r = rowWhere(m.rows, QStringLiteral("Date1"), k.key);
        EXPECT_DOUBLE_EQ(num(r, QStringLiteral("XSSumTo")), k.xs) << k.key.toStdString();
        EXPECT_DOUBLE_EQ(num(r, QStringLiteral("CBSumTo")), k.cb) << k.key.toStdString();
    }
    const Answer d = goodsSale(QStringLiteral("D"), 2025, 3, QStringLiteral("2025-03-05"));
    ASSERT_EQ(d.result, 1);
    const QVariantMap bill = d.rows.first();
    EXPECT_EQ(str(bill, QStringLiteral("LongName")), QStringLiteral("甲客户"));
    // The 50 taken for S1 stands in full under XJHKSumTo, so YHHKSumTo must be 0 and the two parts
    // make up HKSumTo.
    EXPECT_DOUBLE_EQ(num(bill, QStringLiteral("HKSumTo")), 50);
    EXPECT_DOUBLE_EQ(num(bill, QStringLiteral("XJHKSumTo")), 50);
    EXPECT_DOUBLE_EQ(num(bill, QStringLiteral("YHHKSumTo")), 0);
    EXPECT_DOUBLE_EQ(num(bill, QStringLiteral("XSSumTo")), 80);
    // The year's income is what the statistics list sold.
    double year = 0;
    for (const QVariantMap& r : y.rows)
        year += num(r, QStringLiteral("XSSumTo"));
    // 80 for March and 47 for July give 127, the same total the discount test expects for the
    // store.
    EXPECT_DOUBLE_EQ(year, 127);

    auto noCost = clerk({{445, 1}});
    const Answer masked = goodsSale(QStringLiteral("Y"), 2025, 0, QString(), noCost.get());
    EXPECT_DOUBLE_EQ(num(rowWhere(masked.rows, QStringLiteral("Month1"), QStringLiteral("3")), QStringLiteral("CBSumTo")), 0);
    EXPECT_DOUBLE_EQ(num(rowWhere(masked.rows, QStringLiteral("Month1"), QStringLiteral("3")), QStringLiteral("XSSumTo")), 80);
}

TEST_F(SalesLookups, TwelveMonthsOfAWareOrOfEveryWare)
{
    struct Case
    {
        const char* kind;
        QString ware;
        QList<std::tuple<int, double, double>> months;   // month, quantity, amount
    };
    // W1 in July: 2 sold at 16 less 1 returned at 15 leaves quantity 1 and amount 32 - 15 = 17.
    // May had no bills and must read 0. For every ware, March has 4 + 2 = 6 pieces for 80, and
    // July 2 + 1 - 1 = 2 pieces for 47.
    for (const Case& k : {Case{"S", fx.w1, {{3, 4, 60}, {7, 1, 17}, {5, 0, 0}}}, Case{"B", fx.w1, {{3, 10, 80}, {7, 0, 0}}},
                          Case{"S", kAll, {{3, 6, 80}, {7, 2, 47}}}}) {
        const Answer a = ask(disp::QueryMonthCompare, {kAll, fx.company, QString::fromLatin1(k.kind), kAll, k.ware, kAll, kAll, kAll, 2025, -9});
        EXPECT_EQ(a.result, 1);
        ASSERT_EQ(a.rows.size(), 1);
        for (const auto& [month, quantity, amount] : k.months) {
            // The whole year is one row with a pair of columns per month, and the month is padded
            // to two digits: March is Quantity03 and SumTo03.
            const QString n = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
            EXPECT_DOUBLE_EQ(num(a.rows[0], QStringLiteral("Quantity") + n), quantity) << k.kind << " " << month;
            EXPECT_DOUBLE_EQ(num(a.rows[0], QStringLiteral("SumTo") + n), amount) << k.kind << " " << month;
        }
    }
    // Another year has nothing.
    const Answer other = ask(disp::QueryMonthCompare, {kAll, fx.company, QStringLiteral("S"), kAll, fx.w1, kAll, kAll, kAll, 2024, -9});
    EXPECT_DOUBLE_EQ(num(other.rows.value(0), QStringLiteral("Quantity03")), 0);
}

TEST_F(SalesLookups, TheDayReportsWatchList)
{
    // The steps of this test build on each other through tv_ware_watch, so their order matters. R
    // on an empty list answers -108, not an empty success.
    EXPECT_EQ(daily(QStringLiteral("R")).result, -108) << "nothing watched yet";
    EXPECT_EQ(daily(QStringLiteral("A"), fx.w1, 1).result, 0);
    EXPECT_EQ(daily(QStringLiteral("A"), fx.w1, 1).result, 0) << "watching again changes nothing";
    EXPECT_EQ(daily(QStringLiteral("A"), fx.w3, 0).result, 0);
    // Three additions leave two rows, because W1 was watched twice.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_ware_watch")).toInt(), 2);

    // G gives one row of totals over all wares, watched or not: W2 is on no list, yet its figures
    // are in. Bought are 10 + 10 + 5 = 25 pieces, sold 5 + 2 + 1 = 8.
    const Answer g = daily(QStringLiteral("G"));
    EXPECT_EQ(g.result, 0);
    ASSERT_EQ(g.rows.size(), 1);
    EXPECT_DOUBLE_EQ(num(g.rows[0], QStringLiteral("BUYQUANTITY")), 25);
    EXPECT_DOUBLE_EQ(num(g.rows[0], QStringLiteral("BUYSumTo")), 230);
    EXPECT_DOUBLE_EQ(num(g.rows[0], QStringLiteral("SellQUANTITY")), 8);
    EXPECT_DOUBLE_EQ(num(g.rows[0], QStringLiteral("SellSumTo")), 127);

    const Answer r = daily(QStringLiteral("R"));
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.rows.size(), 2);
    const QVariantMap w3 = rowWhere(r.rows, QStringLiteral("SelfID"), fx.w3);
    EXPECT_EQ(w3.value(QStringLiteral("issell")).toInt(), 0);
    EXPECT_DOUBLE_EQ(num(w3, QStringLiteral("BUYSumTo")), 100);
    const QVariantMap w1 = rowWhere(r.rows, QStringLiteral("SelfID"), fx.w1);
    // W1 net of the return: 4 + 2 - 1 = 5 pieces for 60 + 32 - 15 = 77.
    EXPECT_DOUBLE_EQ(num(w1, QStringLiteral("SellQUANTITY")), 5);
    EXPECT_DOUBLE_EQ(num(w1, QStringLiteral("SellSumTo")), 77);

    EXPECT_EQ(daily(QStringLiteral("D"), fx.w1, 1).result, 0);
    EXPECT_EQ(daily(QStringLiteral("R")).rows.size(), 1);
    // Another operator's list is his own.
    auto other = clerk({{443, 1}});
    // W3 is still on the first operator's list at this point, so -108 shows that the second
    // operator does not see it.
    EXPECT_EQ(ask(disp::QueryWareDailyStat, {kAll, fx.company, QStringLiteral("R"), kAll, 0, kFrom, kTo, -9}, other.get()).result, -108);
}

TEST_F(SalesLookups, SellThroughBesideEachBase)
{
    // W1 bought 10, sold 5 (4 + 2 - 1); W2 10, 2; W3 5, 1; stock now 5, 8, 4; nothing before 2025.
    struct Case
    {
        const char* base;
        QString ware;
        double out, base_;
    };
    // The quantity gone out is negative, so W1's net sale of 5 reads -5 whatever the base. The
    // letter changes just the figure beside it: for W1, base B gives the 10 bought and N the 5 now
    // in stock.
    for (const Case& k : {Case{"B", fx.w1, -5, 10}, Case{"B", fx.w2, -2, 10}, Case{"B", fx.w3, -1, 5}, Case{"E", fx.w1, -5, 10},
                          Case{"N", fx.w1, -5, 5}, Case{"N", fx.w2, -2, 8}, Case{"O", fx.w1, -5, 11}}) {
        const Answer a = sellThrough(QString::fromLatin1(k.base));
        EXPECT_EQ(a.result, 3) << k.base;
        const QVariantMap m = rowWhere(a.rows, QStringLiteral("SelfID"), k.ware);
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("OUTSTOCKQUANTITY")), k.out) << k.base << " " << k.ware.toStdString();
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("BASESELLQUANTITY")), k.base_) << k.base << " " << k.ware.toStdString();
    }
    // S2 sold W1 at half price: a limit of 30 % leaves its 2 out.
    server.sql(QStringLiteral("UPDATE AAAAABB SET Discount = 0.5 WHERE BillID = %1 AND WareID = '%2'").arg(fx.s2).arg(fx.w1));
    EXPECT_DOUBLE_EQ(num(rowWhere(sellThrough(QStringLiteral("B"), 0.3).rows, QStringLiteral("SelfID"), fx.w1), QStringLiteral("OUTSTOCKQUANTITY")), -3);
    EXPECT_DOUBLE_EQ(num(rowWhere(sellThrough(QStringLiteral("B"), 0.6).rows, QStringLiteral("SelfID"), fx.w1), QStringLiteral("OUTSTOCKQUANTITY")), -5);
}

TEST_F(SalesLookups, TheBorrowAndLendListsOfTheStatistics)
{
    // These two bills exist in this test alone. The amounts follow from quantity times price: 3 x
    // 8 = 24 borrowed from P and 2 x 5 = 10 lent to A.
    const qint64 borrowed = testkit::postSalesBill(server, 161, QStringLiteral("2025-04-01"), fx.p, {{fx.w1, 3, 8}});
    const qint64 lent = testkit::postSalesBill(server, 164, QStringLiteral("2025-04-05"), fx.a, {{fx.w2, 2, 5}});
    ASSERT_GT(borrowed, 0);
    ASSERT_GT(lent, 0);
    namespace A = args::QueryBillStatistics;
    // Fills the long argument list by named index, starting from empty strings and setting the
    // numeric slots to numbers. ask() overwrites the first slot and reads the last, so Result has
    // to stay the last index of the list.
    auto list = [&](const QString& kind, RawClient* who = nullptr) {
        QVariantList a(A::Count, QString());
        a[A::GridMode] = 1;
        a[A::Kind] = kind;
        for (int i = 0; i < 9; ++i)
            a[A::BillType1 + i] = 0;
        a[A::WareID] = kAll;
        a[A::DateFrom] = kFrom;
        a[A::DateTo] = kTo;
        a[A::FareType] = 0;
        a[A::ListMode] = 1;
        a[A::Result] = -9;
        return ask(disp::QueryBillStatistics, a, who);
    };
    struct Case
    {
        const char* kind;
        QString ware;
        const char* group;
        double quantity, amount;
    };
    for (const Case& k : {Case{"AB", fx.w1, "Borrow", 3, 24}, Case{"AL", fx.w2, "Lend", 2, 10}}) {
        const Answer a = list(QString::fromLatin1(k.kind));
        // All three wares are listed, also those with nothing borrowed or lent, so the ware under
        // test is picked out by its ID.
        EXPECT_EQ(a.result, 3) << k.kind;
        const QVariantMap m = rowWhere(a.rows, QStringLiteral("SelfID"), k.ware);
        const QString g = QString::fromLatin1(k.group);
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("Quantity") + g), k.quantity) << k.kind;
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("SumTo") + g), k.amount) << k.kind;
        // Nothing has been given back yet, so the Stock column must equal the quantity of the
        // bill.
        EXPECT_DOUBLE_EQ(num(m, QStringLiteral("Quantity") + g + QStringLiteral("Stock")), k.quantity) << k.kind;
    }
    // The reversal comes after the loop because the loop needs the borrow bill still in force.
    ASSERT_EQ(testkit::reverseSalesBill(server, borrowed), 0);
    EXPECT_DOUBLE_EQ(num(rowWhere(list(QStringLiteral("AB")).rows, QStringLiteral("SelfID"), fx.w1), QStringLiteral("QuantityBorrow")), 0)
        << "the reversed bill and its copy count nothing";

    // Without the cost right the lent quantity of 2 stays visible and the amount of 10 is masked
    // to 0.
    auto noCost = clerk({{421, 1}});
    const QVariantMap masked = rowWhere(list(QStringLiteral("AL"), noCost.get()).rows, QStringLiteral("SelfID"), fx.w2);
    EXPECT_DOUBLE_EQ(num(masked, QStringLiteral("QuantityLend")), 2);
    EXPECT_DOUBLE_EQ(num(masked, QStringLiteral("SumToLend")), 0);
}

TEST_F(SalesLookups, EachLookupNeedsItsViewRight)
{
    // The clerk does hold a right, but none that opens these lookups, so the login works and the
    // refusal comes from the lookup itself.
    auto none = clerk({{435, 1}});
    const QString e;
    struct Case
    {
        const char* name;
        int disp;
        QVariantList args;
    };
    // Kinds and dates are well formed here, so kNoRight cannot be mistaken for the -1 of bad
    // input. The month comparison appears twice because its kind A must be refused as well as its
    // kind S.
    for (const Case& k : {Case{"least prices", disp::QueryLeastPrices, {e, e, QStringLiteral("S"), fx.w1, kFrom, kTo, -9}},
                          Case{"discounts", disp::QuerySalePreferential, {e, e, QStringLiteral("B"), e, e, e, kFrom, kTo, -9}},
                          Case{"price history", disp::QueryWarePriceHistory, {e, e, 1, fx.w1, 0.0, -9}},
                          Case{"partner bills", disp::QueryClientBillHistory, {e, e, fx.a, 0, 0, 0.0, -9}},
                          Case{"sales per period", disp::QueryGoodsSaleStat, {e, e, 1, QStringLiteral("2025"), QStringLiteral("Y"), 2025, 0, e, e, e, e, -9}},
                          Case{"twelve months", disp::QueryMonthCompare, {e, e, QStringLiteral("S"), kAll, kAll, kAll, kAll, kAll, 2025, -9}},
                          Case{"account months", disp::QueryMonthCompare, {e, e, QStringLiteral("A"), kAll, kAll, kAll, kAll, kAll, 2025, -9}},
                          Case{"day report", disp::QueryWareDailyStat, {e, e, QStringLiteral("G"), kAll, 0, kFrom, kTo, -9}},
                          Case{"sell-through", disp::QuerySellThrough, {e, e, 1, kAll, QStringLiteral("B"), 0.0, kFrom, kTo, QStringLiteral("U"), -9}}})
        EXPECT_EQ(ask(k.disp, k.args, none.get()).result, disp::kNoRight) << k.name;
}

TEST_F(SalesLookups, BadInputIsRefusedWithNothingToFetch)
{
    const QString e;
    struct Case
    {
        const char* name;
        int disp;
        QVariantList args;
    };
    // These calls go through c, which the other tests show to have the rights, so -1 can only
    // speak of the input. Some values are valid elsewhere: kind J works for prices but not for the
    // month comparison, and month 0 goes with Y while 13 fails with M. Dates must exist in the
    // calendar and be written with dashes, so 2025-02-30 and 2025/01/01 are both refused.
    for (const Case& k : {
             Case{"price kind", disp::QueryLeastPrices, {e, e, QStringLiteral("X"), fx.w1, kFrom, kTo, -9}},
             Case{"price date", disp::QueryLeastPrices, {e, e, QStringLiteral("S"), fx.w1, QStringLiteral("2025-13-01"), kTo, -9}},
             Case{"price of every ware", disp::QueryLeastPrices, {e, e, QStringLiteral("S"), kAll, kFrom, kTo, -9}},
             Case{"discount kind", disp::QuerySalePreferential, {e, e, QStringLiteral("Q"), e, e, e, kFrom, kTo, -9}},
             Case{"discount client", disp::QuerySalePreferential, {e, e, QStringLiteral("B"), QStringLiteral("0' OR '1"), e, e, kFrom, kTo, -9}},
             Case{"unknown ware", disp::QueryWarePriceHistory, {e, e, 1, QStringLiteral("0000999999"), 0.0, -9}},
             Case{"unknown partner", disp::QueryClientBillHistory, {e, e, QStringLiteral("09999"), 0, 0, 0.0, -9}},
             Case{"sales kind", disp::QueryGoodsSaleStat, {e, e, 1, QStringLiteral("2025"), QStringLiteral("W"), 2025, 0, e, e, e, e, -9}},
             Case{"month 13", disp::QueryGoodsSaleStat, {e, e, 1, QStringLiteral("2025"), QStringLiteral("M"), 2025, 13, e, e, e, e, -9}},
             Case{"year 1899", disp::QueryGoodsSaleStat, {e, e, 1, QStringLiteral("1899"), QStringLiteral("Y"), 1899, 0, e, e, e, e, -9}},
             Case{"no such day", disp::QueryGoodsSaleStat, {e, e, 1, QStringLiteral("2025-02-30"), QStringLiteral("D"), 2025, 2, e, e, e, e, -9}},
             Case{"compare kind", disp::QueryMonthCompare, {e, e, QStringLiteral("J"), kAll, kAll, kAll, kAll, kAll, 2025, -9}},
             Case{"compare year", disp::QueryMonthCompare, {e, e, QStringLiteral("S"), kAll, kAll, kAll, kAll, kAll, 10000, -9}},
             Case{"watch operation", disp::QueryWareDailyStat, {e, e, QStringLiteral("X"), kAll, 0, kFrom, kTo, -9}},
             Case{"watch flag", disp::QueryWareDailyStat, {e, e, QStringLiteral("A"), fx.w1, 2, kFrom, kTo, -9}},
             Case{"watch a class", disp::QueryWareDailyStat, {e, e, QStringLiteral("A"), fx.c1, 0, kFrom, kTo, -9}},
             Case{"watch date", disp::QueryWareDailyStat, {e, e, QStringLiteral("G"), kAll, 0, QStringLiteral("2025/01/01"), kTo, -9}},
             Case{"sell-through base", disp::QuerySellThrough, {e, e, 1, kAll, QStringLiteral("Z"), 0.0, kFrom, kTo, QStringLiteral("U"), -9}},
             Case{"sell-through kind", disp::QuerySellThrough, {e, e, 1, kAll, QStringLiteral("B"), 0.0, kFrom, kTo, QStringLiteral("X"), -9}},
             Case{"sell-through discount", disp::QuerySellThrough, {e, e, 1, kAll, QStringLiteral("B"), 1.5, kFrom, kTo, QStringLiteral("U"), -9}},
         }) {
        const Answer a = ask(k.disp, k.args);
        EXPECT_EQ(a.result, -1) << k.name;
        EXPECT_TRUE(a.rows.isEmpty()) << k.name;
    }
    // Two of the cases above try to watch something, with flag 2 and with a class in place of a
    // ware. The count shows that they were refused before anything was written.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_ware_watch")).toInt(), 0);
}

} // namespace
