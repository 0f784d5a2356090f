// The business statistics through a real server on the hand-worked finance fixture with the
// statistics' additions (testkit/BusinessStatsFixture.h). Covered: the business figures per
// client, per staff member with the commissions and per delivery bill; the collections and
// receivables per partner and staff member; the cashiers' takings per receiving account, with the
// retail states translated and a cashier without right 456 held to their own; the expenses per
// staff member, subject and month; the settlement by ware and the cash on delivery on their own
// additions; every refusal in one table, each leaving every table as it was; the rights.
#include "../../bills/tests/helper_bills.h"
#include "BusinessStatsFixture.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// Every test reads this one company over March 2024. kSaleDay is also used as an end date: a
// window closing there holds the sale but not the return or the later receipts, so one set of data
// gives two sets of figures to check by hand.
const QString kCo = QStringLiteral("00001");
const QString kFrom = QStringLiteral("2024-03-01"), kTo = QStringLiteral("2024-03-31"), kSaleDay = QStringLiteral("2024-03-05");

// googletest builds a new object for each test, so each has its own server and data, and rows
// added by one test can't shift the figures of another. Tests that need more than the shared
// fixture add it themselves, through postMoney, testkit calls or plain SQL.
class BusinessStatsTest : public ::testing::Test
{
protected:
    // The fixture must be written first: it fills fx with the ids the tests compare against, and
    // only then does the client open the account set and start asking.
    void SetUp() override
    {
        fx = testkit::buildBusinessStatsFixture(server);
        c.openSet(server.accountSet());
    }
    // Posts a money bill through the database file rather than through the client. The fixed date,
    // 2024-03-04, lies before kSaleDay, so such a bill counts in the short window as well as in
    // the whole month.
    qint64 postMoney(int type, const QString& number, const QString& client, const QList<testkit::MoneyRow>& rows)
    {
        return testkit::postFinanceMoney(server.databaseFile(), fx, type, QStringLiteral("2024-03-04"), number, client, rows);
    }
    // Calls a statistic and reads its rows over the same connection, c unless via names another
    // session. The check is an EXPECT because a function that returns a value can't use ASSERT:
    // after a failed call the method number is printed and the fetch still runs.
    QList<QVariantMap> rows(int disp, const QVariantList& args, RawClient* via = nullptr)
    {
        RawClient& cl = via ? *via : c;
        EXPECT_EQ(cl.result(disp, args), 0) << disp;
        return rowsOf(cl.fetch(QStringLiteral("QueryProvider")));
    }
    // Asks for the business figures of one kind from the root down: B gives partners, E staff
    // members, M delivery persons, N single delivery bills. Only the end date varies, so a test
    // can stop at the sale's day.
    QList<QVariantMap> fare(const QString& kind, const QString& to = kTo)
    {
        return rows(disp::QueryUnitFareStat, {kAdmin, kCo, QStringLiteral("00000"), kFrom, to, kind, -9});
    }
    // Finds the row of one id. An id without a row gives an empty map, whose numbers all read 0,
    // so it takes at least one expected figure other than 0 to prove that the row came back.
    static QVariantMap bySelf(const QList<QVariantMap>& rows, const QString& id)
    {
        for (const QVariantMap& m : rows)
            if (m.value("selfid").toString() == id)
                return m;
        return {};
    }
    // Joins the named figures into one string, so a single comparison covers a whole row and a
    // failure shows all of it, as in 200/100/20/10/180. Names are lowered because the row's keys
    // are in lower case. QString::number keeps six significant digits, enough for 7.5 or 300; a
    // figure of seven digits would turn into exponent form.
    static QString figures(const QVariantMap& m, const QStringList& names)
    {
        QStringList out;
        for (const QString& n : names)
            out << QString::number(m.value(n.toLower()).toDouble());
        return out.join(QLatin1Char('/'));
    }
    // The server must stay declared before the client: members are built in this order, and the
    // client's initializer reads the server's port.
    testkit::TestServer server;
    RawClient c{server.port()};
    testkit::BusinessStatsFixture fx;
};

// The order here is the order of the expected strings: sales, cost of sales, other income,
// expenses, money received. Changing it means rewriting each string built from it.
const QStringList kFive{"Sell", "xscb", "qtsr", "fyhj", "hkSumTo"};
// The commissions on profit, on sales and on collections, in that order; the tests append them to
// kFive when they want eight figures at once.
const QStringList kBounties{"ProfitSumBounty", "SaleSumBounty", "HkSumBounty"};

} // namespace

TEST_F(BusinessStatsTest, AClientsFiguresAreItsSalesNetOfReturnsCostOtherIncomeExpensesAndEveryMoneyReceived)
{
    // The whole partner list is fetched once and serves both checks, the client's and the
    // supplier's.
    const auto b = fare(QStringLiteral("B"));
    const QVariantMap c1 = bySelf(b, fx.c1);
    // 300 − 100 sold at cost 150 − 50; 20 other income; the 10 discount; 100 paid now + 50 + 30 in advance.
    EXPECT_EQ(figures(c1, kFive), QStringLiteral("200/100/20/10/180"));
    EXPECT_EQ(c1.value("indexid").toInt(), 1) << "the figures meet the tree by its index";
    // The supplier bought nothing from us: the purchase and the expense bill are no sales.
    EXPECT_EQ(figures(bySelf(b, fx.s1), kFive), QStringLiteral("0/0/0/30/0"));
}

TEST_F(BusinessStatsTest, AStaffMembersCommissionsAreTheirRateOfProfitSalesAndCollections)
{
    // Up to the sale's day: the sale alone, 300 at cost 150, 100 paid with it.
    const QVariantMap e1 = bySelf(fare(QStringLiteral("E"), kSaleDay), fx.staff);
    // All three rates work out at 5 percent: profit 300 − 150 = 150 gives 7.5, sales of 300 give
    // 15, and the 100 collected gives 5.
    EXPECT_EQ(figures(e1, kBounties), QStringLiteral("7.5/15/5"));
    // The 40 of expenses is the sale's discount of 10 plus the expense bill of 30. The client's
    // own row holds only the 10, since the 30 stands under the supplier.
    EXPECT_EQ(figures(e1, kFive), QStringLiteral("300/150/20/40/100"));
    // Over the month the return takes 100 of sales and 50 of cost back, the receipts add 80.
    EXPECT_EQ(figures(bySelf(fare(QStringLiteral("E")), fx.staff), kBounties), QStringLiteral("5/10/9"));

    // Without right 529 no cost leaves the server, nor the commission worked from it.
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{433, 1}}));
    // The clerk's session names operator 00001 instead of the administrator and holds right 433
    // alone, which is enough to be answered but not to see cost.
    const auto masked = rows(disp::QueryUnitFareStat, {QStringLiteral("00001"), kCo, QStringLiteral("00000"), kFrom, kSaleDay,
                                                       QStringLiteral("E"), -9},
                             clerk.get());
    // Cost and profit commission both read 0 while the rest is unchanged. The commission has to go
    // too: 7.5 at 5 percent means a profit of 150, and 300 − 150 would give the cost away.
    EXPECT_EQ(figures(bySelf(masked, fx.staff), kFive + kBounties), QStringLiteral("300/0/20/40/100/0/15/5"));
}

TEST_F(BusinessStatsTest, EachDeliveryBillComesWithItsPersonsAndItsFiguresAndTheListAddsTheBill)
{
    const auto m = fare(QStringLiteral("M"));
    // ASSERT instead of EXPECT, because m[0] is read next and an empty list must end the test
    // here.
    ASSERT_EQ(m.size(), 1) << "the return names nobody";
    EXPECT_EQ(m[0].value("memoone").toString(), QStringLiteral("张三,李四"));
    // Only what belongs to the delivery bill counts for its persons: other income is 0 and
    // expenses are the discount of 10, without the expense bill of 30 that E1's own row includes.
    EXPECT_EQ(figures(m[0], kFive + kBounties), QStringLiteral("300/150/0/10/100/7.5/15/5"));
    EXPECT_FALSE(m[0].contains("billid"));
    const auto n = fare(QStringLiteral("N"));
    ASSERT_EQ(n.size(), 1);
    EXPECT_EQ(n[0].value("billid").toLongLong(), fx.sale);
    EXPECT_EQ(n[0].value("billtype").toInt(), 115);
    EXPECT_EQ(n[0].value("number").toString(), QStringLiteral("XS-1"));
    EXPECT_EQ(n[0].value("date").toString(), kSaleDay);
}

TEST_F(BusinessStatsTest, CollectionsAndReceivablesPerPartnerAndStaffMember)
{
    // A partner or staff member missing from the answer reads as 0 here, which none of the
    // expected sums below is.
    auto sumOf = [](const QList<QVariantMap>& rows, const QString& id) { return bySelf(rows, id).value("sumto").toDouble(); };
    EXPECT_EQ(sumOf(rows(disp::QueryReceiveStat, {kAdmin, kCo, QStringLiteral("00000"), kFrom, kTo, QStringLiteral("B"), -9}), fx.c1), 180);
    EXPECT_EQ(sumOf(rows(disp::QueryReceiveStat, {kAdmin, kCo, QStringLiteral("00000"), kFrom, kTo, QStringLiteral("E"), -9}), fx.staff),
              180);
    // Lists E1's collections by client as code=amount. Comparing the whole list also fails on an
    // extra or missing client, which a look at one row would not show.
    auto detail = [&](const QString& to) {
        QStringList out;
        for (const QVariantMap& m : rows(disp::QueryStaffCollectionDetail, {kAdmin, kCo, fx.staff, kFrom, to, -9}))
            out << m.value("codename").toString() + QLatin1Char('=') + QString::number(m.value("s").toDouble());
        return out;
    };
    EXPECT_EQ(detail(kSaleDay), QStringList{"C1=100"});
    EXPECT_EQ(detail(kTo), QStringList{"C1=180"});

    // The receivable E1's bills moved: 190 by the sale, −100 by the return, −50 by the receipt.
    EXPECT_EQ(sumOf(rows(disp::QueryStaffReceivableStat, {kAdmin, kCo, QStringLiteral("00000"), kFrom, kTo, -9}), fx.staff), 40);
    // The detail must add up to the same 40 as E1's row above. The 190 is the sale of 300 less the
    // 100 paid and the discount of 10; the 30 paid in advance is no part of it.
    const auto d = rows(disp::QueryStaffReceivableDetail, {kAdmin, kCo, fx.staff, kFrom, kTo, -9});
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].value("longname").toString(), QStringLiteral("甲客户"));
    EXPECT_EQ(d[0].value("sumto").toDouble(), 40);
    EXPECT_TRUE(d[0].contains("address"));
}

TEST_F(BusinessStatsTest, ACashierTakesInPerReceivingAccountAndWithoutRight456SeesOnlyTheirOwn)
{
    // Two retail records paid in cash: the administrator's saved one of 100, E1's merged one of 40.
    const qint64 own = testkit::storeFinanceRetail(server.databaseFile(), fx, QStringLiteral("2024-03-09"), QStringLiteral("LS-1"), {{1, 100}});
    const qint64 merged = testkit::storeFinanceRetail(server.databaseFile(), fx, QStringLiteral("2024-03-09"), QStringLiteral("LS-2"), {{1, 40}});
    // Gives each record its cash payment line on account 0000100003. The detail id is 900000 plus
    // the bill id, so the two lines get different ids. The account's name, 现金, is the field that
    // the takings are read from below.
    for (const auto& [id, amount] : {std::pair{own, 100}, std::pair{merged, 40}})
        server.sql(QStringLiteral("INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES "
                                  "(900000 + %1, %1, 117, '0000100003', %2, 1010)")
                       .arg(id)
                       .arg(amount));
    // AuditingMan decides whose takings a record counts as, and Draft = 2 makes the second one
    // merged. The statistic translates that state, so callers see and ask for −100, not 2.
    server.sql(QStringLiteral("UPDATE AAAAABK SET AuditingMan = '00000' WHERE BillID = %1; UPDATE AAAAABK SET AuditingMan = '00001', "
                              "Draft = 2 WHERE BillID = %2")
                   .arg(own)
                   .arg(merged));
    // Turns each cashier's row into id:cash/count, so 00000:100/1 means one record bringing 100 in
    // cash. The operator and the session are separate parameters, and a clerk's call has to set
    // both.
    auto stat = [&](const QString& mode, int settled, const QString& cashier, RawClient* via = nullptr,
                    const QString& op = kAdmin) {
        QStringList out;
        for (const QVariantMap& m : rows(disp::QueryCashierReceiptStat, {op, kCo, mode, settled, cashier, kFrom, kTo, -9}, via))
            out << QStringLiteral("%1:%2/%3").arg(m.value("selfid").toString()).arg(m.value("现金").toDouble()).arg(m.value("次数").toInt());
        return out;
    };
    // The sale's 100 paid now, made by E1; the return took no money.
    EXPECT_EQ(stat(QStringLiteral("S"), 0, QString()), QStringList{"00001:100/1"});
    // The state filter in three steps: 0 takes both records, 3 only the saved one, −100 only the
    // merged one.
    EXPECT_EQ(stat(QStringLiteral("R"), 0, QString()), QStringList({"00000:100/1", "00001:40/1"}));
    EXPECT_EQ(stat(QStringLiteral("R"), 3, QString()), QStringList{"00000:100/1"});
    EXPECT_EQ(stat(QStringLiteral("R"), -100, QString()), QStringList{"00001:40/1"});
    // Mode X is accepted and gives no rows here; rows() also checks for result 0. An unknown mode
    // such as Z is refused with −1 instead, as the table of bad input shows.
    EXPECT_EQ(stat(QStringLiteral("X"), 0, QString()), QStringList());
    // The fields: the cashier, each receiving account by name, then the count.
    ASSERT_EQ(c.result(disp::QueryCashierReceiptStat, {kAdmin, kCo, QStringLiteral("R"), 0, QString(), kFrom, kTo, -9}), 0);
    const auto packet = c.fetch(QStringLiteral("QueryProvider"));
    QStringList fields;
    for (const auto& f : packet.fields)
        fields << f.name;
    // 银行存款 has its field although both retail records were paid in cash: the value fields follow
    // the receiving accounts, not the takings found.
    EXPECT_EQ(fields, QStringList({"CodeName", "LongName", "SelfID", "现金", "银行存款", "次数"}));

    // The rows are checked by position, LS-1 before LS-2, so this also fixes the order of the
    // detail.
    const auto detail = rows(disp::QueryCashierReceiptDetail, {kAdmin, kCo, QStringLiteral("R"), QString(), kFrom, kTo, -9});
    ASSERT_EQ(detail.size(), 2);
    EXPECT_EQ(detail[1].value("draft").toInt(), -100) << "a merged record reads -100";
    EXPECT_EQ(detail[0].value("draft").toInt(), 3);
    EXPECT_EQ(detail[0].value("cashsumto").toDouble(), 100);
    EXPECT_EQ(detail[0].value("number").toString(), QStringLiteral("LS-1"));

    // E1 without right 456 asks for the administrator's takings and gets their own.
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{433, 1}}));
    // Asking for another cashier is no error without right 456: the filter is replaced by the
    // operator's own id. An empty filter, which gives the administrator everyone, is narrowed in
    // the same way.
    EXPECT_EQ(stat(QStringLiteral("R"), 0, kAdmin, clerk.get(), QStringLiteral("00001")), QStringList{"00001:40/1"});
    EXPECT_EQ(stat(QStringLiteral("R"), 0, QString(), clerk.get(), QStringLiteral("00001")), QStringList{"00001:40/1"});
    const auto own1 = rows(disp::QueryCashierReceiptDetail, {QStringLiteral("00001"), kCo, QStringLiteral("R"), kAdmin, kFrom, kTo, -9},
                           clerk.get());
    ASSERT_EQ(own1.size(), 1);
    EXPECT_EQ(own1[0].value("number").toString(), QStringLiteral("LS-2"));
    auto cashier = testkit::loginWithRights(server, c, testkit::rightsHolding({{433, 1}, {456, 1}}));
    // The same request with right 456 added is answered as asked, which shows that this right
    // alone made the difference.
    EXPECT_EQ(stat(QStringLiteral("R"), 0, kAdmin, cashier.get(), QStringLiteral("00001")), QStringList{"00000:100/1"});
}

TEST_F(BusinessStatsTest, EightyFiveReceivingAccountsGiveEightyFiveValueFieldsBeforeTheCount)
{
    QStringList values;
    // Builds 84 accounts under the bank account, each id being the parent's plus five digits: i =
    // 1 gives 000010000400001, named 银行1. The %2 marker stands twice and one arg call fills both
    // places.
    for (int i = 1; i <= 84; ++i)
        values << QStringLiteral("('0000100004%1', '0000100004', 0, 3, 'B%2', '银行%2')").arg(i, 5, 10, QLatin1Char('0')).arg(i);
    // NodeSum has to match the 84 rows added, as it turns the bank account from a leaf into a
    // class.
    server.sql(QStringLiteral("UPDATE AAAAAAC SET NodeSum = 84 WHERE SelfID = '0000100004'; INSERT INTO AAAAAAC (SelfID, ParentID, "
                              "NodeSum, NodeIndex, CodeName, LongName) VALUES ")
               + values.join(QStringLiteral(", ")));
    ASSERT_EQ(c.result(disp::QueryCashierReceiptStat, {kAdmin, kCo, QStringLiteral("S"), 0, QString(), kFrom, kTo, -9}), 0);
    const auto packet = c.fetch(QStringLiteral("QueryProvider"));
    // Three fields name the cashier, then come cash and the 84 banks, then the count: 89 in all.
    // The bank class has no field of its own any more, so 银行1 follows straight after 现金.
    ASSERT_EQ(packet.fields.size(), size_t(3 + 85 + 1));
    EXPECT_EQ(packet.fields[3].name, QStringLiteral("现金"));
    EXPECT_EQ(packet.fields[4].name, QStringLiteral("银行1"));
    EXPECT_EQ(packet.fields.back().name, QStringLiteral("次数"));
}

TEST_F(BusinessStatsTest, ExpensesPerStaffMemberPerSubjectAndPerMonth)
{
    // Expenses per staff member as code=sum. TREE shows the nodes directly under the root and FLAT
    // the members themselves; an empty subject takes in all expenses, the cost of sales included.
    auto emp = [&](const QString& to, const QString& view = QStringLiteral("TREE"), const QString& subject = {}) {
        QStringList out;
        for (const QVariantMap& m : rows(disp::QueryStaffExpense, {kAdmin, kCo, QStringLiteral("EMP"), QStringLiteral("00000"), kFrom, to,
                                                                   subject, view, -9}))
            out << m.value("codename").toString() + QLatin1Char('=') + QString::number(m.value("fysumto").toDouble());
        return out;
    };
    // Cost 150, the discount 10 and the expense 30; over the month the return takes 50 of cost back.
    EXPECT_EQ(emp(kSaleDay), QStringList{"E1=190"});
    EXPECT_EQ(emp(kTo), QStringList{"E1=140"});
    // Restricting the subject to 0000400003 drops the cost of 150 and leaves the discount of 10
    // and the expense of 30.
    EXPECT_EQ(emp(kSaleDay, QStringLiteral("FLAT"), QStringLiteral("0000400003")), QStringList{"E1=40"});

    // A staff class: its row sums its members, and walking into it lists them.
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, IndexID) VALUES "
                              "('00003', '00000', 1, 1, 'G1', '销售组', 3), ('0000300001', '00003', 0, 2, 'E3', '王五', 4)"));
    postMoney(174, QStringLiteral("FY-2"), fx.s1, {{QStringLiteral("000040000300005"), 12, 1001}, {QStringLiteral("0000100003"), 12, 1010}});
    // The bill is moved to the new member E3 both in its header and in its ledger lines, so the
    // two name the same person. E1 staying at 190 below shows that the 12 is not counted there.
    server.sql(QStringLiteral("UPDATE AAAAABG SET PersonID = '0000300001' WHERE Number = 'FY-2'; UPDATE AAAAAAN SET PersonID = "
                              "'0000300001' WHERE BillID = (SELECT BillID FROM AAAAABG WHERE Number = 'FY-2')"));
    EXPECT_EQ(emp(kSaleDay), QStringList({"E1=190", "G1=12"}));
    EXPECT_EQ(emp(kSaleDay, QStringLiteral("FLAT")), QStringList({"E1=190", "E3=12"}));

    // Expenses per subject under a node, for a list of staff given by IndexID and not by SelfID: 1
    // is E1, 3 the class G1, 4 its member E3. Both dates are left empty, which this mode accepts
    // and EMP refuses, so the return is included and 401 reads 100.
    auto fee = [&](const QString& staff, const QString& node = QStringLiteral("00004")) {
        QStringList out;
        for (const QVariantMap& m : rows(disp::QueryStaffExpense, {kAdmin, kCo, QStringLiteral("FEE"), node, staff, QString(), QString(),
                                                                   QStringLiteral("TREE"), -9}))
            out << m.value("codename").toString() + QLatin1Char('=') + QString::number(m.value("fysumto").toDouble());
        return out;
    };
    EXPECT_EQ(fee(QStringLiteral("1")), QStringList({"401=100", "403=40"}));
    EXPECT_EQ(fee(QStringLiteral("3")), QStringList({"401=0", "403=12"})) << "a class covers its members";
    // Two staff members are added together: 40305 is E1's 30 plus E3's 12, and 40306 is E1's
    // discount. Subjects without any expense are listed with 0 instead of being left out.
    EXPECT_EQ(fee(QStringLiteral("1,4"), QStringLiteral("0000400003")), QStringList({"40305=42", "40306=10", "40307=0", "40308=0", "40309=0"}));

    // The year: every line falls in March, the other months stay 0.
    ASSERT_EQ(c.result(disp::QueryYearExpense, {kAdmin, kCo, QStringLiteral("YEAR"), QStringLiteral("00000"), QString(), QString(), 2024, -9}),
              0);
    const auto year = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    QStringList march;
    // The month fields are numbered with two digits, sumto01 to sumto12. January, February, April
    // and December are sampled, the neighbours of March and both ends of the year.
    for (const QVariantMap& m : year) {
        march << m.value("codename").toString() + QLatin1Char('=') + QString::number(m.value("sumto03").toDouble());
        for (int mth : {1, 2, 4, 12})
            EXPECT_EQ(m.value(QStringLiteral("sumto%1").arg(mth, 2, 10, QLatin1Char('0'))).toDouble(), 0);
    }
    // Classes and their subjects stand in one list, so 403 = 52 is already the sum of the 42 and
    // 10 below it; adding up all rows would count these twice.
    EXPECT_EQ(march, QStringList({"401=100", "403=52", "40305=42", "40306=10", "40307=0", "40308=0", "40309=0"}));
    EXPECT_EQ(year[2].value("nodeindex").toInt(), 3);
}

TEST_F(BusinessStatsTest, SettlementByWareAndCashOnDeliveryOnTheirOwnAdditions)
{
    // A second sale of 3 x 100 (cost 50 each), of which a receipt of 200 settles 2 units by ware.
    const qint64 second = testkit::postFinanceBill(server.databaseFile(), fx, 115, QStringLiteral("2024-03-10"), QStringLiteral("XS-2"),
                                                    fx.c1, {{3, 300}}, 0, 0);
    const qint64 receipt = testkit::postFinanceBill(server.databaseFile(), fx, 171, QStringLiteral("2024-03-11"), QStringLiteral("SK-3"),
                                                     fx.c1, {}, 200, 0);
    // A settlement by ware names the bill's detail line as well as the bill, and the line's id has
    // to be read back because posting returns only the bill's.
    const qint64 line = server.scalar(QStringLiteral("SELECT BillDetailID FROM AAAAABB WHERE BillID = %1").arg(second)).toLongLong();
    ASSERT_EQ(c.result(disp::SaveWareSettlement, {kAdmin, kCo, fx.c1, second, line, 115, fx.ware, receipt, 2.0, 200.0, 1, -9}), 0);
    // The mode picks the lines: 0 those with a settlement, 1 those still open, 2 both.
    auto wares = [&](const QString& kind, int mode) {
        return rows(disp::QueryMoneyLinkWares, {kAdmin, kCo, kind, 0, QString(), 0, 0, kFrom, kTo, mode, -9});
    };
    const auto settled = wares(QStringLiteral("Sell"), 0);
    ASSERT_EQ(settled.size(), 1);
    // Three groups, each a quantity and a sum: 3/300 billed, 2/200 settled, 1/100 open. Then cost
    // and gain of each part at 50 a unit: the settled 200 cost 100 and gained 100, the open 100
    // cost 50 and gained 50.
    EXPECT_EQ(figures(settled[0], {"VchQuantity", "VchSumTo", "JieQuantity", "JieSumTo", "NotQuantity", "NotSumTo", "CostSumTo1",
                                   "GainSumTo1", "CostSumTo2", "GainSumTo2"}),
              QStringLiteral("3/300/2/200/1/100/100/100/50/50"));
    EXPECT_EQ(settled[0].value("jsnumber").toString(), QStringLiteral("SK-3"));
    EXPECT_EQ(settled[0].value("jsdate").toString(), QStringLiteral("2024-03-11"));
    EXPECT_EQ(settled[0].value("warename").toString(), QStringLiteral("钢笔"));
    QStringList open;
    for (const QVariantMap& m : wares(QStringLiteral("Sell"), 1))
        open << m.value("number").toString() + QLatin1Char('=') + QString::number(m.value("notsumto").toDouble());
    // XS-1 is open with its full 300 although 100 was paid with it, because only a settlement by
    // ware reduces a line. The return stands with a minus, and XS-2 keeps the 100 of its third
    // unit. The order of the bills is checked too.
    EXPECT_EQ(open, QStringList({"XS-1=300", "XT-1=-100", "XS-2=100"}));
    EXPECT_EQ(wares(QStringLiteral("Buy"), 2).size(), 1);
    // The percent sign takes both kinds: XS-1, XT-1 and XS-2 on the sales side and the one
    // purchase. XS-2 is partly settled and still comes only once.
    EXPECT_EQ(wares(QStringLiteral("%"), 2).size(), 4);

    // Cash on delivery of the first sale: 190 to collect; the receipt of 50 and a 180 of 100 leave 40.
    const qint64 cod = testkit::postFinanceBill(server.databaseFile(), fx, 180, QStringLiteral("2024-03-12"), QStringLiteral("DS-1"), fx.c1, {},
                                                100, 0);
    // Both payments are tied to the sale itself, as the collected sum is made up of the
    // settlements linked to it: 50 + 100 = 150, and 190 − 150 = 40.
    ASSERT_EQ(c.result(disp::SaveBillSettlement, {kAdmin, kCo, fx.c1, fx.sale, fx.receipt, 50.0, 1, -9}), 0);
    ASSERT_EQ(c.result(disp::SaveBillSettlement, {kAdmin, kCo, fx.c1, fx.sale, cod, 100.0, 1, -9}), 0);
    const auto d = rows(disp::QueryCashOnDelivery, {kAdmin, kCo, kFrom, kTo, QString(), QString(), -9});
    ASSERT_EQ(d.size(), 1) << "only the sale names a carrier";
    EXPECT_EQ(figures(d[0], {"ReplaceSumTo", "Carriage", "SumTo", "Gathering", "NotGathering"}), QStringLiteral("190/0/190/150/40"));
    EXPECT_EQ(d[0].value("freightname").toString(), QStringLiteral("顺路快运"));
    EXPECT_EQ(d[0].value("clientcode").toString(), QStringLiteral("C1"));
    EXPECT_EQ(d[0].value("billnumber").toString(), QStringLiteral("XS-1"));
    EXPECT_EQ(rows(disp::QueryCashOnDelivery, {kAdmin, kCo, kFrom, kTo, fx.s1, QString(), -9}).size(), 0);
    // The last two filters are the client and the carrier, and together they still find the sale;
    // the supplier as client finds nothing, yet the call succeeds.
    EXPECT_EQ(rows(disp::QueryCashOnDelivery, {kAdmin, kCo, kFrom, kTo, fx.c1, QStringLiteral("00001"), -9}).size(), 1);
}

TEST_F(BusinessStatsTest, BadInputIsRefusedWithNothingChanged)
{
    const QString root = QStringLiteral("00000");
    // Each row spoils one argument of a call that is otherwise well formed, so the refusal can be
    // put down to that argument. Some values only look right: 2024-02-30 has the form of a date
    // but is no day, and 2024-3-1 lacks its zeros. Staff id 00002 is well formed, but without any
    // receivable moved the detail is refused as well.
    const struct
    {
        const char* what;
        int disp;
        QVariantList args;
    } cases[] = {
        {"another kind", disp::QueryUnitFareStat, {kAdmin, kCo, root, kFrom, kTo, QStringLiteral("Q"), -9}},
        {"a day that is none", disp::QueryUnitFareStat, {kAdmin, kCo, root, QStringLiteral("2024-02-30"), kTo, QStringLiteral("B"), -9}},
        {"a company that is no id", disp::QueryUnitFareStat, {kAdmin, QStringLiteral("0' OR '1"), root, kFrom, kTo, QStringLiteral("B"), -9}},
        {"collections of delivery persons", disp::QueryReceiveStat, {kAdmin, kCo, root, kFrom, kTo, QStringLiteral("M"), -9}},
        {"a staff id that is none", disp::QueryStaffCollectionDetail, {kAdmin, kCo, QStringLiteral("1'--"), kFrom, kTo, -9}},
        {"no receivable moved", disp::QueryStaffReceivableDetail, {kAdmin, kCo, QStringLiteral("00002"), kFrom, kTo, -9}},
        {"a receivable range that is none", disp::QueryStaffReceivableStat, {kAdmin, kCo, root, kFrom, QStringLiteral("31.03.2024"), -9}},
        {"another cashier mode", disp::QueryCashierReceiptStat, {kAdmin, kCo, QStringLiteral("Z"), 0, QString(), kFrom, kTo, -9}},
        {"another retail state", disp::QueryCashierReceiptStat, {kAdmin, kCo, QStringLiteral("R"), 2, QString(), kFrom, kTo, -9}},
        {"a cashier that is no id", disp::QueryCashierReceiptDetail, {kAdmin, kCo, QStringLiteral("R"), QStringLiteral("%"), kFrom, kTo, -9}},
        {"another expense mode", disp::QueryStaffExpense, {kAdmin, kCo, QStringLiteral("DEPT"), root, kFrom, kTo, QString(), QStringLiteral("TREE"), -9}},
        {"another view", disp::QueryStaffExpense, {kAdmin, kCo, QStringLiteral("EMP"), root, kFrom, kTo, QString(), QStringLiteral("GRID"), -9}},
        {"a subject outside the expenses", disp::QueryStaffExpense,
         {kAdmin, kCo, QStringLiteral("EMP"), root, kFrom, kTo, QStringLiteral("0000300001"), QStringLiteral("TREE"), -9}},
        {"a staff list that is not digits and commas", disp::QueryStaffExpense,
         {kAdmin, kCo, QStringLiteral("FEE"), QStringLiteral("00004"), QStringLiteral("1;DROP"), QString(), QString(), QStringLiteral("TREE"), -9}},
        {"a subject node outside the expenses", disp::QueryStaffExpense,
         {kAdmin, kCo, QStringLiteral("FEE"), QStringLiteral("00003"), QString(), QString(), QString(), QStringLiteral("TREE"), -9}},
        {"staff expenses over no dates", disp::QueryStaffExpense, {kAdmin, kCo, QStringLiteral("EMP"), root, QString(), QString(), QString(), QStringLiteral("FLAT"), -9}},
        {"the year in another mode", disp::QueryYearExpense, {kAdmin, kCo, QStringLiteral("EMP"), root, QString(), QString(), 2024, -9}},
        {"a year that is none", disp::QueryYearExpense, {kAdmin, kCo, QStringLiteral("YEAR"), root, QString(), QString(), 0, -9}},
        {"another bill kind", disp::QueryMoneyLinkWares, {kAdmin, kCo, QStringLiteral("Both"), 0, QString(), 0, 0, kFrom, kTo, 2, -9}},
        {"another display mode", disp::QueryMoneyLinkWares, {kAdmin, kCo, QStringLiteral("Sell"), 0, QString(), 0, 0, kFrom, kTo, 3, -9}},
        {"a carrier that is no id", disp::QueryCashOnDelivery, {kAdmin, kCo, kFrom, kTo, QString(), QStringLiteral("a'b"), -9}},
        {"delivery over no day", disp::QueryCashOnDelivery, {kAdmin, kCo, QStringLiteral("2024-3-1"), kTo, QString(), QString(), -9}},
    };
    // The hash is taken once before the loop and compared once after it. A difference therefore
    // says that some case wrote to a table, but not which one.
    const QByteArray before = tableHash(server);
    // A refusal must return −1 and also leave no rows to fetch. Both are EXPECTs, so the remaining
    // cases still run after a failure, and k.what names the one that failed.
    for (const auto& k : cases) {
        EXPECT_EQ(c.result(k.disp, k.args), -1) << k.what;
        EXPECT_TRUE(rowsOf(c.fetch(QStringLiteral("QueryProvider"))).isEmpty()) << k.what;
    }
    EXPECT_EQ(tableHash(server), before);
}

TEST_F(BusinessStatsTest, EachStatisticNeedsItsMenusRight)
{
    const QString root = QStringLiteral("00000"), op = QStringLiteral("00001");
    // Pairs each method with the module whose right opens it. The arguments must be good ones,
    // since the second loop expects 0; the receivable detail, for example, needs a staff member
    // whose receivable moved.
    const struct
    {
        int disp;
        int module;
        QVariantList args;
    } cases[] = {
        {disp::QueryUnitFareStat, 433, {op, kCo, root, kFrom, kTo, QStringLiteral("B"), -9}},
        {disp::QueryReceiveStat, 433, {op, kCo, root, kFrom, kTo, QStringLiteral("B"), -9}},
        {disp::QueryStaffCollectionDetail, 433, {op, kCo, fx.staff, kFrom, kTo, -9}},
        {disp::QueryStaffReceivableStat, 433, {op, kCo, root, kFrom, kTo, -9}},
        {disp::QueryStaffReceivableDetail, 433, {op, kCo, fx.staff, kFrom, kTo, -9}},
        {disp::QueryCashierReceiptStat, 433, {op, kCo, QStringLiteral("S"), 0, QString(), kFrom, kTo, -9}},
        {disp::QueryCashierReceiptDetail, 433, {op, kCo, QStringLiteral("S"), QString(), kFrom, kTo, -9}},
        {disp::QueryStaffExpense, 428, {op, kCo, QStringLiteral("EMP"), root, kFrom, kTo, QString(), QStringLiteral("TREE"), -9}},
        {disp::QueryYearExpense, 441, {op, kCo, QStringLiteral("YEAR"), root, QString(), QString(), 2024, -9}},
        {disp::QueryMoneyLinkWares, 539, {op, kCo, QStringLiteral("%"), 0, QString(), 0, 0, kFrom, kTo, 2, -9}},
        {disp::QueryCashOnDelivery, 563, {op, kCo, kFrom, kTo, QString(), QString(), -9}},
    };
    // This login holds a right too, just not one that any case asks for, so it is the particular
    // right that is tested and not merely having some.
    auto none = testkit::loginWithRights(server, c, testkit::rightsHolding({{400, 1}}));
    for (const auto& k : cases)
        EXPECT_EQ(none->result(k.disp, k.args), disp::kNoRight) << k.disp;
    for (const auto& k : cases) {
        // A new login for each case holds that one right alone. This shows that it is sufficient
        // by itself; the cashier statistics, for instance, open without 456.
        auto holder = testkit::loginWithRights(server, c, testkit::rightsHolding({{k.module, 1}}));
        EXPECT_EQ(holder->result(k.disp, k.args), 0) << k.disp;
    }
}
