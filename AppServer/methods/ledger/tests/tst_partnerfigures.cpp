// The trading-partner figures through a real server, on the hand-worked finance fixture
// (testkit/FinanceFixture.h) with the receipt of 50 settled against the sale: the analysis of the
// customer and the supplier, worked by hand, both side identities, a period that ends before the
// last bills; the limits stored and shown; the balances tree with a class; the settlement list by
// bill (300 / 150 / 140 with discount 10) and what settled the sale, first its own paid-now amount;
// the collection history; the ageing brackets and amounts around the cut-off, the opening item;
// every refusal of the writing and the ageing calls in one table, each leaving every table as it
// was; the rights each call needs.
#include "../../bills/tests/helper_bills.h"
#include "FinanceFixture.h"
#include "SalesFixture.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

const QString kCo = QStringLiteral("00001");

// gtest makes a new fixture object for each test, so the server, the connection and the bills are
// set up anew every time. That lets one test reverse a bill or overwrite a balance without
// upsetting the figures another one expects.
class PartnerFiguresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // fx holds the ids of the partners and bills that were just built. The settlement below
        // needs them, so the fixture has to be built first.
        fx = testkit::buildFinanceFixture(server);
        c.openSet(server.accountSet());
        // The receipt of 50 settles the sale.
        ASSERT_EQ(c.result(disp::SaveBillSettlement, {kAdmin, kCo, fx.c1, fx.sale, fx.receipt, 50.0, 1, -9}), 0);
    }
    // The call itself answers only a code; the rows come from a second request on the same
    // connection. That fetch names the provider and not the query, so it has to follow directly on
    // its own call. An empty company asks for the figures over every company.
    QList<QVariantMap> analysis(const QString& from = QStringLiteral("2024-01-01"), const QString& to = QStringLiteral("2024-12-31"),
                                const QString& company = kCo)
    {
        EXPECT_EQ(c.result(disp::QueryPartnerAnalysis, {kAdmin, company, from, to, -9}), 0);
        return rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    // Looks a partner's row up by id, so the tests need not rely on the order of the analysis.
    static QVariantMap of(const QList<QVariantMap>& rows, const QString& id)
    {
        for (const QVariantMap& m : rows)
            if (m.value("selfid").toString() == id)
                return m;
        // Without this failure a missing row would pass unnoticed wherever 0 is expected, because
        // the empty map returned below reads as 0 in num().
        ADD_FAILURE() << "no row of " << id.toStdString();
        return {};
    }
    // Lists the bills of 2024 with their open balances. An empty client or staff id leaves that
    // filter out.
    QList<QVariantMap> settlementList(const QString& client = QString(), const QString& staff = QString())
    {
        EXPECT_EQ(c.result(disp::QueryUnsettledBills, {kAdmin, kCo, client, staff, QStringLiteral("2024-01-01"),
                                                       QStringLiteral("2024-12-31"), 0, 0, 0, -9}),
                  0);
        return rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    // Gives the open amount of one bracket, one row per id in the comma-separated list. Both dates
    // empty select the opening column instead of a period; receivable 1 takes the customer side
    // and 0 the payable side.
    QList<QVariantMap> ageing(const QString& start, const QString& end, const QString& ids, int receivable = 1)
    {
        EXPECT_EQ(c.result(disp::QueryAgeingAmounts, {kAdmin, kCo, start, end, ids, receivable, -9}), 0);
        return rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    testkit::TestServer server;
    // Members are initialised in the order they are declared, so server must stay above c, which
    // takes its port.
    RawClient c{server.port()};
    testkit::FinanceFixture fx;
};

// A field the row does not have also reads as 0, since a missing key gives an invalid QVariant. An
// expected 0 therefore says nothing about whether the field is there.
double num(const QVariantMap& m, const char* field) { return m.value(field).toDouble(); }

// opening + sales + other income − received − discounts + adjustments = closing, on each side.
void expectIdentities(const QVariantMap& m)
{
    // For the customer over the whole year this is 0 + 200 + 0 - 150 - 10 + 0 = 40. The advance of
    // 30 is no term of it, as it is kept in a figure of its own. The tolerance takes up rounding
    // in the sums of doubles.
    EXPECT_NEAR(num(m, "initreceivesumtod") + num(m, "sellsumto") + num(m, "otherincomesumto") - num(m, "sellreceivesumto")
                    - num(m, "sellpreferentialsumto") + num(m, "receiveaddsumto"),
                num(m, "receivesumto"), 0.001)
        << m.value("selfid").toString().toStdString();
    // The payable side has the same form with purchases and expenses as the additions. For the
    // supplier it is 0 + 500 + 0 - 100 - 0 + 0 = 400.
    EXPECT_NEAR(num(m, "initpayablesumtod") + num(m, "buysumto") + num(m, "expensesumto") - num(m, "buypayoutsumto")
                    - num(m, "buypreferentialsumto") + num(m, "payoutaddsumto"),
                num(m, "payablesumto"), 0.001)
        << m.value("selfid").toString().toStdString();
}

} // namespace

TEST_F(PartnerFiguresTest, TheAnalysisGivesTheCustomerAndTheSupplierTheirFiguresWorkedByHand)
{
    const auto rows = analysis();
    ASSERT_EQ(rows.size(), 2) << "one row per leaf partner";
    const QVariantMap c1 = of(rows, fx.c1);
    EXPECT_EQ(c1.value("codename").toString(), QStringLiteral("C1"));
    EXPECT_EQ(c1.value("longname").toString(), QStringLiteral("甲客户"));
    // Only the presence of these columns is checked, not what they hold.
    EXPECT_TRUE(c1.contains("bankacount") && c1.contains("linkman") && c1.contains("shortname"));
    // Sold 300, took back 100; 100 paid with the sale and 50 by the receipt; 10 discount; 30 in advance.
    const struct
    {
        // Each entry pairs one field with the value expected for the customer and for the
        // supplier. An amount booked to the wrong partner or the wrong side therefore fails on a
        // 0. The customer's 40 is 200 net sales less 150 received and 10 discount.
        const char* field;
        double c1, s1;
    } figures[] = {
        {"initreceivesumtod", 0, 0}, {"sellsumto", 200, 0},         {"sellreceivesumto", 150, 0}, {"sellpreferentialsumto", 10, 0},
        {"receiveaddsumto", 0, 0},   {"sellprereceivesumto", 30, 0}, {"receivesumto", 40, 0},      {"prereceivesumto", 30, 0},
        {"buysumto", 0, 500},        {"buypayoutsumto", 0, 100},    {"payablesumto", 0, 400},     {"otherincomesumto", 0, 0},
        {"sell", 1, 0},              {"sumto", 300, 0},             {"receivelimit", 0, 0},       {"initpayablesumtod", 0, 0},
    };
    const QVariantMap s1 = of(rows, fx.s1);
    // Exact comparison of doubles works here because the amounts are whole numbers.
    for (const auto& f : figures) {
        EXPECT_EQ(num(c1, f.field), f.c1) << f.field;
        EXPECT_EQ(num(s1, f.field), f.s1) << f.field;
    }
    expectIdentities(c1);
    expectIdentities(s1);

    // A period from the return on: the sale is the opening, and the receivable at its end stands.
    const QVariantMap later = of(analysis(QStringLiteral("2024-03-06"), QStringLiteral("2024-03-06")), fx.c1);
    // The sale of the 5th lies before the period, with the 100 paid on the spot and the 10
    // discount: 300 - 100 - 10 = 190. The 50 of the receipt is not off yet.
    EXPECT_EQ(num(later, "initreceivesumtod"), 190);
    // With only the return inside the period, net sales turn negative, and the closing figure is
    // 190 - 100 = 90.
    EXPECT_EQ(num(later, "sellsumto"), -100);
    EXPECT_EQ(num(later, "receivesumto"), 90) << "the receipt of the 7th comes after the period";
    // This count takes in the sale but not the return: it is 1 over the year and 0 in a period
    // that holds the return alone.
    EXPECT_EQ(num(later, "sell"), 0);
    expectIdentities(later);
    // Every company, and a period after everything: the balances only.
    const QVariantMap after = of(analysis(QStringLiteral("2025-01-01"), QStringLiteral("2030-01-01"), QString()), fx.c1);
    // Every bill is now older than the period, so the closing 40 of 2024 comes back as the
    // opening, and with no movement it is the closing figure as well.
    EXPECT_EQ(num(after, "initreceivesumtod"), 40);
    EXPECT_EQ(num(after, "receivesumto"), 40);
    EXPECT_EQ(num(after, "sellsumto"), 0);

    // There is no month 13, so the call answers -1 and does not fall back on another period.
    EXPECT_EQ(c.result(disp::QueryPartnerAnalysis, {kAdmin, kCo, QStringLiteral("2024-13-01"), QStringLiteral("2024-12-31"), -9}), -1);
}

TEST_F(PartnerFiguresTest, LimitsAreStoredPerCompanyAndTheAnalysisShowsThem)
{
    // The first pair of limits differs from the second in both values, so the check further down
    // shows that the later save replaced the receivable and the payable limit alike.
    ASSERT_EQ(c.result(disp::SavePartnerLimits, {kAdmin, kCo, fx.c1, 30.0, 0.0, -9}), 0);
    ASSERT_EQ(c.result(disp::SavePartnerLimits, {kAdmin, kCo, fx.c1, 35.5, 12.0, -9}), 0) << "stored again over the first";
    const QVariantMap c1 = of(analysis(), fx.c1);
    EXPECT_EQ(num(c1, "receivelimit"), 35.5);
    EXPECT_EQ(num(c1, "payablelimit"), 12);
    EXPECT_EQ(num(c1, "receivesumto"), 40) << "the limits leave the balances alone";
    // One row after two saves: the second save updated the partner's balance row and did not add
    // another. The literal id is that of fx.c1.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABW WHERE ClientID = '00001'")).toInt(), 1);
    // A partner without a balance row gets one holding only its limits.
    ASSERT_EQ(c.result(disp::SavePartnerLimits, {kAdmin, QStringLiteral("00002"), fx.s1, 0.0, 99999999.9999, -9}), 0);
    // 99999999.9999 is the largest limit taken; 100000000 is refused in the table of bad input.
    // The query joins the values into text, so the four decimals are compared digit by digit, and
    // the 0.0 shows that the new row carries no balance.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PayableLimit || '/' || PayableSumTo FROM AAAAABW WHERE ClientID = '00002' AND "
                                           "CompanyID = '00002'"))
                  .toString(),
              QStringLiteral("99999999.9999/0.0"));
}

TEST_F(PartnerFiguresTest, TheBalancesTreeSumsEachClassOverThePartnersUnderIt)
{
    // The class 00003 gets no balance row of its own, only the partner under it does. What the
    // tree shows for the class can therefore come only from adding up its partners.
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00003', '00000', 1, 'K', "
                              "'类'), ('0000300001', '00003', 0, 'K1', '丙'); "
                              "INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, InitPayableSumTo) VALUES ('0000300001', "
                              "'00001', 25, 7)"));
    ASSERT_EQ(c.result(disp::QueryClientBalances, {kAdmin, kCo, -9}), 0);
    const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    // Each row is folded into one string of id, receivable, advance and opening payable, so a
    // single comparison covers the number of rows, their order and their amounts.
    QStringList seen;
    for (const QVariantMap& m : rows)
        seen << QStringLiteral("%1:%2:%3:%4")
                    .arg(m.value("selfid").toString())
                    .arg(num(m, "receivesumto"))
                    .arg(num(m, "prereceivesumto"))
                    .arg(num(m, "initpayablesumto"));
    // The class repeats the 25 and 7 of its one partner and stands right before it. The supplier
    // shows zeros because its 400 is a current payable, which is none of the three amounts listed
    // here.
    EXPECT_EQ(seen, QStringList({"00001:40:30:0", "00002:0:0:0", "00003:25:0:7", "0000300001:25:0:7"}));
    EXPECT_EQ(rows[3].value("parentid").toString(), QStringLiteral("00003"));
    EXPECT_EQ(rows[2].value("nodesum").toInt(), 1);
}

TEST_F(PartnerFiguresTest, TheSettlementListShowsTheSaleWithWhatSettledItAndItsOwnPaymentFirst)
{
    // No partner and no staff member are given, so both sides come back in one list. The receipt
    // is not a row of it, though it counts in what the sale has received.
    const auto rows = settlementList();
    QStringList kinds;
    for (const QVariantMap& m : rows)
        kinds << m.value("billtype").toString();
    EXPECT_EQ(kinds, QStringList({"112", "115", "116"})) << "purchase and sale bills only, by date";
    const QVariantMap sale = rows[1];
    EXPECT_EQ(sale.value("billid").toLongLong(), fx.sale);
    EXPECT_EQ(sale.value("number").toString(), QStringLiteral("XS-1"));
    EXPECT_EQ(sale.value("clientname").toString(), QStringLiteral("甲客户"));
    EXPECT_EQ(sale.value("personname").toString(), QStringLiteral("张三"));
    EXPECT_EQ(num(sale, "vchsumto"), 300);
    // The stored gathering amount includes the discount: it is 160, of which 10 is discount and
    // 150 is money. The balance checked next is 300 - 160 = 140.
    EXPECT_EQ(num(sale, "gatheringsumto") - num(sale, "ignoresumto"), 150) << "the list's 应收应付";
    EXPECT_EQ(num(sale, "balancesumto"), 140);
    EXPECT_EQ(num(sale, "ignoresumto"), 10);
    EXPECT_EQ(num(sale, "conveysumto"), 0);
    EXPECT_EQ(sale.value("isfinished").toInt(), 0);
    // The two are the sale's own paid-now amount and the later receipt, the same two rows that
    // QueryBillReceipts returns below.
    EXPECT_EQ(sale.value("subcount").toInt(), 2);
    // The purchase on the payable side: 500 owed, 100 paid with it, signed by its side.
    EXPECT_EQ(num(rows[0], "vchsumto"), -500);
    // The minus sign belongs to this list. The ageing call gives the same open amount of the
    // purchase as a positive 400.
    EXPECT_EQ(num(rows[0], "balancesumto"), -400);
    // The return: 100, nothing paid on it.
    EXPECT_EQ(num(rows[2], "vchsumto"), 100);
    // The return stands here as a positive amount, whereas in the ageing figures it counts as -100
    // against the customer.
    EXPECT_EQ(num(rows[2], "balancesumto"), 100);
    EXPECT_EQ(rows[2].value("subcount").toInt(), 0);

    // By partner and by staff member.
    EXPECT_EQ(settlementList(fx.c1).size(), 2);
    // None of the fixture's bills belongs to this staff member, so the filter leaves nothing.
    EXPECT_EQ(settlementList(QString(), QStringLiteral("00002")).size(), 0);

    ASSERT_EQ(c.result(disp::QueryBillReceipts, {kAdmin, kCo, fx.sale, -9}), 0);
    const auto receipts = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    // A fatal check, because the lines below index both rows.
    ASSERT_EQ(receipts.size(), 2);
    // For money paid with the bill, the receipt is the sale itself: its own id and type 115 stand
    // in the gathering columns. The 100 leaves out the 10 discount.
    EXPECT_EQ(receipts[0].value("gatheringbillid").toLongLong(), fx.sale);
    EXPECT_EQ(receipts[0].value("billtype").toInt(), 115);
    EXPECT_EQ(num(receipts[0], "gatheringsumto"), 100);
    EXPECT_EQ(receipts[1].value("gatheringbillid").toLongLong(), fx.receipt);
    EXPECT_EQ(receipts[1].value("billtype").toInt(), 171);
    EXPECT_EQ(receipts[1].value("number").toString(), QStringLiteral("SK-1"));
    EXPECT_EQ(num(receipts[1], "gatheringsumto"), 50);
    EXPECT_EQ(num(receipts[1], "sumto"), 50);

    // A reversed bill leaves the list with its copy.
    ASSERT_EQ(testkit::reverseSalesBill(server, fx.saleReturn), 0);
    // Before the reversal the same call gave two bills for this customer. Had the reversing copy
    // been listed, the count would not drop to one.
    ASSERT_EQ(settlementList(fx.c1).size(), 1);
    EXPECT_EQ(settlementList(fx.c1)[0].value("billid").toLongLong(), fx.sale);
}

TEST_F(PartnerFiguresTest, TheCollectionHistoryListsWhatWasReceivedOnTheBill)
{
    ASSERT_EQ(c.result(disp::QueryBillCollections, {kAdmin, kCo, QString(), fx.sale, -9}), 0);
    const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 2);
    // Adds up the received amounts of both rows, 100 with the sale and 50 by the receipt. The
    // discount of 10 is not money received and stays out.
    double received = 0;
    for (const QVariantMap& m : rows) {
        EXPECT_EQ(m.value("blongname").toString(), QStringLiteral("甲客户"));
        EXPECT_EQ(m.value("vchnumber").toString(), QStringLiteral("XS-1"));
        // The bill's total is repeated on each row, so only currsumto may be summed over the
        // history.
        EXPECT_EQ(num(m, "vchsumto"), 300);
        EXPECT_EQ(m.value("billid").toLongLong(), fx.sale);
        received += num(m, "currsumto");
    }
    EXPECT_EQ(received, 150) << "已收金额";
    EXPECT_EQ(rows[1].value("gatheringnumber").toString(), QStringLiteral("SK-1"));
    EXPECT_EQ(rows[1].value("gatheringtype").toInt(), 171);
    EXPECT_EQ(rows[1].value("gatheringbillid").toLongLong(), fx.receipt);
    // A money bill or an id that is no bill has no history.
    EXPECT_EQ(c.result(disp::QueryBillCollections, {kAdmin, kCo, QString(), fx.receipt, -9}), -1);
    EXPECT_EQ(c.result(disp::QueryBillCollections, {kAdmin, kCo, QString(), 987654, -9}), -1);
}

TEST_F(PartnerFiguresTest, AgeingSpreadsTheOpenBillsOverTheBracketsAroundTheCutOff)
{
    // The ageing call takes its partners by IndexID, not by SelfID. The casts turn 00001 into 101
    // and 00002 into 102, the numbers used in the list below.
    server.sql(QStringLiteral("UPDATE AAAAABY SET IndexID = 100 + CAST(SelfID AS INTEGER) WHERE SelfID IN ('00001', '00002')"));
    const QString ids = QStringLiteral("102,101,101"); // the customer listed twice
    // Cut-off 2024-03-15: the sale's 140 and the return's -100 in the first 30 days, 40 in all.
    auto first = ageing(QStringLiteral("2024-02-14"), QStringLiteral("2024-03-15"), ids);
    // Neither sorting nor removing duplicates takes place: 102,101,101 gives the supplier and then
    // the customer twice, each time with the full amount.
    ASSERT_EQ(first.size(), 3) << "a row per listed id, in list order";
    EXPECT_EQ(first[0].value("longname").toString(), QStringLiteral("乙供应商"));
    EXPECT_EQ(num(first[0], "sumto"), 0) << "the supplier owes nothing on the receivable side";
    EXPECT_EQ(num(first[1], "sumto"), 40);
    EXPECT_EQ(num(first[2], "sumto"), 40);
    EXPECT_EQ(first[1].value("codename").toString(), QStringLiteral("C1"));
    // The start day is not counted, the end day is: the sale's day ends one interval, the return's
    // starts the next.
    EXPECT_EQ(num(ageing(QStringLiteral("2024-03-04"), QStringLiteral("2024-03-05"), ids)[1], "sumto"), 140);
    // The start on the 5th leaves out the sale's 140, so only the return is counted. Neighbouring
    // brackets can thus share a border date without counting a bill twice.
    EXPECT_EQ(num(ageing(QStringLiteral("2024-03-05"), QStringLiteral("2024-03-06"), ids)[1], "sumto"), -100);
    // The bracket before the first one, sharing its border of 14 February. Nothing was open from
    // that time, and the partner still gets a row, with 0.
    EXPECT_EQ(num(ageing(QStringLiteral("2024-01-14"), QStringLiteral("2024-02-14"), ids)[1], "sumto"), 0);
    // The payable side: the purchase's open 400.
    EXPECT_EQ(num(ageing(QStringLiteral("2024-02-14"), QStringLiteral("2024-03-15"), ids, 0)[0], "sumto"), 400);
    // Money paid on account (150, settled against nothing) and a voucher's 50 owed to the supplier
    // (its header names no partner) stand open too: 400 - 150 + 50 = 300, what the books owe.
    testkit::postFinanceBill(server.databaseFile(), fx, 172, QStringLiteral("2024-03-10"), QStringLiteral("FK-9"), fx.s1, {}, 150, 0);
    // The voucher's first line carries the partner and the payable account; the other line has no
    // partner. The 50 can be traced to the supplier only through that first line.
    testkit::postFinanceVoucher(server.databaseFile(), fx, QStringLiteral("2024-03-11"), QStringLiteral("PZ-9"),
                                {{QStringLiteral("0000200001"), fx.s1, 50}, {QStringLiteral("000040000300006"), QString(), 50}});
    EXPECT_EQ(num(ageing(QStringLiteral("2024-02-14"), QStringLiteral("2024-03-15"), ids, 0)[0], "sumto"), 300);
    // Starting on the 9th leaves the purchase out, so -150 + 50 = -100 remains. A bracket may go
    // below zero.
    EXPECT_EQ(num(ageing(QStringLiteral("2024-03-09"), QStringLiteral("2024-03-15"), ids, 0)[0], "sumto"), -100) << "the month's money and voucher";
    // The entries posted to the payable account for this supplier add up to the same 300, which
    // ties the ageing to the books as well as to the bills.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAN WHERE AccountID = '0000200001' AND ClientID = '%1'").arg(fx.s1)).toDouble(),
              300);
    // The opening column: the opening receivable less what settled it.
    server.sql(QStringLiteral("UPDATE AAAAABW SET InitReceiveSumTo = 80 WHERE ClientID = '00001' AND CompanyID = '00001'"));
    // The 80 is written straight into the balance row and nothing has been settled against it, so
    // all of it is open. The 40 from the bills does not enter this column.
    EXPECT_EQ(num(ageing(QString(), QString(), ids)[1], "sumto"), 80);
    // The result equals the balance the account books give at the cut-off.
    const auto a = c.call(disp::GetClientAccountBalance, {kAdmin, kCo, QStringLiteral("Client"), QString(), QString(), fx.c1, QString(),
                                                          QString(), QString(), QStringLiteral("2024-03-15"), 0.0, 0.0, 0.0})
                       .answer;
    // Argument 10 is the first of the three zeros sent after the date, and the server fills it in.
    // It matches the 40 that the bracket ending on the same day gave for the customer.
    EXPECT_EQ(a.args[10].toDouble(), 40);
}

TEST_F(PartnerFiguresTest, TheBracketsAreReadBackInOrderAndReplacedAsAWhole)
{
    // Reads the brackets back with key S, as title=days in the order they are returned. A positive
    // answer is accepted too; only a negative one is a failure.
    auto stored = [&] {
        EXPECT_GE(c.result(disp::AgeingSettings, {kAdmin, kCo, QString(), 0, QStringLiteral("S"), -9}), 0);
        QStringList l;
        for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            l << m.value("title").toString() + QLatin1Char('=') + m.value("day").toString();
        return l;
    };
    EXPECT_TRUE(stored().isEmpty()) << "none stored yet";
    // Key D clears the company's brackets and answers 1 even when there were none, while key A
    // adds one and answers 0.
    EXPECT_EQ(c.result(disp::AgeingSettings, {kAdmin, kCo, QString(), 0, QStringLiteral("D"), -9}), 1);
    EXPECT_EQ(c.result(disp::AgeingSettings, {kAdmin, kCo, QStringLiteral("1至15天"), 15, QStringLiteral("A"), -9}), 0);
    // A small a works like the capital. The 30 is the length of the bracket, day 16 to day 45, and
    // not its last day.
    EXPECT_EQ(c.result(disp::AgeingSettings, {kAdmin, kCo, QStringLiteral("16至45天"), 30, QStringLiteral("a"), -9}), 0);
    EXPECT_EQ(stored(), QStringList({"1至15天=15", "16至45天=30"}));
    // A new set is stored by clearing first and adding afterwards. Without the clearing, the next
    // bracket would join the two stored above.
    EXPECT_EQ(c.result(disp::AgeingSettings, {kAdmin, kCo, QString(), 0, QStringLiteral("D"), -9}), 1);
    EXPECT_EQ(c.result(disp::AgeingSettings, {kAdmin, kCo, QStringLiteral("1至30天"), 30, QStringLiteral("A"), -9}), 0);
    EXPECT_EQ(stored(), QStringList({"1至30天=30"}));
    // Another company keeps its own.
    EXPECT_EQ(c.result(disp::AgeingSettings, {kAdmin, QStringLiteral("00002"), QString(), 0, QStringLiteral("S"), -9}), 0);
}

// Bad input to the writing and the ageing calls: -1, and every table as it was.
TEST_F(PartnerFiguresTest, BadInputIsRefusedAndChangesNothing)
{
    // These two give the limit cases a class and a deleted partner that do exist, so those
    // refusals are about the kind of partner and not about a missing id.
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, LongName) VALUES ('00009', '00000', 1, '类');"
                              "INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, LongName, Deleted) VALUES ('00008', '00000', 0, '删', 1);"));
    // Company 00002 is filled to eight brackets, which makes the ninth fail. The other bracket
    // cases use kCo, which has none, so the full set cannot be what refuses them.
    for (int i = 1; i <= 8; ++i)
        server.sql(QStringLiteral("INSERT INTO tv_ageing (CompanyID, OrderNo, Title, Days) VALUES ('00002', %1, 'b', 30)").arg(i));
    // Taken after the rows above are in, since a single hash serves as the reference for the whole
    // table of cases.
    const QByteArray before = tableHash(server);
    // Several cases sit right on a border: 41 characters where 40 are stored, 2147483648 days
    // where 2147483647 is taken, and 30 February, which does not exist even in a leap year.
    const struct
    {
        const char* what;
        int disp;
        QVariantList args;
    } cases[] = {
        {"limits of a missing partner", disp::SavePartnerLimits, {kAdmin, kCo, QStringLiteral("00077"), 1.0, 1.0, -9}},
        {"limits of a class", disp::SavePartnerLimits, {kAdmin, kCo, QStringLiteral("00009"), 1.0, 1.0, -9}},
        {"limits of a deleted partner", disp::SavePartnerLimits, {kAdmin, kCo, QStringLiteral("00008"), 1.0, 1.0, -9}},
        {"limits of the root", disp::SavePartnerLimits, {kAdmin, kCo, QStringLiteral("00000"), 1.0, 1.0, -9}},
        {"limits in no company", disp::SavePartnerLimits, {kAdmin, QString(), fx.c1, 1.0, 1.0, -9}},
        {"limits in every company", disp::SavePartnerLimits, {kAdmin, QStringLiteral("00000"), fx.c1, 1.0, 1.0, -9}},
        {"a company that is no id", disp::SavePartnerLimits, {kAdmin, QStringLiteral("0'1"), fx.c1, 1.0, 1.0, -9}},
        {"a limit below 0", disp::SavePartnerLimits, {kAdmin, kCo, fx.c1, -0.01, 1.0, -9}},
        {"a limit above the largest", disp::SavePartnerLimits, {kAdmin, kCo, fx.c1, 1.0, 100000000.0, -9}},
        {"another key", disp::AgeingSettings, {kAdmin, kCo, QStringLiteral("t"), 30, QStringLiteral("X"), -9}},
        {"no days", disp::AgeingSettings, {kAdmin, kCo, QStringLiteral("t"), 0, QStringLiteral("A"), -9}},
        {"days past the integers", disp::AgeingSettings, {kAdmin, kCo, QStringLiteral("t"), 2147483648LL, QStringLiteral("A"), -9}},
        {"a ninth bracket", disp::AgeingSettings, {kAdmin, QStringLiteral("00002"), QStringLiteral("t"), 30, QStringLiteral("A"), -9}},
        {"a title of 41 characters", disp::AgeingSettings, {kAdmin, kCo, QString(41, QChar(0x5929)), 30, QStringLiteral("A"), -9}},
        {"a list with a quote", disp::QueryAgeingAmounts, {kAdmin, kCo, QString(), QString(), QStringLiteral("1,2'"), 1, -9}},
        {"a list with a statement", disp::QueryAgeingAmounts,
         {kAdmin, kCo, QString(), QString(), QStringLiteral("1);DELETE FROM AAAAABY;--"), 1, -9}},
        {"an empty list", disp::QueryAgeingAmounts, {kAdmin, kCo, QString(), QString(), QString(), 1, -9}},
        {"one date only", disp::QueryAgeingAmounts, {kAdmin, kCo, QStringLiteral("2024-01-01"), QString(), QStringLiteral("1"), 1, -9}},
        {"a date that is none", disp::QueryAgeingAmounts,
         {kAdmin, kCo, QStringLiteral("2024-02-30"), QStringLiteral("2024-03-01"), QStringLiteral("1"), 1, -9}},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(c.result(k.disp, k.args), -1) << k.what;
        // The reference is not renewed between cases, so if one of them did write something, the
        // cases after it would fail here as well.
        EXPECT_EQ(tableHash(server), before) << k.what;
    }
    // A 40-character title is stored.
    EXPECT_EQ(c.result(disp::AgeingSettings, {kAdmin, kCo, QString(40, QChar(0x5929)), 2147483647LL, QStringLiteral("A"), -9}), 0);
}

// Each call under the right of the menu that shows it: -10 without, and nothing written.
TEST_F(PartnerFiguresTest, TheCallsNeedTheirModulesRights)
{
    const QString none;
    // The lists are written for the administrator; the loop puts the clerk's id in their first
    // place before sending them.
    const QVariantList analysisArgs{kAdmin, kCo, QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), -9};
    const QVariantList limits{kAdmin, kCo, fx.c1, 5.0, 5.0, -9};
    const QVariantList list{kAdmin, kCo, QString(), QString(), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), 0, 0, 0, -9};
    const QVariantList ageingArgs{kAdmin, kCo, QString(), QString(), QStringLiteral("1"), 1, -9};
    const QVariantList brackets{kAdmin, kCo, QString(), 0, QStringLiteral("S"), -9};
    // Calls are paired without and with the right, so a refusal can be put down to the right and
    // not to the arguments. Right 437 opens the analysis and the limits but not the balances,
    // which have rights of their own. The collection history has no refused row, as a login is
    // enough for it.
    const struct
    {
        const char* what;
        QString rights;
        int disp;
        QVariantList args;
        bool allowed;
    } rows[] = {
        {"analysis without the statement's right", none, disp::QueryPartnerAnalysis, analysisArgs, false},
        {"analysis with it", testkit::rightsHolding({{437, 1}}), disp::QueryPartnerAnalysis, analysisArgs, true},
        {"limits without it", none, disp::SavePartnerLimits, limits, false},
        {"limits with it", testkit::rightsHolding({{437, 1}}), disp::SavePartnerLimits, limits, true},
        {"balances without any of the four", testkit::rightsHolding({{437, 1}}), disp::QueryClientBalances, {kAdmin, kCo, -9}, false},
        {"balances with the opening's", testkit::rightsHolding({{407, 1}}), disp::QueryClientBalances, {kAdmin, kCo, -9}, true},
        {"balances with the payables'", testkit::rightsHolding({{471, 1}}), disp::QueryClientBalances, {kAdmin, kCo, -9}, true},
        {"the settlement list without its right", none, disp::QueryUnsettledBills, list, false},
        {"the settlement list with it", testkit::rightsHolding({{539, 1}}), disp::QueryUnsettledBills, list, true},
        {"a bill's receipts without it", none, disp::QueryBillReceipts, {kAdmin, kCo, fx.sale, -9}, false},
        {"a bill's receipts with it", testkit::rightsHolding({{539, 1}}), disp::QueryBillReceipts, {kAdmin, kCo, fx.sale, -9}, true},
        {"the collection history with the login alone", none, disp::QueryBillCollections, {kAdmin, kCo, QString(), fx.sale, -9}, true},
        {"ageing without its right", none, disp::QueryAgeingAmounts, ageingArgs, false},
        {"brackets without it", none, disp::AgeingSettings, brackets, false},
        {"ageing with it", testkit::rightsHolding({{447, 1}}), disp::QueryAgeingAmounts, ageingArgs, true},
        {"brackets with it", testkit::rightsHolding({{447, 1}}), disp::AgeingSettings, brackets, true},
    };
    for (const auto& r : rows) {
        // A new login for each row, so the clerk holds the rights of that row and nothing left
        // over from the one before.
        auto clerk = testkit::loginWithRights(server, c, r.rights);
        // Hashed anew in every round and only after the login, because an allowed row such as the
        // limits does write, and what preparing the clerk stores must not count as a change made
        // by the call.
        const QByteArray before = tableHash(server);
        QVariantList a = r.args;
        // a is a copy of the row's arguments, so the shared lists keep the administrator's id for
        // the other rows.
        a[0] = QStringLiteral("00001");
        const int answer = clerk->result(r.disp, a);
        if (r.allowed) {
            // The allowed calls need not answer exactly 0, so not being negative is enough.
            EXPECT_GE(answer, 0) << r.what;
        } else {
            EXPECT_EQ(answer, disp::kNoRight) << r.what;
            EXPECT_EQ(tableHash(server), before) << r.what;
        }
    }
    // An operator of one company sets no other company's limits.
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{437, 1}}));
    const QByteArray before = tableHash(server);
    // The clerk holds the right for limits, so the answer is -1 and not the code for a missing
    // right: it is the company that is refused.
    EXPECT_EQ(clerk->result(disp::SavePartnerLimits, {QStringLiteral("00001"), QStringLiteral("00002"), fx.c1, 5.0, 5.0, -9}), -1);
    EXPECT_EQ(tableHash(server), before);
}
