// The bill statistics of one type, the trade and money journals, the sales per store, the sales
// below cost, the invoicing batches and the reports' read-only SQL, over the wire on the sales
// fixture with its transfer and journal additions (testkit/SalesFixture.h); every figure worked
// out by hand from the fixture's bills.
#include "RawClient.h"
#include "SalesFixture.h"
#include "TestServer.h"
#include <QThread>
#include <gtest/gtest.h>

using testkit::RawClient;
using testkit::rowsOf;

namespace {

// This one code stands for the main client's operator, the root node and the unset value of other
// code parameters, so changing it would alter who asks as well as what is asked for.
const QString kNone = QStringLiteral("00000");
// The range takes in the fixture dates checked below, from 2025-03-05 to 2025-08-08. The sales per
// store test asks for 2024 instead when it needs a range without sales.
const QString kFrom = QStringLiteral("2025-01-01");
const QString kTo = QStringLiteral("2025-12-31");

// GoogleTest builds a new object of this class for each test, so each starts with its own server,
// bills and main client. That lets the tests compare against absolute figures and row counts, and
// insert rows of their own. A bill added in SetUp changes the totals of several tests at once and
// means reworking their sums by hand.
class SalesJournals : public ::testing::Test
{
protected:
    // The order matters: the additions take their references from fx, so the sales fixture has to
    // be built first. A fatal assertion here makes GoogleTest skip the test body, which spares a
    // chain of misleading failures over missing bills.
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0) << "the fixture's bills are posted and S3 reversed";
        ASSERT_GT(testkit::addInvoicingAndTransfer(server, fx), 0);
        jx = testkit::addJournalBills(server, fx);
        ASSERT_GT(jx.s7, 0) << "W7 was bought and sold";
        c.openSet(server.accountSet());
    }
    // Holds the result code of a call together with the rows fetched after it. Row keys are lower
    // case, so the lookups lower the field name first; code that reads a row directly has to spell
    // the key in lower case itself.
    struct Answer
    {
        int result = 0;
        QList<QVariantMap> rows;
        // Returns the first row that matches, comparing as text, which is why numeric bill ids are
        // passed through QString::number. Without a match the map is empty and num then reads 0
        // from it, so an expected 0 alone does not prove that the row exists.
        QVariantMap of(const QString& field, const QString& value) const
        {
            for (const QVariantMap& m : rows)
                if (m.value(field.toLower()).toString() == value)
                    return m;
            return {};
        }
        QVariantMap of(const QString& id) const { return of(QStringLiteral("SelfID"), id); }
        // Keeps the order of the answer and returns an empty list when nothing matches. It is for
        // bills with several rows, where of() would give just the first.
        QList<QVariantMap> all(const QString& field, const QString& value) const
        {
            QList<QVariantMap> out;
            for (const QVariantMap& m : rows)
                if (m.value(field.toLower()).toString() == value)
                    out << m;
            return out;
        }
    };
    // Calls a method and then fetches its rows over the same connection. The result is read from
    // the last argument unless resultAt names another position, counted from 0. The fetch also
    // follows a refused call, which is how the tests can check that a refusal leaves no rows
    // behind.
    static Answer answer(RawClient& r, int method, const QVariantList& a, int resultAt = -1)
    {
        Answer out;
        const wire::Message m = r.call(method, a);
        out.result = m.answer.args.value(resultAt < 0 ? a.size() - 1 : resultAt).toInt();
        out.rows = rowsOf(r.fetch(QStringLiteral("QueryProvider")));
        return out;
    }
    // A null pointer selects the main client. This has to agree with op(): the connection and the
    // operator code sent over it are chosen from the same pointer, so a clerk's client goes with
    // 00001 and the main client with 00000.
    RawClient& who(RawClient* r) { return r ? *r : c; }
    QString op(RawClient* r) const { return r ? QStringLiteral("00001") : kNone; }
    // The node sets where the statistics start. With list 0 the rows are the entries directly
    // under it, so the root gives C1 and C2; with list 1 they are the wares below, so the root
    // gives every ware. The trailing -9 is a starting value that matches none of the literal
    // results expected here, so a result the server left unset shows up.
    Answer billKind(int type, const QString& node = kNone, int list = 0, RawClient* r = nullptr, const QString& inStore = QString())
    {
        return answer(who(r), disp::QueryBillStatistics,
                      {op(r), fx.company, 1, QStringLiteral("A"), type, 0, 0, 0, 0, 0, 0, 0, 0, QStringLiteral("0000100001"), node, QString(),
                       QString(), QString(), QString(), inStore, kNone, QString(), kFrom, kTo, -1, list, -9});
    }
    // The times stretch the range from the first second of kFrom to the last second of kTo, so
    // bills on the closing day are inside it. Side S is sales and B purchases; type 0 leaves the
    // bill type open, while 115 narrows the journal to that type.
    Answer trade(const QString& side, const QString& red = QStringLiteral("All"), RawClient* r = nullptr, int type = 0)
    {
        return answer(who(r), disp::QueryTradeJournal,
                      {op(r), fx.company, 1, side, kFrom + QStringLiteral(" 00:00:00"), kTo + QStringLiteral(" 23:59:59"), QString(), QString(),
                       QString(), QString(), type, -1, red, kNone, -9});
    }
    // Kind S asks for money taken in and F for money paid out. Unlike trade(), the range goes over
    // as plain days without times.
    Answer money(const QString& kind, const QString& red = QStringLiteral("All"), RawClient* r = nullptr)
    {
        return answer(who(r), disp::QueryMoneyJournal, {op(r), fx.company, kind, kFrom, kTo, QString(), QString(), QString(), QString(), red, -9});
    }
    // An empty node means the root, where the rows are classes; passing a class gives the wares in
    // it.
    Answer deficient(const QString& node, RawClient* r = nullptr)
    {
        return answer(who(r), disp::QueryDeficientSales, {op(r), fx.company, node, QString(), QString(), QString(), QString(), kFrom, kTo, -9});
    }
    // Lowers the field name, so callers may write it in any case, as with QUANTITYOUT or
    // UNITRATE1. A missing field reads as 0.
    static double num(const QVariantMap& m, const char* field) { return m.value(QString::fromLatin1(field).toLower()).toDouble(); }
    // A clerk (operator 00001) holding the rights given; modules above 599 included.
    std::unique_ptr<RawClient> clerk(std::initializer_list<std::pair<int, int>> rights)
    {
        // The rights form one string of flags, seven per module, with room for modules 0 to 1299.
        // A higher module number would index past the end, so the 1300 has to grow with it.
        QString limit(1300 * 7, QLatin1Char('0'));
        // Options count from 1 within a module, hence the -1: right {434, 1} sets position 434 * 7
        // + 1 - 1 = 3038, and {1103, 1} sets 7721. An option above 7 would spill into the flags of
        // the next module.
        for (auto [m, o] : rights)
            limit[m * 7 + o - 1] = QLatin1Char('1');
        return testkit::loginWithRights(server, c, limit);
    }

    // The server has to stay declared before the client: members are initialised in declaration
    // order and c needs server.port(). Destruction runs in reverse, so the client goes before the
    // server it is connected to.
    testkit::TestServer server;
    testkit::SalesFixture fx;
    testkit::JournalFixture jx;
    RawClient c{server.port()};
};

TEST_F(SalesJournals, OneBillTypePerWareInTheLayoutOfItsList)
{
    // Sales (layout I) at the root: C1 = S1's W1 4 for 60 and W2 2 for 20, S2's W1 2 for 32; C2 =
    // S2's W3 1 for 30 and S7's W7 5 for 90. S3 and its copy count nothing.
    const Answer sales = billKind(115);
    // For these statistics the result is the number of rows, here the two classes. The journals
    // below return 0 on success instead.
    ASSERT_EQ(sales.result, 2);
    EXPECT_DOUBLE_EQ(num(sales.of(fx.c1), "QuantityIn"), 8);
    EXPECT_DOUBLE_EQ(num(sales.of(fx.c1), "SumToIn"), 112);
    EXPECT_DOUBLE_EQ(num(sales.of(fx.c1), "TaxSumTo"), 112);
    // The price is an average over the class, not the price of one bill: 112 / 8 = 14.
    EXPECT_DOUBLE_EQ(num(sales.of(fx.c1), "TaxPrice"), 14);
    EXPECT_DOUBLE_EQ(num(sales.of(fx.c2), "QuantityIn"), 6);
    EXPECT_DOUBLE_EQ(num(sales.of(fx.c2), "SumToIn"), 120);
    EXPECT_EQ(num(sales.of(fx.c1), "NodeSum"), 1);
    // The leaves of C1 in list mode, with their units.
    const Answer leaves = billKind(115, fx.c1, 1);
    ASSERT_EQ(leaves.result, 2);
    // S1 gives 4 and S2 gives 2, and the sums are 60 + 32 = 92. The average 92 / 6 has no exact
    // binary form, which is why the price is compared with a tolerance.
    EXPECT_DOUBLE_EQ(num(leaves.of(fx.w1), "QuantityIn"), 6);
    EXPECT_DOUBLE_EQ(num(leaves.of(fx.w1), "SumToIn"), 92);
    EXPECT_NEAR(num(leaves.of(fx.w1), "Price"), 92.0 / 6, 1e-9);
    const Answer c2 = billKind(115, fx.c2);
    EXPECT_EQ(c2.of(jx.w7).value(QStringLiteral("unitname1")).toString(), QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(num(c2.of(jx.w7), "UnitRate1"), 12);
    // A return counts as a magnitude: R1's W1 1 for 15.
    EXPECT_DOUBLE_EQ(num(billKind(116, fx.c1, 1).of(fx.w1), "QuantityIn"), 1);
    EXPECT_DOUBLE_EQ(num(billKind(116, fx.c1, 1).of(fx.w1), "SumToIn"), 15);

    // A gift bill (132) as its posting leaves it: W1 2 given away at a cost of 8 each.
    const qint64 gift = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM (SELECT MAX(BillID) AS BillID FROM AAAAABG UNION ALL "
                                                     "SELECT MAX(BillID) FROM AAAAABJ)")).toLongLong() + 1;
    const qint64 giftRow = server.scalar(QStringLiteral("SELECT MAX(BillDetailID) FROM (SELECT MAX(BillDetailID) AS BillDetailID FROM "
                                                        "AAAAAAT UNION ALL SELECT MAX(BillDetailID) FROM AAAAAAX UNION ALL SELECT "
                                                        "MAX(BillDetailID) FROM AAAAABB UNION ALL SELECT MAX(BillDetailID) FROM AAAAAAP)"))
                                   .toLongLong() + 1;
    // The rows go straight into the tables with quantity and sums negative, since goods leave the
    // store; the statistics have to turn them into 2 and 16. The arg() calls fill the lowest
    // numbered placeholders first: the bill id takes each %1, then the row id %2, and the last
    // call fills %3 to %5 with store, company and ware.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, StockID, CompanyID, AuditingMan, OldAbolish, "
                              "Abolish, FiscalYear, Period) VALUES (%1, 132, 2, 'ZS-1', '2025-08-08', '%3', '%4', '00000', 'F', 'F', "
                              "2025, 8);"
                              "INSERT INTO AAAAAAT (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Date, Quantity, SumTo, "
                              "CostSumTo, Orientation) VALUES (%2, %1, 132, '%5', '%3', '%4', '2025-08-08', -2, -16, -16, 1001);")
                   .arg(gift)
                   .arg(giftRow)
                   .arg(fx.store, fx.company, fx.w1));
    // One bill type with the ware whose row is examined and the figures expected in it. The name
    // labels a failure, since all cases share the same loop.
    struct Case
    {
        const char* name;
        int type;
        QString ware;
        QList<std::pair<const char*, double>> figures;
    };
    // Derived figures follow from the bill. For the order, 10 for 150 is 15 each, so the 4
    // delivered are worth 60 and the 6 outstanding 90. For the transfer, 2 at retail 35 make 70 on
    // both sides, and the balance is 40 - 40 = 0.
    const Case cases[] = {
        // III: L133's W2 2 lost at 5 each.
        {"loss", 133, fx.w2, {{"QuantityIn", 2}, {"SumToIn", 10}}},
        // IV: A138 revalues W1's 3 from 24 to 30.
        {"adjustment", 138, fx.w1, {{"QuantityIn", 3}, {"SumToOut", 24}, {"SumToIn", 30}}},
        // V: the transfer moves W3 2 from K to K2 at cost 20, retail 35.
        {"transfer", 136, fx.w3,
         {{"QuantityIn", 2}, {"QUANTITYOUT", 2}, {"SumToIn", 40}, {"SumToOut", 40}, {"AllotBalance", 0}, {"RetailSumToIn", 70},
          {"RetailSumToOut", 70}, {"PriceRetail", 35}}},
        // VI: O114 orders W1 10 for 150 and 4 of it went out.
        {"order", 114, fx.w1,
         {{"Quantity1", 10}, {"Quantity2", 4}, {"Quantity3", 6}, {"SumTo1", 150}, {"SumTo2", 60}, {"SumTo3", 90}, {"Price", 15}}},
        // I: P7's W7 5 for 100 (the purchase).
        {"purchase", 112, jx.w7, {{"QuantityIn", 5}, {"SumToIn", 100}, {"TaxSumTo", 100}, {"TaxPrice", 20}}},
        // II: the gift's W1 2 at cost 16, worth 2 x 18 at retail; W2 was given nothing.
        {"gift", 132, fx.w1, {{"QuantityIn", 2}, {"SumToIn", 16}, {"RetailSumTo", 36}}},
        {"no gift", 132, fx.w2, {{"QuantityIn", 0}, {"SumToIn", 0}, {"RetailSumTo", 0}}},
    };
    for (const Case& k : cases) {
        // A list of every ware: one row each, sold or not.
        const Answer a = billKind(k.type, kNone, 1);
        EXPECT_EQ(a.result, 4) << k.name;
        const QVariantMap m = a.of(k.ware);
        // The row has to exist before its figures are read, because a missing row would read as
        // zeros. The "no gift" case depends on this: its zeros must come from a ware that is
        // listed.
        ASSERT_FALSE(m.isEmpty()) << k.name;
        for (const auto& [f, v] : k.figures)
            EXPECT_DOUBLE_EQ(num(m, f), v) << k.name << " " << f;
    }
    // The receiving store's filter: K2 received the transfer, K nothing.
    EXPECT_DOUBLE_EQ(num(billKind(136, kNone, 1, nullptr, testkit::kSecondStore).of(fx.w3), "QuantityIn"), 2);
    EXPECT_DOUBLE_EQ(num(billKind(136, kNone, 1, nullptr, fx.store).of(fx.w3), "QuantityIn"), 0);
}

TEST_F(SalesJournals, BillTypeStatisticsTakeTheirMenusRightAndMaskOnlyTheListedAmounts)
{
    // The clerk holds the two menu rights and nothing that opens purchase amounts. The previous
    // test reads 100 for the same purchase and 40 for the same transfer as the main client, so the
    // zeros below come from the mask and not from the bills.
    auto clerkRights = clerk({{434, 1}, {460, 1}});
    // A purchase's amount and total with tax clear; its quantity and tax stay.
    const QVariantMap bought = billKind(112, kNone, 1, clerkRights.get()).of(jx.w7);
    EXPECT_DOUBLE_EQ(num(bought, "QuantityIn"), 5);
    EXPECT_EQ(num(bought, "SumToIn"), 0);
    EXPECT_EQ(num(bought, "TaxSumTo"), 0);
    // A sale's amounts stay.
    EXPECT_DOUBLE_EQ(num(billKind(115, kNone, 1, clerkRights.get()).of(jx.w7), "SumToIn"), 90);
    // A transfer's in, out and balance clear; the retail values stay.
    const QVariantMap moved = billKind(136, kNone, 1, clerkRights.get()).of(fx.w3);
    EXPECT_EQ(num(moved, "SumToIn"), 0);
    EXPECT_EQ(num(moved, "SumToOut"), 0);
    EXPECT_DOUBLE_EQ(num(moved, "RetailSumToIn"), 70);
    // The sale order is 460's; the purchase plan 459's, which the clerk lacks.
    EXPECT_DOUBLE_EQ(num(billKind(114, kNone, 1, clerkRights.get()).of(fx.w1), "SumTo1"), 150);
    // The right is looked up by bill type, so a clerk who may run these statistics for sales,
    // purchases, transfers and sale orders is still refused for type 106.
    EXPECT_EQ(billKind(106, kNone, 1, clerkRights.get()).result, disp::kNoRight);
    auto none = clerk({{431, 1}});
    // Right 431 opens the sales journal in the next tests but does not open the statistics of
    // sales bills.
    EXPECT_EQ(billKind(115, kNone, 0, none.get()).result, disp::kNoRight);
}

TEST_F(SalesJournals, TheSalesJournalListsEveryRowWithCostProfitCommissionAndWhatIsOwed)
{
    const Answer all = trade(QStringLiteral("S"));
    ASSERT_EQ(all.result, 0);
    // S1 2 rows, S2 2, R1 1, S3 and its copy 1 each, S7 1, T152 1.
    EXPECT_EQ(all.rows.size(), 9);
    const QList<QVariantMap> s1 = all.all(QStringLiteral("BillID"), QString::number(fx.s1));
    ASSERT_EQ(s1.size(), 2);
    // The order of the two rows within the bill is not assumed; whichever holds W1 is taken.
    const QVariantMap w1 = s1.value(0).value(QStringLiteral("selfid")).toString() == fx.w1 ? s1.value(0) : s1.value(1);
    // 4 @ 15 = 60 at P1's cost 8: profit 28; 王五's bounty 10 %: 2.8 of the profit, 6 of the sale.
    // S1 owes 80 - 50 paid - 5 discount = 25, of which W1's row bears 60 / 80.
    EXPECT_DOUBLE_EQ(num(w1, "Quantity"), 4);
    EXPECT_DOUBLE_EQ(num(w1, "DiscountSumTo"), 60);
    EXPECT_DOUBLE_EQ(num(w1, "CostSumTo"), 32);
    EXPECT_DOUBLE_EQ(num(w1, "Profit"), 28);
    // 28 / 60 is 46.666... percent. The narrow tolerance around 46.67 means the server has to
    // round to two decimals.
    EXPECT_NEAR(num(w1, "ProfitRate"), 46.67, 1e-9);
    EXPECT_DOUBLE_EQ(num(w1, "ProfitSumBounty"), 2.8);
    EXPECT_DOUBLE_EQ(num(w1, "SaleSumBounty"), 6);
    // The debt of the whole bill is shared out by row value: 25 * 60 / 80 = 18.75.
    EXPECT_DOUBLE_EQ(num(w1, "ReceiveSumTo"), 18.75);
    EXPECT_EQ(w1.value(QStringLiteral("clientname")).toString(), QStringLiteral("甲客户"));
    EXPECT_EQ(w1.value(QStringLiteral("areaname")).toString(), QStringLiteral("华东"));
    EXPECT_EQ(w1.value(QStringLiteral("oldabolish")).toString(), QStringLiteral("F"));
    // The return counts -.
    EXPECT_DOUBLE_EQ(num(all.of(QStringLiteral("BillID"), QString::number(fx.r1)), "Quantity"), -1);
    // S3 and its copy are marked reversed, and "nored" leaves both out.
    EXPECT_EQ(all.of(QStringLiteral("BillID"), QString::number(fx.s3)).value(QStringLiteral("oldabolish")).toString(), QStringLiteral("T"));
    const Answer nored = trade(QStringLiteral("S"), QStringLiteral("nored"));
    // Nine rows less S3 and its copy leave seven.
    EXPECT_EQ(nored.rows.size(), 7);
    for (const QVariantMap& m : nored.rows)
        EXPECT_EQ(m.value(QStringLiteral("oldabolish")).toString(), QStringLiteral("F"));
    // One type, in date order: 115 only.
    const Answer s115 = trade(QStringLiteral("S"), QStringLiteral("nored"), nullptr, 115);
    // The seven rows lose R1 and T152, which leaves two from S1, two from S2 and one from S7. The
    // checks by position below depend on ascending dates.
    EXPECT_EQ(s115.rows.size(), 5);
    EXPECT_EQ(s115.rows.value(0).value(QStringLiteral("date")).toString(), QStringLiteral("2025-03-05"));
    EXPECT_EQ(s115.rows.value(4).value(QStringLiteral("date")).toString(), QStringLiteral("2025-08-02"));
    // The purchase journal: P1's 3 rows and P7's; P7 was paid in full.
    const Answer bought = trade(QStringLiteral("B"));
    EXPECT_EQ(bought.rows.size(), 4);
    EXPECT_DOUBLE_EQ(num(bought.of(QStringLiteral("BillID"), QString::number(jx.p7)), "PayableSumTo"), 0);
    // P1 has three rows, so its row is picked by ware here. P7 holds just W7 and cannot be
    // mistaken for it.
    EXPECT_DOUBLE_EQ(num(bought.of(QStringLiteral("SelfID"), fx.w3), "PayableSumTo"), 100);
}

TEST_F(SalesJournals, TheJournalsKeepToTheClerksOwnBillsAndMaskTheCostWithoutTheRights)
{
    // The clerk made no bill: without 558 he sees none, whatever operator filter he sends.
    auto own = clerk({{431, 1}, {432, 1}, {529, 1}, {591, 1}});
    EXPECT_EQ(trade(QStringLiteral("S"), QStringLiteral("All"), own.get()).rows.size(), 0);
    auto seller = clerk({{431, 1}, {432, 1}, {558, 1}, {591, 1}});
    const Answer seen = trade(QStringLiteral("S"), QStringLiteral("All"), seller.get());
    ASSERT_EQ(seen.rows.size(), 9);
    // S7 sold for 90 what cost 100, so cost and profit would not be zero without the mask. The
    // profit bounty has to be cleared along with them, because a known rate leads back to the
    // profit: 2.8 at 10 % is 28. The bounty on the sale, 10 % of 90 = 9, says nothing about the
    // cost and stays.
    const QVariantMap s7 = seen.of(QStringLiteral("BillID"), QString::number(jx.s7));
    for (const char* f : {"CostSumTo", "Profit", "ProfitRate", "ProfitSumBounty"})
        EXPECT_EQ(num(s7, f), 0) << f;
    EXPECT_DOUBLE_EQ(num(s7, "SaleSumBounty"), 9);
    EXPECT_DOUBLE_EQ(num(s7, "DiscountSumTo"), 90);
    // The purchase journal clears its prices and amounts instead; quantities stay.
    const QVariantMap p7 = trade(QStringLiteral("B"), QStringLiteral("All"), seller.get()).of(QStringLiteral("BillID"), QString::number(jx.p7));
    for (const char* f : {"Price", "SumTo", "DiscountPrice", "DiscountSumTo", "TaxPrice", "TaxSumTo"})
        EXPECT_EQ(num(p7, f), 0) << f;
    EXPECT_DOUBLE_EQ(num(p7, "Quantity"), 5);
    // Each journal is its menu's.
    auto buyer = clerk({{432, 1}});
    // With 432 alone the clerk is refused outright on both sales-side journals. That is a
    // different answer from the empty list a clerk without 558 receives.
    EXPECT_EQ(trade(QStringLiteral("S"), QStringLiteral("All"), buyer.get()).result, disp::kNoRight);
    EXPECT_EQ(money(QStringLiteral("S"), QStringLiteral("All"), buyer.get()).result, disp::kNoRight);
}

TEST_F(SalesJournals, MoneyInAndOut)
{
    // S1 took 50 in cash; P7 paid 100.
    const Answer in = money(QStringLiteral("S"));
    ASSERT_EQ(in.result, 0);
    // A single row also shows that sales without a payment bring no line into this journal.
    ASSERT_EQ(in.rows.size(), 1);
    EXPECT_DOUBLE_EQ(num(in.rows.value(0), "SumTo"), 50);
    EXPECT_EQ(in.rows.value(0).value(QStringLiteral("billid")).toLongLong(), fx.s1);
    const Answer out = money(QStringLiteral("F"));
    ASSERT_EQ(out.rows.size(), 1);
    EXPECT_DOUBLE_EQ(num(out.rows.value(0), "SumTo"), 100);
    EXPECT_EQ(out.rows.value(0).value(QStringLiteral("billid")).toLongLong(), jx.p7);
}

TEST_F(SalesJournals, SalesPerStoreWithLentAndConsignedApart)
{
    const Answer a = answer(c, disp::QuerySalesByStock, {kNone, fx.company, 1, kFrom, kTo, -9});
    ASSERT_EQ(a.result, 0);
    // W1 4 + 2 - 1, W2 2 and T152's 1 settled apart, W3 1, W7 5; all from K.
    ASSERT_EQ(a.rows.size(), 4);
    // The rows carry the ware's IndexID rather than its SelfID, so the index is first read from
    // the ware table and then used for the lookup.
    auto byIndex = [&](const QString& ware) {
        const int index = server.scalar(QStringLiteral("SELECT IndexID FROM AAAAAFT WHERE SelfID = '%1'").arg(ware)).toInt();
        return a.of(QStringLiteral("IndexID"), QString::number(index));
    };
    EXPECT_DOUBLE_EQ(num(byIndex(fx.w1), "Quantity1"), 5);
    // The numbered quantity columns belong to stores. Nothing was sold from the second one, so its
    // column is 0.
    EXPECT_DOUBLE_EQ(num(byIndex(fx.w1), "Quantity2"), 0);
    EXPECT_DOUBLE_EQ(num(byIndex(fx.w2), "Quantity1"), 2);
    // The unit from T152 lands in its own column and is not added to Quantity1, which stays at the
    // 2 from S1.
    EXPECT_DOUBLE_EQ(num(byIndex(fx.w2), "wdQuantity"), 1);
    EXPECT_DOUBLE_EQ(num(byIndex(jx.w7), "Quantity1"), 5);
    // A valid range without sales answers -100. A reversed or unreadable range answers -1 instead,
    // as the last test checks, so the two must not be merged.
    EXPECT_EQ(answer(c, disp::QuerySalesByStock, {kNone, fx.company, 1, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), -9}).result,
              -100);
}

TEST_F(SalesJournals, SalesBelowCost)
{
    // W7: 5 sold for 90 at a cost of 100: a loss of 10; W3 1 for 30 at 20.
    const Answer c2 = deficient(fx.c2);
    // Both wares of the class are counted, including W3, which sold above its cost.
    ASSERT_EQ(c2.result, 2);
    const QVariantMap w7 = c2.of(jx.w7);
    EXPECT_DOUBLE_EQ(num(w7, "TaxSumTo"), 90);
    EXPECT_DOUBLE_EQ(num(w7, "CostSumTo"), 100);
    EXPECT_EQ(w7.value(QStringLiteral("unit2")).toString(), QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(num(w7, "UNITRATE1"), 12);
    EXPECT_DOUBLE_EQ(num(c2.of(fx.w3), "CostSumTo"), 20);
    const Answer root = deficient(QString());
    // At the root the class adds up its wares: 100 for W7 and 20 for W3.
    EXPECT_DOUBLE_EQ(num(root.of(fx.c2), "CostSumTo"), 120);
    auto seller = clerk({{484, 1}});
    const QVariantMap masked = deficient(fx.c2, seller.get()).of(jx.w7);
    EXPECT_DOUBLE_EQ(num(masked, "Quantity"), 5);
    for (const char* f : {"SumTo", "TaxAtion", "TaxSumTo", "CostSumTo"})
        EXPECT_EQ(num(masked, f), 0) << f;
}

TEST_F(SalesJournals, TwoSessionsInvoicingAtOnceNeverMix)
{
    auto invoicer = clerk({{483, 1}});
    // The batch number comes back in argument 2, which is sent as 0, and the result code in
    // argument 3.
    auto batchOf = [&](RawClient& r, const QString& who) {
        const wire::Message m = r.call(disp::NewInvoiceBatch, {who, fx.company, 0, -9});
        EXPECT_EQ(m.answer.args.value(3).toInt(), 0);
        return m.answer.args.value(2).toInt();
    };
    // The bill id crosses the wire as a double, which is why the last test can also send one with
    // a fraction.
    auto add = [&](RawClient& r, const QString& who, int batch, qint64 bill) {
        return r.result(disp::AddBillToInvoiceBatch, {who, fx.company, batch, double(bill), -9});
    };
    // Both batches are open at the same time over separate connections, so the numbers have to
    // differ for the later checks to mean anything.
    const int mine = batchOf(c, kNone), theirs = batchOf(*invoicer, QStringLiteral("00001"));
    EXPECT_NE(mine, theirs);
    // A's bills: S1 (80, 55 settled: 50 paid, 5 discount), R1, S7.
    const Answer bills = answer(c, disp::QuerySaleBillsForInvoice, {kNone, fx.company, fx.a, kFrom, kTo, -9});
    ASSERT_EQ(bills.result, 0);
    EXPECT_EQ(bills.rows.size(), 3);
    const QVariantMap s1 = bills.of(QStringLiteral("BillID"), QString::number(fx.s1));
    EXPECT_DOUBLE_EQ(num(s1, "VchSumTo"), 80);
    EXPECT_DOUBLE_EQ(num(s1, "IgnoreSumTo"), 5);
    // The settled amount includes the discount: 50 + 5 = 55, which leaves 80 - 55 = 25 open.
    EXPECT_DOUBLE_EQ(num(s1, "GatheringSumTo"), 55);
    EXPECT_DOUBLE_EQ(num(s1, "BalanceSumTo"), 25);

    // These two have to be accepted before the refusals run, because the "twice" case needs S1 to
    // be in the batch already.
    EXPECT_EQ(add(c, kNone, mine, fx.s1), 0);
    EXPECT_EQ(add(c, kNone, mine, jx.s7), 0);
    struct Refused
    {
        const char* name;
        RawClient* who;
        int batch;
        qint64 bill;
    };
    // The last two cases use S2, a bill that is itself acceptable, as its later entry into the
    // clerk's batch shows; what is refused there is the batch. The number mine + theirs + 7
    // matches neither batch issued in this test.
    const Refused refused[] = {
        {"twice", &c, mine, fx.s1},
        {"a purchase", &c, mine, fx.p1},
        {"a reversed sale", &c, mine, fx.s3},
        {"no bill", &c, mine, 99999},
        {"a batch never issued", &c, mine + theirs + 7, fx.s2},
        {"another session's batch", invoicer.get(), mine, fx.s2},
    };
    // The operator code is chosen to fit the connection, so a refusal is not caused by a mismatch
    // between the two.
    for (const Refused& r : refused)
        EXPECT_EQ(add(*r.who, r.who == &c ? kNone : QStringLiteral("00001"), r.batch, r.bill), -1) << r.name;
    EXPECT_EQ(add(*invoicer, QStringLiteral("00001"), theirs, fx.s2), 0);

    // Mine: S1's W1 4 for 60 and W2 2 for 20, S7's W7 5 for 90; theirs S2 alone.
    const Answer wares = answer(c, disp::QueryInvoiceBatchWares, {kNone, fx.company, mine, -9});
    ASSERT_EQ(wares.result, 0);
    // Three rows also show that the refused bills added no wares to the batch.
    ASSERT_EQ(wares.rows.size(), 3);
    EXPECT_DOUBLE_EQ(num(wares.of(QStringLiteral("LongName"), QStringLiteral("可乐")), "Quantity"), 4);
    EXPECT_DOUBLE_EQ(num(wares.of(QStringLiteral("LongName"), QStringLiteral("可乐")), "DiscountSumTo"), 60);
    EXPECT_DOUBLE_EQ(num(wares.of(QStringLiteral("LongName"), QStringLiteral("坚果礼盒")), "TaxSumTo"), 90);
    EXPECT_EQ(answer(*invoicer, disp::QueryInvoiceBatchWares, {QStringLiteral("00001"), fx.company, theirs, -9}).rows.size(), 2);
    // The batch exists and the clerk has the invoicing right, yet the wares of another session's
    // batch are refused.
    EXPECT_EQ(answer(*invoicer, disp::QueryInvoiceBatchWares, {QStringLiteral("00001"), fx.company, mine, -9}).result, -1);
    // The clerk's batch goes with his session.
    invoicer.reset();
    // The server clears the batch on its own time after the connection closes, so the test polls
    // for up to 100 * 20 ms = 2 seconds. The check after the loop decides; the loop itself does
    // not fail.
    for (int i = 0; i < 100 && server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_invoice_batch WHERE Batch = %1").arg(theirs)).toInt() > 0; ++i)
        QThread::msleep(20);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_invoice_batch WHERE Batch = %1").arg(theirs)).toInt(), 0);
    // The main client's batch survives the other session's end with its three rows, two from S1
    // and one from S7.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_invoice_batch WHERE Batch = %1").arg(mine)).toInt(), 3);
    auto other = clerk({{431, 1}});
    EXPECT_EQ(other->call(disp::NewInvoiceBatch, {QStringLiteral("00001"), fx.company, 0, -9}).answer.args.value(3).toInt(), disp::kNoRight);
}

TEST_F(SalesJournals, ReportSqlOnlyReads)
{
    constexpr int kReport = 1103;
    auto reader = clerk({{kReport, 1}});
    // The operator is fixed to 00001, so this helper fits a clerk's connection and not the main
    // client.
    auto run = [&](RawClient& r, int module, const QString& sql) {
        return answer(r, disp::ExecReportSQL, {QStringLiteral("00001"), fx.company, module, sql, -9});
    };
    const Answer names = run(*reader, kReport, QStringLiteral("SELECT LongName, CostSumTo FROM AAAAABB B JOIN AAAAAFT T ON T.SelfID = B.WareID "
                                                               "WHERE B.BillID = %1 ORDER BY B.BillDetailID").arg(fx.s1));
    ASSERT_EQ(names.result, 0);
    ASSERT_EQ(names.rows.size(), 2);
    EXPECT_EQ(names.rows.value(0).value(QStringLiteral("longname")).toString(), QStringLiteral("可乐"));
    // A cost column without the right comes back as NULL and the query still succeeds. The
    // journals differ here, as they clear such fields to 0.
    EXPECT_TRUE(names.rows.value(0).value(QStringLiteral("costsumto")).isNull()) << "the cost reads as NULL without the cost right";
    // Taken before the refused statements and compared after them, so a statement that was
    // reported as refused but still changed rows would be caught.
    const QByteArray before = server.rowsDigest();
    struct Case
    {
        const char* name;
        int module;
        QString sql;
        int result;
    };
    // Several statements contain a SELECT, and one begins with it, so looking at the first word
    // would not be enough. The last two cases send a harmless SELECT 1: there the module is what
    // gets refused, with the code for a missing right instead of -3.
    const Case cases[] = {
        {"a delete", kReport, QStringLiteral("DELETE FROM AAAAAFT"), -3},
        {"a select, then an update", kReport, QStringLiteral("SELECT * FROM AAAAAFT; UPDATE AAAAAFT SET LongName = 'x'"), -3},
        {"an insert through a select", kReport, QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID) SELECT '00009', '00000'"), -3},
        {"a new table", kReport, QStringLiteral("CREATE TABLE report_scratch (a int)"), -3},
        {"a temporary table", kReport, QStringLiteral("CREATE TABLE #t (a int)"), -3},
        {"a pragma", kReport, QStringLiteral("PRAGMA writable_schema = 1"), -3},
        {"an attached file", kReport, QStringLiteral("ATTACH DATABASE '/tmp/report_x.db' AS x"), -3},
        {"a module of no report", 529, QStringLiteral("SELECT 1"), disp::kNoRight},
        {"a report the clerk may not run", kReport + 1, QStringLiteral("SELECT 1"), disp::kNoRight},
    };
    for (const Case& k : cases) {
        const Answer a = run(*reader, k.module, k.sql);
        EXPECT_EQ(a.result, k.result) << k.name;
        EXPECT_TRUE(a.rows.isEmpty()) << k.name;
    }
    EXPECT_EQ(server.rowsDigest(), before);
}

TEST_F(SalesJournals, BadInputIsRefusedWithNothingToFetch)
{
    const QByteArray before = server.rowsDigest();
    // Pasted between quotes in a statement, this text would end the literal and add a condition
    // that is true for every row.
    const QString bad = QStringLiteral("x' OR '1'='1");
    struct Case
    {
        const char* name;
        int method;
        QVariantList args;
    };
    // The calls keep to the normal shape apart from the value named in the case. Some of those
    // values are well formed but impossible: 2025-02-30 is no calendar day, and type 112 is a
    // purchase bill asked for on the sales side.
    const Case cases[] = {
        {"statistics of no type", disp::QueryBillStatistics,
         {kNone, fx.company, 1, QStringLiteral("A"), 0, 0, 0, 0, 0, 0, 0, 0, 0, QString(), kNone, QString(), QString(), QString(), QString(),
          QString(), kNone, QString(), kFrom, kTo, -1, 0, -9}},
        {"statistics with a quoted store", disp::QueryBillStatistics,
         {kNone, fx.company, 1, QStringLiteral("A"), 136, 0, 0, 0, 0, 0, 0, 0, 0, QString(), kNone, QString(), QString(), QString(), QString(),
          bad, kNone, QString(), kFrom, kTo, -1, 0, -9}},
        {"journal of no side", disp::QueryTradeJournal,
         {kNone, fx.company, 1, QStringLiteral("X"), kFrom, kTo, QString(), QString(), QString(), QString(), 0, -1, QStringLiteral("All"), kNone, -9}},
        {"journal of a bad day", disp::QueryTradeJournal,
         {kNone, fx.company, 1, QStringLiteral("S"), QStringLiteral("2025-02-30"), kTo, QString(), QString(), QString(), QString(), 0, -1,
          QStringLiteral("All"), kNone, -9}},
        {"journal of a quoted client", disp::QueryTradeJournal,
         {kNone, fx.company, 1, QStringLiteral("S"), kFrom, kTo, bad, QString(), QString(), QString(), 0, -1, QStringLiteral("All"), kNone, -9}},
        {"journal of another side's type", disp::QueryTradeJournal,
         {kNone, fx.company, 1, QStringLiteral("S"), kFrom, kTo, QString(), QString(), QString(), QString(), 112, -1, QStringLiteral("All"), kNone,
          -9}},
        {"journal of an unknown red filter", disp::QueryTradeJournal,
         {kNone, fx.company, 1, QStringLiteral("S"), kFrom, kTo, QString(), QString(), QString(), QString(), 0, -1, QStringLiteral("red; x"), kNone,
          -9}},
        {"money of no kind", disp::QueryMoneyJournal,
         {kNone, fx.company, QStringLiteral("Q"), kFrom, kTo, QString(), QString(), QString(), QString(), QStringLiteral("All"), -9}},
        {"money of a quoted staff", disp::QueryMoneyJournal,
         {kNone, fx.company, QStringLiteral("S"), kFrom, kTo, QString(), bad, QString(), QString(), QStringLiteral("All"), -9}},
        {"spread of a reversed range", disp::QuerySalesByStock, {kNone, fx.company, 1, kTo, kFrom, -9}},
        {"spread of no day", disp::QuerySalesByStock, {kNone, fx.company, 1, QStringLiteral("yesterday"), kTo, -9}},
        {"below cost of a quoted node", disp::QueryDeficientSales,
         {kNone, fx.company, bad, QString(), QString(), QString(), QString(), kFrom, kTo, -9}},
        {"invoicing of a quoted client", disp::QuerySaleBillsForInvoice, {kNone, fx.company, bad, kFrom, kTo, -9}},
        {"a batch's wares never issued", disp::QueryInvoiceBatchWares, {kNone, fx.company, 4242, -9}},
    };
    for (const Case& k : cases) {
        const Answer a = answer(c, k.method, k.args);
        // The refusal has to be -1, which differs from the -9 sent in and from the -100 for a
        // range without sales. The rows are checked too, because a leftover result set could
        // otherwise be fetched as if it were the answer.
        EXPECT_EQ(a.result, -1) << k.name;
        EXPECT_TRUE(a.rows.isEmpty()) << k.name;
    }
    EXPECT_EQ(c.result(disp::AddBillToInvoiceBatch, {kNone, fx.company, 1, 1.5, -9}), -1) << "a bill id with a fraction";
    // Compared once after all the refusals, so it also covers the fractional bill id.
    EXPECT_EQ(server.rowsDigest(), before);
}

} // namespace
