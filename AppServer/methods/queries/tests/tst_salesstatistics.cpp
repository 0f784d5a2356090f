// The sales statistics over the wire on the sales fixture (testkit/SalesFixture.h): each figure
// worked out by hand from the fixture's bills; the reversed sale and its red copy left out; what
// the cost right hides; bad input answered with -1 and nothing to fetch.
#include "RawClient.h"
#include "SalesFixture.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include <QRandomGenerator>
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// The values go by position into the nine consecutive bill type arguments of a call. This list has
// eight types, so its last slot carries 0. The return-only query below fills its unused slots with
// 0 in the same way, and the figures expected there are those of the returns alone.
const QList<int> kSaleTypes{115, 116, 166, 152, 121, 120, 226, 227, 0};
const QList<int> kBuyTypes{122, 112, 113, 163, 156, 119, 224, 225, 150};

// Each test runs on its own fixture object, with its own server and client, so the figures worked
// out by hand start from the bills of buildSalesFixture. A test describes a query as a Call, ask()
// turns it into the positional argument list, sends it and fetches the rows, and num() reads one
// figure from the row that Answer::of() finds.
class SalesStatistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        // A fatal failure in SetUp makes gtest skip the test body, so no figure is compared
        // against bills that were not all posted. The client opens the account set after this
        // check.
        ASSERT_GT(fx.s3, 0) << "the fixture's bills are posted and S3 reversed";
        c.openSet(server.accountSet());
    }
    // The tests fill this by position: kind, types, node, from, to, list. A field added or moved
    // among the first six changes what those initialisers mean. The later fields are set by name
    // on a variable.
    struct Call
    {
        QString kind;
        QList<int> types;
        // With this node the rows are the top classes, or every ware when list is 1. With the id
        // of a class they are the wares of that class.
        QString node = QStringLiteral("00000");
        QString from = QStringLiteral("2025-01-01"), to = QStringLiteral("2025-12-31");
        int list = 0;
        QString ware, client, staff, store;
        int fareType = 0;
    };
    struct Answer
    {
        int result = 0;
        QList<QVariantMap> rows;
        // Returns the first row with this id, or an empty map if there is none. Reading a figure
        // from the empty map gives 0, so a test that expects zeros and needs the row to exist has
        // to check isEmpty() first.
        QVariantMap of(const QString& id) const
        {
            for (const QVariantMap& m : rows)
                if (m.value(QStringLiteral("selfid")).toString() == id)
                    return m;
            return {};
        }
    };
    // Without `who` the call goes out on the fixture's own client as operator 00000; with it, on
    // the given client as 00001. The clerks of the rights tests therefore need an operator row
    // with that id.
    Answer ask(const Call& k, RawClient* who = nullptr)
    {
        namespace A = args::QueryBillStatistics;
        RawClient& r = who ? *who : c;
        // Every slot starts as an empty string, so an argument that is not set below goes out
        // blank rather than as an invalid QVariant.
        QVariantList a(A::Count, QString());
        a[A::OperatorID] = who ? QStringLiteral("00001") : QStringLiteral("00000");
        a[A::GridMode] = 1;
        a[A::Kind] = k.kind;
        // The parentheses matter: QList<int>(9, 0) is nine zeros, while braces would make a list
        // of the two numbers 9 and 0 and send 9 as the first bill type.
        const QList<int> types = k.types.isEmpty() ? QList<int>(9, 0) : k.types;
        for (int i = 0; i < 9; ++i)
            a[A::BillType1 + i] = types.value(i);
        a[A::AccountID] = QStringLiteral("0000100001");
        const bool partners = k.kind == QLatin1String("I") || k.kind == QLatin1String("O");
        a[A::WareID] = partners ? k.ware : k.node;
        a[A::ClientID] = partners ? k.node : k.client;
        a[A::StaffID] = k.staff;
        a[A::StoreID] = k.store;
        a[A::InStore] = QStringLiteral("00000");
        a[A::Unused1] = QStringLiteral("00000");
        a[A::DateFrom] = k.from;
        a[A::DateTo] = k.to;
        a[A::FareType] = k.fareType;
        a[A::ListMode] = k.list;
        // The result slot starts at a number that differs from the row counts and from the -1 that
        // the tests expect.
        a[A::Result] = -9;
        Answer out;
        // The call has to come before the fetch, since the rows waiting at QueryProvider are those
        // of the last query. The fetch is made after a refusal too, which lets the bad input test
        // see that nothing is left there.
        out.result = r.result(disp::QueryBillStatistics, a);
        out.rows = rowsOf(r.fetch(QStringLiteral("QueryProvider")));
        return out;
    }
    // The keys of a row are lower case, so callers may write a column as the server spells it,
    // such as "ZPSellSumTo". A key that is not in the row reads as 0.
    static double num(const QVariantMap& m, const char* field) { return m.value(QString::fromLatin1(field).toLower()).toDouble(); }

    // The server must stay declared before the client: members are initialised in this order and
    // the client's initialiser asks the server for its port. Destruction runs the other way round,
    // so the client goes first.
    testkit::TestServer server;
    testkit::SalesFixture fx;
    RawClient c{server.port()};
};

TEST_F(SalesStatistics, SalesPerClassAndPerWare)
{
    // Classes: C1 = W1 5/77 + W2 2/20; C2 = W3 1/30. S3 and its red copy count nothing.
    const Answer top = ask({QStringLiteral("S"), kSaleTypes});
    // For this kind the result is the number of rows, here the classes C1 and C2.
    EXPECT_EQ(top.result, 2);
    struct Case
    {
        QString id;
        double quantity, amount, price;
    };
    // The price is the amount divided by the net quantity, not an average of the line prices: 97 /
    // 7 for C1. That quotient has no exact double, hence the tolerance on the price alone.
    for (const Case& k : {Case{fx.c1, 7, 97, 97.0 / 7}, Case{fx.c2, 1, 30, 30}}) {
        const QVariantMap m = top.of(k.id);
        EXPECT_DOUBLE_EQ(num(m, "Quantity"), k.quantity) << k.id.toStdString();
        EXPECT_DOUBLE_EQ(num(m, "SumTo"), k.amount) << k.id.toStdString();
        EXPECT_NEAR(num(m, "Price"), k.price, 1e-9) << k.id.toStdString();
    }
    const Answer c1 = ask({QStringLiteral("S"), kSaleTypes, fx.c1});
    EXPECT_EQ(c1.result, 2);
    // W1 is 4 at 15, 2 at 16 and a return of 1 at 15: 60 + 32 - 15 = 77 for 4 + 2 - 1 = 5, which
    // makes 15.4 apiece.
    for (const Case& k : {Case{fx.w1, 5, 77, 15.4}, Case{fx.w2, 2, 20, 10}}) {
        const QVariantMap m = c1.of(k.id);
        EXPECT_DOUBLE_EQ(num(m, "Quantity"), k.quantity) << k.id.toStdString();
        EXPECT_DOUBLE_EQ(num(m, "SumTo"), k.amount) << k.id.toStdString();
        EXPECT_NEAR(num(m, "Price"), k.price, 1e-9) << k.id.toStdString();
        // The amount with tax equals the plain amount for the fixture's bills.
        EXPECT_DOUBLE_EQ(num(m, "TaxSumTo"), k.amount) << k.id.toStdString();
    }
    // W1's retail amount: 5 at its retail price 18.
    EXPECT_DOUBLE_EQ(num(c1.of(fx.w1), "RetailSumTo"), 90);
    // List mode: every ware, the classes' sums equal to their leaves'.
    const Answer list = ask({QStringLiteral("S"), kSaleTypes, QStringLiteral("00000"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), 1});
    EXPECT_EQ(list.result, 3);
    // W1's 77 and W2's 20 make the 97 of their class.
    EXPECT_DOUBLE_EQ(num(list.of(fx.w1), "SumTo") + num(list.of(fx.w2), "SumTo"), num(top.of(fx.c1), "SumTo"));
    // Only the return counted: W1 -1 at 15.
    const Answer returns = ask({QStringLiteral("S"), {116, 0, 0, 0, 0, 0, 0, 0, 0}, fx.c1});
    // A return counts with a minus sign in both quantity and amount, so sales and returns can
    // simply be added up.
    EXPECT_DOUBLE_EQ(num(returns.of(fx.w1), "Quantity"), -1);
    EXPECT_DOUBLE_EQ(num(returns.of(fx.w1), "SumTo"), -15);
    // A period: March alone.
    const Answer march = ask({QStringLiteral("S"), kSaleTypes, fx.c1, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")});
    // The sale of 4 at 15 is the only one of W1 in March; the 2 at 16 and the return fall in July
    // and stay out.
    EXPECT_DOUBLE_EQ(num(march.of(fx.w1), "Quantity"), 4);
    EXPECT_DOUBLE_EQ(num(march.of(fx.w1), "SumTo"), 60);
}

TEST_F(SalesStatistics, GiftLinesCountInTheGiftFiguresAlone)
{
    // S4 to B in September: W2 1 @ 10 given away, W3 2 @ 7.25 sold.
    const qint64 s4 = testkit::postSalesBill(server, 115, QStringLiteral("2025-09-01"), fx.b, {{fx.w2, 1, 10}, {fx.w3, 2, 7.25}});
    // The update below finds its row by this bill id, so without a posted bill it would mark
    // nothing and the gift figures would fail for the wrong reason.
    ASSERT_GT(s4, 0);
    // The line is marked as a gift after posting, straight in the table. The condition on the ware
    // keeps the bill's other line, W3, an ordinary sale.
    server.sql(QStringLiteral("UPDATE AAAAABB SET IsGift = 1 WHERE BillID = %1 AND WareID = '%2'").arg(s4).arg(fx.w2));
    struct Case
    {
        const char* name;
        Call call;
        QString id;
        // The quantity must not be 0 in a case, because the expected price is worked out below as
        // amount / quantity.
        double quantity, amount, giftQuantity, giftAmount, giftRetail;
    };
    // The same class asked for in list mode, to show that W2's gift is kept apart there just as in
    // the tree.
    Call c1List{QStringLiteral("S"), kSaleTypes, fx.c1};
    c1List.list = 1;
    // W3 has 1 for 30 from the fixture and 2 x 7.25 = 14.5 from the new bill, so 3 for 44.5. C1
    // keeps its 7 for 97: if the gift counted as a sale it would show 8 for 107.
    const Case cases[] = {
        // W2 sold 2 for 20 as before; its gift is worth 1 x 12 at retail.
        {"W2 in its class", {QStringLiteral("S"), kSaleTypes, fx.c1}, fx.w2, 2, 20, 1, 10, 12},
        {"W2 in the list of C1", c1List, fx.w2, 2, 20, 1, 10, 12},
        {"W3: 1 for 30 and 2 for 14.5", {QStringLiteral("S"), kSaleTypes, fx.c2}, fx.w3, 3, 44.5, 0, 0, 0},
        {"C1 at the top", {QStringLiteral("S"), kSaleTypes}, fx.c1, 7, 97, 1, 10, 12},
        {"C2 at the top", {QStringLiteral("S"), kSaleTypes}, fx.c2, 3, 44.5, 0, 0, 0},
    };
    for (const Case& k : cases) {
        const QVariantMap m = ask(k.call).of(k.id);
        ASSERT_FALSE(m.isEmpty()) << k.name;
        EXPECT_DOUBLE_EQ(num(m, "Quantity"), k.quantity) << k.name;
        EXPECT_DOUBLE_EQ(num(m, "SumTo"), k.amount) << k.name;
        EXPECT_NEAR(num(m, "Price"), k.amount / k.quantity, 1e-9) << k.name;
        EXPECT_DOUBLE_EQ(num(m, "ZPQuantity"), k.giftQuantity) << k.name;
        // The gift's amount is at the price on the bill, 1 x 10, while the next figure is at the
        // ware's retail price, 1 x 12.
        EXPECT_DOUBLE_EQ(num(m, "ZPSellSumTo"), k.giftAmount) << k.name;
        EXPECT_DOUBLE_EQ(num(m, "ZPRetailSumTo"), k.giftRetail) << k.name;
    }
}

TEST_F(SalesStatistics, PurchasesAndClients)
{
    const Answer buy = ask({QStringLiteral("B"), kBuyTypes, fx.c1});
    // W1 came in as 10 at 8, the price that later serves as its cost.
    EXPECT_DOUBLE_EQ(num(buy.of(fx.w1), "Quantity"), 10);
    EXPECT_DOUBLE_EQ(num(buy.of(fx.w1), "SumTo"), 80);
    EXPECT_DOUBLE_EQ(num(buy.of(fx.w1), "Price"), 8);
    // Clients: A 4 + 2 - 1 = 5 for 80 - 15 = 65 in two bills; B 3 for 62 in one (S3 reversed).
    const Answer o = ask({QStringLiteral("O"), kSaleTypes});
    struct Case
    {
        QString id;
        double quantity, amount, bills;
    };
    // A took 4 of W1 and 2 of W2 and returned 1 of W1. The return is a bill of its own, which is
    // why A has two. B took 2 of W1 and 1 of W3 on one bill, 32 + 30 = 62.
    for (const Case& k : {Case{fx.a, 5, 65, 2}, Case{fx.b, 3, 62, 1}}) {
        const QVariantMap m = o.of(k.id);
        EXPECT_DOUBLE_EQ(num(m, "Quantity"), k.quantity) << k.id.toStdString();
        EXPECT_DOUBLE_EQ(num(m, "SumTo"), k.amount) << k.id.toStdString();
        EXPECT_DOUBLE_EQ(num(m, "NCOUNT"), k.bills) << k.id.toStdString();
    }
    EXPECT_DOUBLE_EQ(num(o.of(fx.p), "Quantity"), 0) << "the supplier bought nothing";
    const Answer i = ask({QStringLiteral("I"), kBuyTypes});
    // The supplier's total covers all wares: W1's 10 for 80 leaves 15 for 150 for the others.
    EXPECT_DOUBLE_EQ(num(i.of(fx.p), "Quantity"), 25);
    EXPECT_DOUBLE_EQ(num(i.of(fx.p), "SumTo"), 230);
    // One ware's clients.
    Call w1{QStringLiteral("O"), kSaleTypes};
    // With the ware set, the clients' rows count that ware alone: A 60 - 15 = 45 and B 2 x 16 =
    // 32, together W1's 77.
    w1.ware = fx.w1;
    const Answer ow1 = ask(w1);
    EXPECT_DOUBLE_EQ(num(ow1.of(fx.a), "SumTo"), 45);
    EXPECT_DOUBLE_EQ(num(ow1.of(fx.b), "SumTo"), 32);
}

TEST_F(SalesStatistics, CombinedPurchaseSaleAndStockOfAWare)
{
    // No bill types are given, so ask() sends nine zeros; purchases and sales come out all the
    // same for this kind.
    Call k{QStringLiteral("ALL"), {}, fx.c1, QStringLiteral("2025-03-01"), QStringLiteral("2025-07-31")};
    const QVariantMap m = ask(k).of(fx.w1);
    struct Figure
    {
        const char* field;
        double value;
    };
    // Bought 10 for 80; sold 5 for 77 at cost 40 (the average 8), profit 37; the stock changed
    // by 5 for 40 in the period and is 5 for 40 now; 0 at the start of March.
    const Figure figures[] = {{"BuyQuantity", 10},      {"BuySumTo", 80},       {"BuyPrice", 8},         {"SaleQuantity", 5},
                              {"SaleSumTo", 77},        {"SaleCostSumTo", 40},  {"SaleProfit", 37},      {"HisStockQuantity", 5},
                              {"HisStockSumTo", 40},    {"StockQuantity", 5},   {"StockSumTo", 40},      {"StockPrice", 8},
                              {"InitStockQuantity", 0}, {"InitStockSumTo", 0},  {"ReceiveQuantity", 0}};
    for (const Figure& f : figures)
        EXPECT_NEAR(num(m, f.field), f.value, 1e-9) << f.field;
    // From July the stock at the start is what was left after March: 10 - 4 = 6 for 48.
    k.from = QStringLiteral("2025-07-01");
    // Only the start has moved; the end is still 31 July. The call therefore covers July's sale of
    // 2 and the return of 1.
    const QVariantMap july = ask(k).of(fx.w1);
    EXPECT_NEAR(num(july, "InitStockQuantity"), 6, 1e-9);
    EXPECT_NEAR(num(july, "InitStockSumTo"), 48, 1e-9);
    // The HisStock figures are the change within the period, not a level: 6 at the start and -1 in
    // July leave the 5 now in stock.
    EXPECT_NEAR(num(july, "HisStockQuantity"), -1, 1e-9);
}

TEST_F(SalesStatistics, MonthlySalesAndPurchasesOfTheFiscalYear)
{
    namespace A = args::QueryWareMonthStat;
    // Sends one month query and fetches its rows. Kind M gets the sale types and any other kind
    // the purchase types, so the refused kind S further down goes out with purchase types.
    auto month = [&](const QString& kind, int mode, const QString& node = QStringLiteral("00001"), int list = 0) {
        QVariantList a(A::Count, QString());
        a[A::OperatorID] = QStringLiteral("00000");
        a[A::GridMode] = 1;
        a[A::Kind] = kind;
        a[A::ListMode] = list;
        const QList<int>& types = kind == QLatin1String("M") ? kSaleTypes : kBuyTypes;
        for (int i = 0; i < 9; ++i)
            a[A::BillType1 + i] = types.value(i);
        a[A::WareID] = node;
        a[A::WareID2] = node;
        a[A::PriceMode] = mode;
        a[A::Result] = -9;
        Answer out;
        out.result = c.result(disp::QueryWareMonthStat, a);
        out.rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
        return out;
    };
    // W1: March 4 for 60, July 2 - 1 = 1 for 32 - 15 = 17; the year 5 for 77.
    const QVariantMap w1 = month(QStringLiteral("M"), 0).of(fx.w1);
    struct Figure
    {
        const char* field;
        double value;
    };
    // April is checked as a period without any bill: its column is expected to be 0.
    for (const Figure& f : {Figure{"Qty3", 4}, Figure{"Total3", 60}, Figure{"Qty7", 1}, Figure{"Total7", 17}, Figure{"Qty4", 0},
                            Figure{"Quantity", 5}, Figure{"SumTo", 77}})
        EXPECT_DOUBLE_EQ(num(w1, f.field), f.value) << f.field;
    EXPECT_DOUBLE_EQ(num(month(QStringLiteral("J"), 0).of(fx.w1), "Total3"), 80);
    // The year's figures agree with the period statistics of the same year.
    const Answer year = ask({QStringLiteral("S"), kSaleTypes, QStringLiteral("00000"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), 1});
    const Answer months = month(QStringLiteral("M"), 0, QStringLiteral("00000"), 1);
    // Both are lists of wares under the root, so they must have the same number of rows before
    // their amounts are compared ware by ware.
    ASSERT_EQ(months.rows.size(), year.rows.size());
    for (const QString& w : {fx.w1, fx.w2, fx.w3})
        EXPECT_DOUBLE_EQ(num(months.of(w), "SumTo"), num(year.of(w), "SumTo")) << w.toStdString();
    EXPECT_EQ(month(QStringLiteral("S"), 0).result, -1) << "a kind of 1109";
    EXPECT_EQ(month(QStringLiteral("M"), 2).result, -1) << "an amount mode";
}

// A seeded walk of sales, returns and purchases, some reversed: the year's sales agree per ware
// (1109 S), per client (1109 O) and per period (30046 M), and each class is the sum of its wares.
TEST_F(SalesStatistics, ARandomWalkOfPostsAndReversalsAgreesEveryWay)
{
    // MERX_SEED repeats a walk with a chosen seed. An unset variable, one that is not a number and
    // 0 all read as 0 and fall back to the fixed seed, so an ordinary run is the same each time.
    const quint32 given = quint32(qEnvironmentVariableIntValue("MERX_SEED"));
    const quint32 seed = given != 0 ? given : 20250701u;
    QRandomGenerator rnd(seed);
    const QString wares[] = {fx.w1, fx.w2, fx.w3}, clients[] = {fx.a, fx.b};
    // Enough stock for every sale of the walk.
    ASSERT_GT(testkit::postSalesBill(server, 112, QStringLiteral("2025-01-02"), fx.p, {{fx.w1, 50, 8}, {fx.w2, 50, 5}, {fx.w3, 50, 20}}), 0);
    // Twelve steps of at most 2 pieces take no more than 24 out of stock, well under the 50 of
    // each ware just bought.
    for (int step = 0; step < 12; ++step) {
        const int pick = int(rnd.bounded(10));
        // Of ten equally likely picks, 0 to 5 make a sale, 6 and 7 a return, 8 and 9 a purchase.
        const int type = pick < 6 ? 115 : pick < 8 ? 116 : 112;
        // Days stop at 28, so the date exists in every month.
        const QString date = QStringLiteral("2025-%1-%2").arg(1 + rnd.bounded(12), 2, 10, QLatin1Char('0')).arg(1 + rnd.bounded(28), 2, 10, QLatin1Char('0'));
        const QString ware = wares[rnd.bounded(3)];
        // A purchase comes from the supplier and draws no client, so it uses one random number
        // fewer than a sale. Quantities are 1 or 2, prices 5 to 24.
        const qint64 id = testkit::postSalesBill(server, type, date, type == 112 ? fx.p : clients[rnd.bounded(2)],
                                                 {{ware, double(1 + rnd.bounded(2)), double(5 + rnd.bounded(20))}});
        ASSERT_GT(id, 0) << "seed " << seed << " step " << step;
        // About one bill in four is reversed, purchases included; none of the sales figures below
        // may count such a bill.
        if (rnd.bounded(4) == 0)
            ASSERT_EQ(testkit::reverseSalesBill(server, id), 0) << "seed " << seed << " step " << step;
    }
    // Adds one column over all rows. It is right only where the rows don't contain one another:
    // the classes of the tree, or the wares of the list, never a mixture.
    auto total = [](const Answer& a, const char* field) {
        double t = 0;
        for (const QVariantMap& m : a.rows)
            t += num(m, field);
        return t;
    };
    const Answer top = ask({QStringLiteral("S"), kSaleTypes});
    const Answer list = ask({QStringLiteral("S"), kSaleTypes, QStringLiteral("00000"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), 1});
    const Answer clients2 = ask({QStringLiteral("O"), kSaleTypes, QStringLiteral("00000"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), 1});
    namespace M = args::QueryWareMonthStat;
    QVariantList a(M::Count, QString());
    a[M::OperatorID] = QStringLiteral("00000");
    a[M::GridMode] = 1;
    a[M::Kind] = QStringLiteral("M");
    a[M::ListMode] = 1;
    for (int i = 0; i < 9; ++i)
        a[M::BillType1 + i] = kSaleTypes.value(i);
    a[M::WareID] = a[M::WareID2] = QStringLiteral("00000");
    a[M::PriceMode] = 0;
    a[M::Result] = -9;
    ASSERT_GE(c.result(disp::QueryWareMonthStat, a), 0);
    Answer months;
    months.rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    // The sum over the ware list is the yardstick for the other views. They are compared with a
    // tolerance because doubles are added in different orders.
    const double year = total(list, "SumTo");
    EXPECT_NEAR(total(top, "SumTo"), year, 1e-6) << "seed " << seed;
    EXPECT_NEAR(total(clients2, "SumTo"), year, 1e-6) << "seed " << seed;
    EXPECT_NEAR(total(months, "SumTo"), year, 1e-6) << "seed " << seed;
    // The twelve month columns of all wares must add up to the same year.
    double periods = 0;
    for (const QVariantMap& m : months.rows)
        for (int p = 1; p <= 12; ++p)
            periods += m.value(QStringLiteral("total%1").arg(p)).toDouble();
    EXPECT_NEAR(periods, year, 1e-6) << "seed " << seed;
    // The year's sales per period of the year/month/day statistics.
    const QString e;
    ASSERT_GE(c.result(disp::QueryGoodsSaleStat, {QStringLiteral("00000"), e, 1, QStringLiteral("2025"), QStringLiteral("Y"), 2025, 0, e, e, e, e, -9}), 0);
    Answer perPeriod;
    perPeriod.rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    EXPECT_NEAR(total(perPeriod, "XSSumTo"), year, 1e-6) << "seed " << seed;
    for (const QString& cls : {fx.c1, fx.c2}) {
        double leaves = 0;
        // The list's rows name their class in parentid, so the wares can be grouped here and
        // checked against the figure the tree gives for the class.
        for (const QVariantMap& m : list.rows)
            if (m.value(QStringLiteral("parentid")).toString() == cls)
                leaves += num(m, "SumTo");
        EXPECT_NEAR(num(top.of(cls), "SumTo"), leaves, 1e-6) << cls.toStdString() << " seed " << seed;
    }
}

TEST_F(SalesStatistics, ACostRightHidesPurchasesAndCostsAndTheViewRightsOpenIt)
{
    // The operator that ask() names for a client other than the fixture's own. OR IGNORE leaves a
    // row with this id as it is.
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')"));
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{431, 1}, {432, 1}, {421, 1}}));
    const QVariantMap buy = ask({QStringLiteral("B"), kBuyTypes, fx.c1}, clerk.get()).of(fx.w1);
    // The row and its quantity still come; the amounts, prices and taxes checked next read 0.
    EXPECT_DOUBLE_EQ(num(buy, "Quantity"), 10);
    for (const char* f : {"SumTo", "Price", "TaxSumTo", "TaxPrice", "TaxAtion"})
        EXPECT_EQ(num(buy, f), 0) << f;
    const QVariantMap sale = ask({QStringLiteral("S"), kSaleTypes, fx.c1}, clerk.get()).of(fx.w1);
    EXPECT_DOUBLE_EQ(num(sale, "SumTo"), 77) << "sales are no secret";
    const QVariantMap all = ask({QStringLiteral("ALL"), {}, fx.c1}, clerk.get()).of(fx.w1);
    EXPECT_DOUBLE_EQ(num(all, "SaleSumTo"), 77);
    // The profit has to be hidden with the cost, because the sale amount stays visible: 77 - 37
    // would give away the cost of 40. The stock's amounts and price would tell it as well.
    for (const char* f : {"BuySumTo", "SaleCostSumTo", "SaleProfit", "StockSumTo", "StockPrice", "HisStockSumTo", "InitStockSumTo"})
        EXPECT_EQ(num(all, f), 0) << f;
    EXPECT_DOUBLE_EQ(num(all, "StockQuantity"), 5);

    auto none = testkit::loginWithRights(server, c, testkit::rightsHolding({{435, 1}}));
    EXPECT_EQ(ask({QStringLiteral("S"), kSaleTypes}, none.get()).result, disp::kNoRight);
}

TEST_F(SalesStatistics, SalesPerClientWithAreaCostAndProfit)
{
    // A (area Z1): S1 6 for 80 at cost 42, R1 -1 for -15 at cost -8; B: S2 3 for 62 at cost 36; P
    // bought, sold nothing: a row of zeros. S3 and its red copy count nothing.
    struct Case
    {
        QString client, area;
        double quantity, amount, cost, profit;
    };
    const QString from = QStringLiteral("2025-01-01"), to = QStringLiteral("2025-12-31");
    // The costs come from the purchase prices: S1 is 4 x 8 + 2 x 5 = 42 and S2 is 2 x 8 + 1 x 20 =
    // 36. A's return takes 8 back, so 34, and 65 - 34 = 31 is the profit.
    const Case whole[] = {{fx.a, fx.area, 5, 65, 34, 31}, {fx.b, QString(), 3, 62, 36, 26}, {fx.p, QString(), 0, 0, 0, 0}};
    // The node and list mode do not matter: every client is a row.
    for (int list : {0, 1}) {
        const Answer a = ask({QStringLiteral("Z"), {}, QStringLiteral("00000"), from, to, list});
        EXPECT_EQ(a.result, 3) << list;
        for (const Case& k : whole) {
            const QVariantMap m = a.of(k.client);
            // The row of P is all zeros, which a missing row would imitate.
            ASSERT_FALSE(m.isEmpty()) << k.client.toStdString();
            EXPECT_EQ(m.value(QStringLiteral("areaid")).toString(), k.area) << k.client.toStdString();
            EXPECT_DOUBLE_EQ(num(m, "Quantity"), k.quantity) << k.client.toStdString();
            EXPECT_DOUBLE_EQ(num(m, "SumTo"), k.amount) << k.client.toStdString();
            EXPECT_DOUBLE_EQ(num(m, "TaxSumTo"), k.amount) << k.client.toStdString();
            EXPECT_DOUBLE_EQ(num(m, "COSTSumTo"), k.cost) << k.client.toStdString();
            EXPECT_DOUBLE_EQ(num(m, "PROFITSumTo"), k.profit) << k.client.toStdString();
        }
    }
    // July alone: R1 for A, S2 for B.
    const Answer july = ask({QStringLiteral("Z"), {}, QStringLiteral("00000"), QStringLiteral("2025-07-01"), QStringLiteral("2025-07-31")});
    // A return lowers the profit by what the sale had earned: -15 - (-8) = -7.
    EXPECT_DOUBLE_EQ(num(july.of(fx.a), "PROFITSumTo"), -7);
    EXPECT_DOUBLE_EQ(num(july.of(fx.b), "SumTo"), 62);

    // A clerk without the cost right: sales shown, cost and profit 0; without the sales
    // statistics' right (the purchase one is not enough) nothing.
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')"));
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{431, 1}}));
    const QVariantMap seen = ask({QStringLiteral("Z"), {}}, clerk.get()).of(fx.a);
    EXPECT_DOUBLE_EQ(num(seen, "SumTo"), 65);
    EXPECT_EQ(num(seen, "COSTSumTo"), 0);
    EXPECT_EQ(num(seen, "PROFITSumTo"), 0);
    auto buyer = testkit::loginWithRights(server, c, testkit::rightsHolding({{432, 1}, {421, 1}, {529, 1}}));
    EXPECT_EQ(ask({QStringLiteral("Z"), {}}, buyer.get()).result, disp::kNoRight);
    // The same login gets all three clients for kind O, so the refusal just above belongs to kind
    // Z and not to the session.
    EXPECT_EQ(ask({QStringLiteral("O"), kSaleTypes}, buyer.get()).result, 3) << "the other kinds keep their rights";
}

TEST_F(SalesStatistics, OneWaresClassesAndAllWaresSalesPerPeriod)
{
    // W1: S1 4 for 60 at cost 32 (March), S2 2 for 32 at 16 and R1 -1 for -15 at -8 (July); C1
    // adds W2's 2 for 20 at 10 in March; all wares add W3's 1 for 30 at 20 in July.
    struct Case
    {
        const char* name;
        // These are QVariants so that the bad cases can put text where a year belongs.
        QVariant ware, year, month;
        double quantity, amount, cost;
    };
    // Month 0 stands for the whole year and ware "0" for all wares. All of July is W1's 1 for 17
    // at 8 and W3's 1 for 30 at 20: 2 for 47 at 28.
    const Case cases[] = {
        {"W1 year", fx.w1, 2025, 0, 5, 77, 40},
        {"W1 March", fx.w1, 2025, 3, 4, 60, 32},
        {"W1 July", fx.w1, 2025, 7, 1, 17, 8},
        {"W1 June", fx.w1, 2025, 6, 0, 0, 0},
        {"C1 March", fx.c1, 2025, 3, 6, 80, 42},
        {"all July", QStringLiteral("0"), 2025, 7, 2, 47, 28},
        {"all year", QStringLiteral("0"), 2025, 0, 8, 127, 70},
        {"another year", fx.w1, 2024, 0, 0, 0, 0},
    };
    // Within this test the lambda hides the fixture's ask(). Its first argument is 00000 for the
    // clerks too, so their hidden costs and refusals further down have to come from the login they
    // use.
    auto ask = [this](RawClient& r, const QVariant& ware, const QVariant& year, const QVariant& month) {
        const int result = r.result(disp::QuerySingleWareMonthSale, {QStringLiteral("00000"), fx.company, 1, ware, year, month, -9});
        return std::make_pair(result, rowsOf(r.fetch(QStringLiteral("QueryProvider"))));
    };
    for (const Case& k : cases) {
        const auto [result, rows] = ask(c, k.ware, k.year, k.month);
        EXPECT_EQ(result, 0) << k.name;
        // There is one row even when nothing was sold, as in June or in 2024; it holds zeros. The
        // check also guards the rows[0] that follows.
        ASSERT_EQ(rows.size(), 1) << k.name;
        EXPECT_DOUBLE_EQ(num(rows[0], "Quantity"), k.quantity) << k.name;
        EXPECT_DOUBLE_EQ(num(rows[0], "DiscountSumTo"), k.amount) << k.name;
        EXPECT_DOUBLE_EQ(num(rows[0], "CostSumTo"), k.cost) << k.name;
    }
    // The year is the sum of its twelve periods.
    double months = 0;
    // value(0) gives an empty map if no row came, where an index would be out of range. March
    // brings 80 and July 47.
    for (int m = 1; m <= 12; ++m)
        months += num(ask(c, QStringLiteral("0"), 2025, m).second.value(0), "DiscountSumTo");
    EXPECT_DOUBLE_EQ(months, 127);
    // Bad input: -1 and nothing to fetch.
    const Case bad[] = {{"month 13", fx.w1, 2025, 13}, {"month -1", fx.w1, 2025, -1}, {"year not a number", fx.w1, QStringLiteral("x"), 0},
                        {"a quote", QStringLiteral("'; --"), 2025, 0}, {"a pattern", QStringLiteral("0000%"), 2025, 0}};
    // Month 0 is valid, so -1 and 13 are the nearest values outside the range on either side.
    for (const Case& k : bad) {
        const auto [result, rows] = ask(c, k.ware, k.year, k.month);
        EXPECT_EQ(result, -1) << k.name;
        EXPECT_TRUE(rows.isEmpty()) << k.name;
    }
    // Without the cost right the cost goes out as 0; without the analysis right nothing.
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '王五')"));
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{439, 1}}));
    const auto seen = ask(*clerk, fx.w1, 2025, 3);
    EXPECT_DOUBLE_EQ(num(seen.second.value(0), "DiscountSumTo"), 60);
    // W1's cost in March is 32 for an operator who may see it.
    EXPECT_EQ(num(seen.second.value(0), "CostSumTo"), 0);
    auto other = testkit::loginWithRights(server, c, testkit::rightsHolding({{431, 1}, {529, 1}}));
    EXPECT_EQ(ask(*other, fx.w1, 2025, 3).first, disp::kNoRight);
}

TEST_F(SalesStatistics, BadInputIsRefusedWithNothingToFetch)
{
    struct Case
    {
        const char* name;
        Call call;
    };
    Call unknown{QStringLiteral("Q"), kSaleTypes};
    Call badDate{QStringLiteral("S"), kSaleTypes};
    badDate.from = QStringLiteral("2025-13-01");
    Call year{QStringLiteral("S"), kSaleTypes};
    // A real calendar date this time, refused for its year.
    year.to = QStringLiteral("1899-12-31");
    Call pattern{QStringLiteral("S"), kSaleTypes};
    // In a LIKE comparison the % would match every id that starts with 0000.
    pattern.node = QStringLiteral("0000%");
    Call areaDate{QStringLiteral("Z"), {}};
    // This goes through kind Z, so the date check is shown for that kind too.
    areaDate.to = QStringLiteral("2025-02-30");
    Call quote{QStringLiteral("O"), kSaleTypes};
    quote.ware = QStringLiteral("'; DELETE FROM AAAAAFT; --");
    const QByteArray before = server.rowsDigest();
    for (const Case& k : {Case{"unknown letter", unknown}, Case{"month 13", badDate}, Case{"year 1899", year}, Case{"a pattern", pattern},
                          Case{"a quote", quote}, Case{"area kind, 02-30", areaDate}}) {
        ask({QStringLiteral("S"), kSaleTypes});   // rows of an earlier call must not be taken for this one's
        const Answer a = ask(k.call);
        EXPECT_EQ(a.result, -1) << k.name;
        EXPECT_TRUE(a.rows.isEmpty()) << k.name;
    }
    // One comparison after the loop covers the refused calls and the good ones in between: none of
    // them may write.
    EXPECT_EQ(server.rowsDigest(), before);
}

} // namespace
