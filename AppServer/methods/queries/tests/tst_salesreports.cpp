// The sales reports over the wire on the sales fixture with its supplier and consignment
// additions (testkit/SalesFixture.h): the ranking, the consignment settlement, the sales cost
// bills and the business figures, each worked out by hand from the fixture's bills.
#include "RawClient.h"
#include "SalesFixture.h"
#include "TestServer.h"
#include <QRandomGenerator>
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// The code that stands for "everything" in the reports' arguments, and the root of a tree: as the
// ware node of a P ranking it lists the top classes. op() also sends it as the operator for the
// fixture's own client. It is not accepted everywhere, since QuerySupplierWareSales refuses it as
// a supplier.
const QString kAll = QStringLiteral("00000");

// Each test gets its own server, bills and client, because gtest builds a new fixture object per
// test. A test may therefore rewrite table rows or reverse bills without touching the figures
// others expect. The helpers put a report's full argument list together and hand it to answer(),
// so a test names just the values it varies.
class SalesReports : public ::testing::Test
{
protected:
    // The order matters: the consignment additions are built on the bills in fx, and the client
    // opens the account set once all is posted. A failed ASSERT here ends SetUp, and gtest then
    // skips the test body, so no test compares figures against a half-built fixture.
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0) << "the fixture's bills are posted and S3 reversed";
        add = testkit::addSupplierAndConsignment(server, fx);
        ASSERT_GT(add.c151, 0) << "the consignment is posted";
        ASSERT_GT(add.c152, 0) << "the settlement is posted";
        ASSERT_GT(add.c153, 0) << "the return is posted";
        c.openSet(server.accountSet());
    }
    // What one call gave back: its return value and the rows fetched after it. A positive result
    // is the number of rows, as the ranking tests check against the list itself, and bad input
    // gives -1.
    struct Answer
    {
        int result = 0;
        QList<QVariantMap> rows;
        // Finds the first row whose field holds the value. Row keys are lower case, so the field
        // name is lowered first. The value is compared as it is and then as text, so a bill number
        // given as qint64 still matches if the row carries it in another type. With no match the
        // map is empty, and num() reads 0 from it; tables that expect zeros therefore assert first
        // that the row is there.
        QVariantMap of(const QString& field, const QVariant& value) const
        {
            for (const QVariantMap& m : rows)
                if (m.value(field.toLower()) == value || m.value(field.toLower()).toString() == value.toString())
                    return m;
            return {};
        }
        QVariantMap of(const QString& id) const { return of(QStringLiteral("SelfID"), id); }
        QStringList ids() const
        {
            QStringList out;
            for (const QVariantMap& m : rows)
                out << m.value(QStringLiteral("selfid")).toString();
            return out;
        }
    };
    // Calls the method, then fetches what it left in the query provider; the fetch must come
    // second. It is made even when the call is refused, which lets the tests see that a refusal
    // leaves no rows behind.
    Answer answer(RawClient& r, int method, const QVariantList& a)
    {
        Answer out;
        out.result = r.result(method, a);
        out.rows = rowsOf(r.fetch(QStringLiteral("QueryProvider")));
        return out;
    }
    // The operator code that goes out as first argument: "00001" for a client logged in through
    // clerk(), "00000" for c.
    QString op(RawClient* who) const { return who ? QStringLiteral("00001") : kAll; }
    // The choices of one ranking. Tests fill it by position, as in {"E", kAll, 0, 0, 4}, so a new
    // field belongs at the end and the order must stay. list 0 shows the members of the node and 1
    // the single wares, clients, staff or stores. tax 0 takes all sales, 1 those with tax, 2 those
    // without. basis 0 reckons commission on the actual price and 4 on the retail price.
    struct Rank
    {
        const char* kind;
        QString node = kAll;
        int list = 0;
        int tax = 0;
        int basis = 0;
        QString from = QStringLiteral("2025-03-01"), to = QStringLiteral("2025-07-31");
    };
    Answer ranking(const Rank& k, RawClient* who = nullptr)
    {
        const QString kind = QString::fromLatin1(k.kind);
        // The report has a separate argument for each tree, and the node must go into the one its
        // kind reads; the others stay at "00000" and restrict nothing. For {"T", fx.p} the kind is
        // found in "BGTS", so fx.p goes into the second slot while the ware, staff and store slots
        // keep kAll.
        auto at = [&](const char* kinds) { return QString::fromLatin1(kinds).contains(kind) ? k.node : kAll; };
        return answer(who ? *who : c, disp::QuerySaleRanking,
                      {op(who), fx.company, 1, kind, at("P"), at("BGTS"), at("E"), kAll, at("K"), k.from, k.to, k.tax, k.list, k.basis, -9});
    }
    // Mode 1 asks for goods sent out on consignment and mode 2 for goods received. Each goes with
    // its own code, 9999900002 or 9999900003, so mode and code are chosen together here.
    Answer consign(int mode, RawClient* who = nullptr, const QString& from = QStringLiteral("2026-01-01"),
                   const QString& to = QStringLiteral("2026-01-31"))
    {
        return answer(who ? *who : c, disp::QueryConsignSettleStat,
                      {op(who), fx.company, 1, from, to, QString(), QString(), mode == 2 ? QStringLiteral("9999900003") : QStringLiteral("9999900002"),
                       mode, 0, -9});
    }
    // The bills behind one line of consign(1). The ware may also be a class: C1 brings the rows of
    // W1 and W2 together.
    Answer consignDetail(const QString& ware, RawClient* who = nullptr)
    {
        return answer(who ? *who : c, disp::QueryConsignSettleDetail,
                      {op(who), fx.company, QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"), ware, QString(), QString(),
                       QStringLiteral("9999900002"), 1, 0, -9});
    }
    // An empty ware lists the period's bills; a given one keeps just the bills that contain it.
    // The default period is the same March to July as in Rank, so the totals here can be held
    // against the ranking's.
    Answer costBills(const QString& ware = QString(), RawClient* who = nullptr, const QString& from = QStringLiteral("2025-03-01"),
                     const QString& to = QStringLiteral("2025-07-31"))
    {
        return answer(who ? *who : c, disp::QuerySaleCostBills,
                      {op(who), fx.company, 1, 0, 2, from, to, QString(), QString(), QString(), ware, QString(), -9});
    }
    // The kind decides which of year, month and date counts. "Y" gives a row per period of the
    // year whatever the month, "M" a row per day of the month, and "D" a row per bill of the date,
    // even when the month argument names another month.
    Answer business(const char* kind, int year, int month, const QString& date, RawClient* who = nullptr)
    {
        return answer(who ? *who : c, disp::QueryBusinessReport,
                      {op(who), fx.company, QString::fromLatin1(kind), year, month, date, QString(), QString(), QString(), -9});
    }
    // The field name is decoded as UTF-8 because many columns have Chinese names, and lowered
    // because the row keys are. A missing field reads as 0.
    static double num(const QVariantMap& m, const char* field) { return m.value(QString::fromUtf8(field).toLower()).toDouble(); }
    // Logs in a second client that holds just the listed rights, each a pair of two numbers. It
    // goes through c, so the account set must be open already; SetUp sees to that.
    std::unique_ptr<RawClient> clerk(std::initializer_list<std::pair<int, int>> rights)
    {
        return testkit::loginWithRights(server, c, testkit::rightsHolding(rights));
    }

    // The server must stay declared before c: members are initialised in this order and c needs
    // the port. On the way out c is destroyed first, while the server still runs.
    testkit::TestServer server;
    testkit::SalesFixture fx;
    testkit::ConsignmentAdditions add;
    RawClient c{server.port()};
};

TEST_F(SalesReports, TheRankingPerWareClassClientAndStaffMemberAmountFirst)
{
    // March to July 2025: C1 is S1 80 + S2's W1 32 - R1 15 = 97 at cost 42 + 16 - 8 = 50; C2 is
    // S2's W3 30 at cost 20. The clients: A 80 - 15 = 65 at 34, B 62 at 36. S3 and its copy, and
    // January 2026's settlement, count nothing.
    struct Row
    {
        QString id;
        double quantity, sumTo, cost;
    };
    struct Case
    {
        const char* name;
        Rank rank;
        QList<Row> rows; // in the order expected
    };
    // The lists follow the sales amount downwards: W1 has 60 + 32 - 15 = 77, then W3 30, then W2
    // 20. Listing every ware drops the class rows, so the same 127 appears as three wares instead
    // of two classes. The supplier has W3 alone, hence 30 at 20.
    const Case cases[] = {
        {"wares, top", {"P"}, {{fx.c1, 7, 97, 50}, {fx.c2, 1, 30, 20}}},
        {"wares of C1", {"P", fx.c1}, {{fx.w1, 5, 77, 40}, {fx.w2, 2, 20, 10}}},
        {"every ware", {"P", kAll, 1}, {{fx.w1, 5, 77, 40}, {fx.w3, 1, 30, 20}, {fx.w2, 2, 20, 10}}},
        {"clients", {"B"}, {{fx.a, 5, 65, 34}, {fx.b, 3, 62, 36}}},
        {"staff", {"E"}, {{fx.staff, 8, 127, 70}}},
        {"every staff member", {"E", kAll, 1}, {{fx.staff, 8, 127, 70}}},
        {"every client", {"B", kAll, 1}, {{fx.a, 5, 65, 34}, {fx.b, 3, 62, 36}}},
        {"every store", {"K", kAll, 1}, {{fx.store, 8, 127, 70}}},
        {"stores", {"K"}, {{fx.store, 8, 127, 70}}},
        {"suppliers", {"G"}, {{add.supplier, 1, 30, 20}}},
        {"with tax: none", {"P", kAll, 0, 1}, {}},
        {"without tax: all", {"P", kAll, 0, 2}, {{fx.c1, 7, 97, 50}, {fx.c2, 1, 30, 20}}},
    };
    for (const Case& k : cases) {
        const Answer a = ranking(k.rank);
        // The sizes are asserted before the rows are read by index. An empty ranking, as for sales
        // with tax, has the result 0 and not the -1 of a refusal.
        ASSERT_EQ(a.result, k.rows.size()) << k.name;
        ASSERT_EQ(a.rows.size(), k.rows.size()) << k.name;
        for (int i = 0; i < k.rows.size(); ++i) {
            const Row& r = k.rows.at(i);
            const QVariantMap& m = a.rows.at(i);
            EXPECT_EQ(m.value(QStringLiteral("selfid")).toString(), r.id) << k.name << " row " << i;
            EXPECT_DOUBLE_EQ(num(m, "Quantity"), r.quantity) << k.name << " row " << i;
            EXPECT_DOUBLE_EQ(num(m, "SumTo"), r.sumTo) << k.name << " row " << i;
            EXPECT_DOUBLE_EQ(num(m, "COSTSumTo"), r.cost) << k.name << " row " << i;
        }
    }
    // A class says it has members; a ware has none.
    EXPECT_GT(num(ranking({"P"}).of(fx.c1), "NodeSum"), 0);
    EXPECT_EQ(num(ranking({"P", fx.c1}).of(fx.w1), "NodeSum"), 0);
}

TEST_F(SalesReports, CommissionAtTheChosenPriceAndTheJointSuppliersSettlement)
{
    // The staff member earns 5 %: of 127 sold, 6.35; of its profit 127 - 70, 2.85. At the retail
    // price (W1 18, W2 12, W3 35): 5 × 18 + 2 × 12 + 35 = 149, 7.45, and (149 - 70) × 5 % = 3.95.
    server.sql(QStringLiteral("UPDATE AAAAADG SET SaleBounty = 5 WHERE SelfID = '%1'").arg(fx.staff));
    const QVariantMap actual = ranking({"E"}).of(fx.staff);
    EXPECT_DOUBLE_EQ(num(actual, "SaleBounty"), 6.35);
    EXPECT_DOUBLE_EQ(num(actual, "ProfitBounty"), 2.85);
    // The fifth value is the basis. Just the selling side changes to the retail price; the cost of
    // 70 stays, so the profit commission rises with the price difference alone.
    const QVariantMap retail = ranking({"E", kAll, 0, 0, 4}).of(fx.staff);
    EXPECT_DOUBLE_EQ(num(retail, "SaleBounty"), 7.45);
    EXPECT_DOUBLE_EQ(num(retail, "ProfitBounty"), 3.95);
    // The list of every member works its commission out the same way.
    const QVariantMap listed = ranking({"E", kAll, 1}).of(fx.staff);
    EXPECT_DOUBLE_EQ(num(listed, "SaleBounty"), 6.35);
    EXPECT_DOUBLE_EQ(num(listed, "ProfitBounty"), 2.85);

    // X's W3 sold 30 on joint terms: 3 deducted, 27 owed, nothing paid yet.
    Answer t = ranking({"T"});
    ASSERT_EQ(t.result, 1);
    QVariantMap x = t.of(add.supplier);
    EXPECT_DOUBLE_EQ(num(x, "SumTo"), 30);
    EXPECT_DOUBLE_EQ(num(x, "DeductSumTo"), 3);
    EXPECT_DOUBLE_EQ(num(x, "AllPaySumTo"), 27);
    EXPECT_DOUBLE_EQ(num(x, "PaySumTo"), 0);
    EXPECT_EQ(x.value(QStringLiteral("codename")).toString(), QStringLiteral("X"));
    // Nothing is sold on entrusted terms.
    EXPECT_EQ(ranking({"S"}).result, 0);
    // The chosen supplier alone: another one has no row.
    EXPECT_EQ(ranking({"T", fx.p}).result, 0);
    // For suppliers the node works as a filter and returns the supplier's own row, whereas a class
    // given to the P ranking is opened to show its members.
    EXPECT_EQ(ranking({"T", add.supplier}).result, 1);
}

TEST_F(SalesReports, ConsignmentsOutPerWareInTreeOrderWithTheirBills)
{
    // W1: 3 shipped for 45, 2 settled for 30, 1 left, open 15; W2: 2 for 20, 1 back for 10, 1
    // left, open 10. The classes come first and carry nothing: the form adds them up.
    const Answer a = consign(1);
    EXPECT_EQ(a.result, 5) << "two classes and three wares";
    EXPECT_EQ(a.ids(), (QStringList{fx.c1, fx.w1, fx.w2, fx.c2, fx.w3}));
    struct Row
    {
        QString id;
        double level, shipQ, shipPrice, shipSum, backQ, backSum, setQ, setSum, left, open, cost;
    };
    // How the columns hang together, on W1: average price 45 / 3 = 15, left 3 - 0 - 2 = 1, open 45
    // - 0 - 30 = 15. The cost belongs to the quantity shipped, not to what is left: 3 × 8 = 24 for
    // W1 and 2 × 5 = 10 for W2. W3 has a row of zeros although it was never consigned.
    const Row rows[] = {
        {fx.c1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {fx.w1, 2, 3, 15, 45, 0, 0, 2, 30, 1, 15, 24},
        {fx.w2, 2, 2, 10, 20, 1, 10, 0, 0, 1, 10, 10},
        {fx.w3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const QVariantMap m = a.of(r.id);
        const std::string id = r.id.toStdString();
        ASSERT_FALSE(m.isEmpty()) << id;
        EXPECT_EQ(num(m, "NodeIndex"), r.level) << id;
        EXPECT_DOUBLE_EQ(num(m, "发货总数量"), r.shipQ) << id;
        EXPECT_DOUBLE_EQ(num(m, "发货均价"), r.shipPrice) << id;
        EXPECT_DOUBLE_EQ(num(m, "发货总金额"), r.shipSum) << id;
        EXPECT_DOUBLE_EQ(num(m, "退货数量"), r.backQ) << id;
        EXPECT_DOUBLE_EQ(num(m, "退货金额"), r.backSum) << id;
        EXPECT_DOUBLE_EQ(num(m, "结算数量"), r.setQ) << id;
        EXPECT_DOUBLE_EQ(num(m, "结算金额"), r.setSum) << id;
        EXPECT_DOUBLE_EQ(num(m, "结余数量"), r.left) << id;
        EXPECT_DOUBLE_EQ(num(m, "未结算金额"), r.open) << id;
        EXPECT_DOUBLE_EQ(num(m, "成本金额"), r.cost) << id;
    }
    // What is left is the holding at the period's end: before the return, W2 still had 2 out.
    const Answer early = consign(1, nullptr, QStringLiteral("2026-01-01"), QStringLiteral("2026-01-11"));
    EXPECT_DOUBLE_EQ(num(early.of(fx.w2), "结余数量"), 2);
    EXPECT_DOUBLE_EQ(num(early.of(fx.w1), "结余数量"), 1);
    // Nothing was received on consignment.
    const Answer in = consign(2);
    // The ware tree is listed in full even when no consignment exists, so the result is 5 here too
    // and the amounts have to show that nothing came in.
    EXPECT_EQ(in.result, 5);
    for (const QVariantMap& m : in.rows)
        EXPECT_EQ(num(m, "发货总数量") + num(m, "结余数量"), 0);

    // The bills behind C1: the shipment's two rows, the settlement and the return, in bill order.
    const Answer d = consignDetail(fx.c1);
    ASSERT_EQ(d.result, 4);
    QStringList numbers;
    QList<double> quantities;
    for (const QVariantMap& m : d.rows) {
        quantities << num(m, "Quantity");
        EXPECT_EQ(m.value(QStringLiteral("oldabolish")).toString(), QStringLiteral("F"));
    }
    // Quantities come without a sign for the direction: 3 and 2 were shipped, 2 settled and 1
    // returned. A minus appears just on the copy that reverses a bill.
    EXPECT_EQ(quantities, (QList<double>{3, 2, 2, 1}));
    EXPECT_EQ(d.rows.at(2).value(QStringLiteral("billid")).toLongLong(), add.c152);
    EXPECT_EQ(consignDetail(fx.w3).result, 0) << "W3 was never consigned";
    // A reversed shipment shows with its copy, both marked.
    ASSERT_EQ(testkit::reverseSalesBill(server, add.c153), 0);
    const Answer red = consignDetail(fx.w2);
    ASSERT_EQ(red.result, 3);
    EXPECT_EQ(red.rows.at(1).value(QStringLiteral("oldabolish")).toString(), QStringLiteral("T"));
    EXPECT_EQ(red.rows.at(2).value(QStringLiteral("oldabolish")).toString(), QStringLiteral("T"));
    EXPECT_DOUBLE_EQ(num(red.rows.at(1), "Quantity") + num(red.rows.at(2), "Quantity"), 0);
    EXPECT_DOUBLE_EQ(num(consign(1).of(fx.w2), "结余数量"), 2) << "the return undone";
}

TEST_F(SalesReports, TheSaleBillsWithCostDiscountAndTheirRows)
{
    // S1 80 at 42 with 5 off; S2 62 at 36; R1 -15 at -8; S3 10 at 5 and its copy -10, both marked.
    const Answer a = costBills();
    // Five rows for four bills: S3 is listed together with the copy that reversed it. The copy has
    // a bill number of its own, so the table below covers it just through this count and the sums.
    ASSERT_EQ(a.result, 5);
    struct Row
    {
        qint64 bill;
        double sum, cost, off;
        const char* red;
    };
    const Row rows[] = {{fx.s1, 80, 42, 5, "F"}, {fx.s2, 62, 36, 0, "F"}, {fx.r1, -15, -8, 0, "F"}, {fx.s3, 10, 5, 0, "T"}};
    for (const Row& r : rows) {
        const QVariantMap m = a.of(QStringLiteral("BillID"), r.bill);
        ASSERT_FALSE(m.isEmpty()) << r.bill;
        EXPECT_DOUBLE_EQ(num(m, "销售金额"), r.sum) << r.bill;
        EXPECT_DOUBLE_EQ(num(m, "销售成本"), r.cost) << r.bill;
        EXPECT_DOUBLE_EQ(num(m, "优惠金额"), r.off) << r.bill;
        EXPECT_EQ(m.value(QStringLiteral("oldabolish")).toString(), QString::fromLatin1(r.red)) << r.bill;
    }
    // Summed over the rows as sent, the pair cancels itself: 80 + 62 - 15 + 10 - 10 = 127. That is
    // the ranking's total, although the ranking leaves both bills out.
    double sum = 0, off = 0;
    for (const QVariantMap& m : a.rows) {
        sum += num(m, "销售金额");
        off += num(m, "优惠金额");
    }
    EXPECT_DOUBLE_EQ(sum, 127) << "the reversed pair leaves the sums";
    EXPECT_DOUBLE_EQ(off, 5);
    EXPECT_EQ(a.of(QStringLiteral("BillID"), fx.s1).value(QStringLiteral("往来单位")).toString(), QStringLiteral("甲客户"));
    // The bills with W3: S2 alone.
    const Answer w3 = costBills(fx.w3);
    ASSERT_EQ(w3.result, 1);
    EXPECT_EQ(w3.rows.at(0).value(QStringLiteral("billid")).toLongLong(), fx.s2);
    // A period without bills answers -1 in this report, where the ranking, the consignment details
    // and the business of a day answer 0.
    EXPECT_EQ(costBills(QString(), nullptr, QStringLiteral("2025-08-01"), QStringLiteral("2025-08-31")).result, -1) << "no bills";

    // S1's rows: W1 4 @ 15 at cost 8, W2 2 @ 10 at 5.
    const Answer d = answer(c, disp::QuerySaleCostBillDetail, {kAll, fx.company, 115, fx.s1, -9});
    ASSERT_EQ(d.result, 2);
    EXPECT_DOUBLE_EQ(num(d.rows.at(0), "销售数量"), 4);
    EXPECT_DOUBLE_EQ(num(d.rows.at(0), "销售单价"), 15);
    EXPECT_DOUBLE_EQ(num(d.rows.at(0), "成本单价"), 8);
    EXPECT_DOUBLE_EQ(num(d.rows.at(0), "销售金额"), 60);
    EXPECT_DOUBLE_EQ(num(d.rows.at(1), "成本金额"), 10);
    EXPECT_EQ(d.rows.at(0).value(QStringLiteral("仓库")).toString(), QStringLiteral("总仓"));
    // A purchase, or a sale asked for under another type, is no bill of the statistics.
    EXPECT_EQ(answer(c, disp::QuerySaleCostBillDetail, {kAll, fx.company, 112, fx.p1, -9}).result, -1);
    EXPECT_EQ(answer(c, disp::QuerySaleCostBillDetail, {kAll, fx.company, 116, fx.s1, -9}).result, -1);
}

TEST_F(SalesReports, TheBusinessOfTheYearItsMonthsAndItsDays)
{
    // Fiscal 2025: period 3 sold 80 at 42 on S1 (2 wares, 2 rows), 50 taken in cash, and bought
    // P1's 230; period 7 sold 32 + 30 - 15 = 47 at 16 + 20 - 8 = 28 on S2 and R1.
    const Answer y = business("Y", 2025, 1, QString());
    // Periods without business have no row, so the year gives two rows and not twelve. They are
    // looked up by period rather than by position.
    ASSERT_EQ(y.result, 2);
    const QVariantMap march = y.of(QStringLiteral("Period"), 3), july = y.of(QStringLiteral("Period"), 7);
    EXPECT_DOUBLE_EQ(num(march, "TaxSumTo"), 80);
    EXPECT_DOUBLE_EQ(num(march, "SumTo"), 80);
    EXPECT_DOUBLE_EQ(num(march, "CostSumTo"), 42);
    EXPECT_DOUBLE_EQ(num(march, "ProfitSumTo"), 38);
    EXPECT_DOUBLE_EQ(num(march, "SellGathering"), 50);
    EXPECT_DOUBLE_EQ(num(march, "ClientCount"), 1);
    EXPECT_DOUBLE_EQ(num(march, "ClassCount"), 2);
    EXPECT_DOUBLE_EQ(num(march, "WareCount"), 2);
    // These two fields do not hold what their names suggest. BuyPayment carries the purchases of
    // the period, P1's 230, and BuyCostSumTo the money received, the same 50 as SellGathering.
    EXPECT_DOUBLE_EQ(num(march, "BuyPayment"), 230) << "总进货";
    EXPECT_DOUBLE_EQ(num(march, "BuyCostSumTo"), 50) << "总收款";
    EXPECT_DOUBLE_EQ(num(july, "SumTo"), 47);
    EXPECT_DOUBLE_EQ(num(july, "CostSumTo"), 28);
    EXPECT_DOUBLE_EQ(num(july, "ProfitSumTo"), 19);
    EXPECT_DOUBLE_EQ(num(july, "ClientCount"), 2);
    // January 2026's settlement is the next year's.
    EXPECT_EQ(business("Y", 2026, 1, QString()).result, 1);

    // The month goes out twice, as a number and as text in the date argument. The rows are days in
    // date order, and a day with nothing but a return is negative: R1's day shows -15.
    const Answer m = business("M", 2025, 7, QStringLiteral("7"));
    ASSERT_EQ(m.result, 2) << "S2's day and R1's";
    EXPECT_EQ(m.rows.at(0).value(QStringLiteral("date")).toString(), QStringLiteral("2025-07-10"));
    EXPECT_DOUBLE_EQ(num(m.rows.at(0), "SumTo"), 62);
    EXPECT_DOUBLE_EQ(num(m.rows.at(1), "SumTo"), -15);

    // The month argument says January while the date lies in March, and S1 is still found: the
    // date alone picks the day. The bill's number is given at posting, so the expected one is read
    // from the database.
    const Answer d = business("D", 2025, 1, QStringLiteral("2025-03-05"));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.rows.at(0).value(QStringLiteral("number")).toString(),
              server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = %1").arg(fx.s1)).toString());
    EXPECT_DOUBLE_EQ(num(d.rows.at(0), "SellGathering"), 50);
    EXPECT_EQ(business("D", 2025, 1, QStringLiteral("2025-03-06")).result, 0) << "nothing sold that day";
}

TEST_F(SalesReports, WithoutTheCostRightTheMaskedFiguresGoOutAsZero)
{
    // The variable hides the method of the same name from its own initialiser on, hence this->.
    // The five rights are those the reports ask for, and the right to see costs is not among them,
    // so these reports answer and just their masked figures turn to 0.
    auto clerk = this->clerk({{494, 1}, {431, 1}, {449, 1}, {450, 1}, {469, 1}});
    const QVariantMap c1 = ranking({"P"}, clerk.get()).of(fx.c1);
    EXPECT_DOUBLE_EQ(num(c1, "SumTo"), 97);
    EXPECT_DOUBLE_EQ(num(c1, "COSTSumTo"), 0);
    // The entrusted suppliers' payable is their goods' cost: kept. (W3 moved to entrusted terms.)
    server.sql(QStringLiteral("UPDATE AAAAAFT SET FareType = 2 WHERE SelfID = '%1'").arg(fx.w3));
    EXPECT_DOUBLE_EQ(num(ranking({"S"}, clerk.get()).of(add.supplier), "COSTSumTo"), 20);
    const QVariantMap s1 = costBills(QString(), clerk.get()).of(QStringLiteral("BillID"), fx.s1);
    EXPECT_DOUBLE_EQ(num(s1, "销售金额"), 80);
    EXPECT_DOUBLE_EQ(num(s1, "销售成本"), 0);
    // The discount is masked along with the cost: the administrator sees 5 for S1.
    EXPECT_DOUBLE_EQ(num(s1, "优惠金额"), 0);
    const QVariantMap w1 = consign(1, clerk.get()).of(fx.w1);
    EXPECT_DOUBLE_EQ(num(w1, "发货总金额"), 45) << "mode 1 keeps the amounts";
    EXPECT_DOUBLE_EQ(num(w1, "成本金额"), 0);
    // The business report's cost of sales goes out masked too (the administrator's is 42).
    EXPECT_DOUBLE_EQ(num(business("Y", 2025, 1, QString(), clerk.get()).of(QStringLiteral("Period"), 3), "CostSumTo"), 0);
    EXPECT_DOUBLE_EQ(num(business("Y", 2025, 1, QString()).of(QStringLiteral("Period"), 3), "CostSumTo"), 42);
    // Here the sales amount itself reads 0 for the clerk, unlike in the ranking, which keeps
    // SumTo. The same question put by c gives 30, so the 0 comes from the clerk's rights and not
    // from the data.
    EXPECT_DOUBLE_EQ(num(answer(*clerk, disp::QuerySupplierWareSales,
                                {QStringLiteral("00001"), fx.company, 1, add.supplier, QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), -9})
                             .of(fx.w3),
                         "SumTo"),
                     0);
    EXPECT_DOUBLE_EQ(num(answer(c, disp::QuerySupplierWareSales,
                                {kAll, fx.company, 1, add.supplier, QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), -9})
                             .of(fx.w3),
                         "SumTo"),
                     30);
}

TEST_F(SalesReports, EachReportAsksForItsOwnRight)
{
    struct Case
    {
        const char* name;
        std::pair<int, int> right;
        std::function<Answer(RawClient*)> call;
    };
    const Case cases[] = {
        {"ranking", {494, 1}, [&](RawClient* w) { return ranking({"P"}, w); }},
        {"cost bills", {431, 1}, [&](RawClient* w) { return costBills(QString(), w); }},
        {"consignments out", {449, 1}, [&](RawClient* w) { return consign(1, w); }},
        {"consignments in", {450, 1}, [&](RawClient* w) { return consign(2, w); }},
        {"business", {469, 1}, [&](RawClient* w) { return business("Y", 2025, 1, QString(), w); }},
    };
    for (const Case& k : cases) {
        // This client is logged in and holds a right, though not one of the reports', so the
        // refusal is for the missing right and not for a missing login.
        auto without = clerk({{1, 1}});
        const Answer refused = k.call(without.get());
        EXPECT_LT(refused.result, 0) << k.name;
        EXPECT_TRUE(refused.rows.isEmpty()) << k.name;
        auto with = clerk({k.right});
        // One right is enough for its report. The check for more than 0 works because the fixture
        // has rows for each of the five; consignments in bring the ware tree even with nothing
        // received.
        EXPECT_GT(k.call(with.get()).result, 0) << k.name;
    }
}

TEST_F(SalesReports, BadInputIsRefusedWithNothingToFetch)
{
    // Compared again after the last case, to show that neither the refused calls nor the rankings
    // between them changed the stored rows.
    const QByteArray before = server.rowsDigest();
    struct Case
    {
        const char* name;
        int method;
        QVariantList args;
    };
    const QString n = kAll, co = fx.company, d1 = QStringLiteral("2025-03-01"), d2 = QStringLiteral("2025-07-31");
    const QString out = QStringLiteral("9999900002");
    // Each case spoils one value of a call; month 13 does it in both places the month goes. The
    // dates cover two kinds of error: 2025-02-30 has the right form but is no day, and 2025/03/01
    // is a day in the wrong form. Quotes and % are tried because they carry meaning in SQL text
    // and must not pass as codes.
    const Case cases[] = {
        {"ranking kind X", disp::QuerySaleRanking, {n, co, 1, "X", n, n, n, n, n, d1, d2, 0, 0, 0, -9}},
        {"ranking tax 3", disp::QuerySaleRanking, {n, co, 1, "P", n, n, n, n, n, d1, d2, 3, 0, 0, -9}},
        {"ranking list 2", disp::QuerySaleRanking, {n, co, 1, "P", n, n, n, n, n, d1, d2, 0, 2, 0, -9}},
        {"ranking basis 7", disp::QuerySaleRanking, {n, co, 1, "E", n, n, n, n, n, d1, d2, 0, 0, 7, -9}},
        {"ranking 02-30", disp::QuerySaleRanking, {n, co, 1, "P", n, n, n, n, n, d1, "2025-02-30", 0, 0, 0, -9}},
        {"ranking ware a quote", disp::QuerySaleRanking, {n, co, 1, "P", "'; --", n, n, n, n, d1, d2, 0, 0, 0, -9}},
        {"supplier none", disp::QuerySupplierWareSales, {n, co, 1, n, d1, d2, -9}},
        {"supplier a pattern", disp::QuerySupplierWareSales, {n, co, 1, "0000%", d1, d2, -9}},
        {"consign mode 3", disp::QueryConsignSettleStat, {n, co, 1, d1, d2, "", "", out, 3, 0, -9}},
        {"consign code", disp::QueryConsignSettleStat, {n, co, 1, d1, d2, "", "", "9999999999", 1, 0, -9}},
        {"consign date", disp::QueryConsignSettleStat, {n, co, 1, "2025/03/01", d2, "", "", out, 1, 0, -9}},
        {"consign client a quote", disp::QueryConsignSettleStat, {n, co, 1, d1, d2, "x'", "", out, 1, 0, -9}},
        {"detail ware a pattern", disp::QueryConsignSettleDetail, {n, co, d1, d2, "%1", "", "", out, 1, 0, -9}},
        {"cost bills date", disp::QuerySaleCostBills, {n, co, 1, 0, 2, "March", d2, "", "", "", "", "", -9}},
        {"cost bills store a quote", disp::QuerySaleCostBills, {n, co, 1, 0, 2, d1, d2, "", "", "'", "", "", -9}},
        {"cost rows no bill", disp::QuerySaleCostBillDetail, {n, co, 115, 0, -9}},
        {"business kind W", disp::QueryBusinessReport, {n, co, "W", 2025, 1, "", "", "", "", -9}},
        {"business month 13", disp::QueryBusinessReport, {n, co, "M", 2025, 13, "13", "", "", "", -9}},
        {"business year 0", disp::QueryBusinessReport, {n, co, "Y", 0, 1, "", "", "", "", -9}},
        {"business day", disp::QueryBusinessReport, {n, co, "D", 2025, 1, "2025-13-01", "", "", "", -9}},
    };
    for (const Case& k : cases) {
        ranking({"P"}); // rows of an earlier call must not be taken for this one's
        const Answer a = answer(c, k.method, k.args);
        EXPECT_EQ(a.result, -1) << k.name;
        EXPECT_TRUE(a.rows.isEmpty()) << k.name;
    }
    EXPECT_EQ(server.rowsDigest(), before);
}

// A plain TEST with its own server, because the fixture's SetUp would add wares. With no ware to
// list, the statistics answer -1 instead of rows of zeros.
TEST(SalesReportsEmpty, NoWaresNoConsignmentStatistics)
{
    testkit::TestServer server;
    RawClient c{server.port()};
    c.openSet(server.accountSet());
    EXPECT_EQ(c.result(disp::QueryConsignSettleStat, {kAll, QString(), 1, QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"), QString(),
                                                      QString(), QStringLiteral("9999900002"), 1, 0, -9}),
              -1);
}

TEST_F(SalesReports, ARandomWalkAgreesAcrossTheRankingTheCostBillsAndTheYear)
{
    // After random sales, returns and reversals in 2025: the leaves of the ware ranking, the
    // clients' ranking, the cost bills and the year's periods sum to the same sales.
    const quint32 given = quint32(qEnvironmentVariableIntValue("MERX_SEED"));
    const quint32 seed = given != 0 ? given : 20251219u;
    QRandomGenerator rnd(seed);
    const QString wares[] = {fx.w1, fx.w2, fx.w3}, clients[] = {fx.a, fx.b};
    // Stock for the walk: twelve steps of at most 3 pieces sell no more than 36 of a ware, and 50
    // of each are bought. The prices equal the unit costs the wares already have, 8, 5 and 20, and
    // a purchase is not part of the sales totals compared below.
    ASSERT_GT(testkit::postSalesBill(server, 112, QStringLiteral("2025-01-02"), fx.p, {{fx.w1, 50, 8}, {fx.w2, 50, 5}, {fx.w3, 50, 20}}), 0);
    for (int step = 0; step < 12; ++step) {
        // About one bill in four is a return (116), the others are sales (115). Days stop at 28 so
        // that every month can take them.
        const int type = rnd.bounded(4) == 0 ? 116 : 115;
        const QString date = QStringLiteral("2025-%1-%2").arg(1 + rnd.bounded(12), 2, 10, QLatin1Char('0')).arg(1 + rnd.bounded(28), 2, 10, QLatin1Char('0'));
        const qint64 id = testkit::postSalesBill(server, type, date, clients[rnd.bounded(2)],
                                                 {{wares[rnd.bounded(3)], double(1 + rnd.bounded(3)), double(5 + rnd.bounded(20))}});
        ASSERT_GT(id, 0) << "seed " << seed << " step " << step;
        // About a quarter of the bills, returns included, are reversed. The rankings leave such a
        // pair out while the cost bills list both halves, so the totals agree just as long as the
        // halves cancel.
        if (rnd.bounded(4) == 0)
            ASSERT_EQ(testkit::reverseSalesBill(server, id), 0) << "seed " << seed << " step " << step;
    }
    const QString from = QStringLiteral("2025-01-01"), to = QStringLiteral("2025-12-31");
    auto total = [&](const Answer& a, const char* field) {
        double s = 0;
        for (const QVariantMap& m : a.rows)
            s += num(m, field);
        return s;
    };
    // List 1 gives the wares without their classes, so each sale is counted once, and this sum is
    // what the others are measured against. The period is the whole of 2025, to match the year's
    // report at the end, and takes in the fixture's own bills of that year.
    const double leaves = total(ranking({"P", kAll, 1, 0, 0, from, to}), "SumTo");
    const double leavesCost = total(ranking({"P", kAll, 1, 0, 0, from, to}), "COSTSumTo");
    // The reports add the same amounts in different groups and orders, so the sums are compared
    // within 1e-6 and not for exact equality.
    EXPECT_NEAR(total(ranking({"B", kAll, 0, 0, 0, from, to}), "SumTo"), leaves, 1e-6) << "seed " << seed;
    EXPECT_NEAR(total(costBills(QString(), nullptr, from, to), "销售金额"), leaves, 1e-6) << "seed " << seed;
    EXPECT_NEAR(total(costBills(QString(), nullptr, from, to), "销售成本"), leavesCost, 1e-6) << "seed " << seed;
    const Answer year = business("Y", 2025, 1, QString());
    EXPECT_NEAR(total(year, "SumTo"), leaves, 1e-6) << "seed " << seed;
    EXPECT_NEAR(total(year, "CostSumTo"), leavesCost, 1e-6) << "seed " << seed;
}

} // namespace
