// The partner balances of a period through a real server, on the hand-worked finance fixture
// (testkit/FinanceFixture.h) with a class of two customers added, one of them with a sale before
// the period, a sale and a receipt inside it and a credit limit: each partner's openings, the net
// before the period, the period's increase and decrease, the balances at its end, the advances and
// the excess over the limit, for periods before, across and after the fixture's bills; the class
// the sums of its partners; another company's figures; the refusals and the right.
#include "../../bills/tests/helper_bills.h"
#include "FinanceFixture.h"
#include "SalesFixture.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

const QString kCo = QStringLiteral("00001");
const QString kClass = QStringLiteral("00003"), kC3 = QStringLiteral("0000300001"), kC4 = QStringLiteral("0000300002");

double num(const QVariantMap& m, const char* field) { return m.value(field).toDouble(); }

class PartnerPeriodTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildFinanceFixture(server);
        server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES "
                                  "('00003', '00000', 2, 'K3', '客户类'), ('0000300001', '00003', 0, 'C3', '丙客户'), "
                                  "('0000300002', '00003', 0, 'C4', '丁客户')"));
        // C3: 350 sold before the period, 200 sold and 50 received inside it: 500 at its end.
        testkit::postFinanceBill(server.databaseFile(), fx, 115, QStringLiteral("2024-02-10"), QStringLiteral("XS-31"), kC3, {{1, 350}}, 0, 0);
        testkit::postFinanceBill(server.databaseFile(), fx, 115, QStringLiteral("2024-03-12"), QStringLiteral("XS-32"), kC3, {{1, 200}}, 0, 0);
        testkit::postFinanceBill(server.databaseFile(), fx, 171, QStringLiteral("2024-03-14"), QStringLiteral("SK-31"), kC3, {}, 50, 0);
        c.openSet(server.accountSet());
        ASSERT_EQ(c.result(disp::SavePartnerLimits, {kAdmin, kCo, kC3, 520.0, 0.0, -9}), 0);
    }
    QList<QVariantMap> balances(const QString& from, const QString& to, const QString& company = kCo)
    {
        EXPECT_EQ(c.result(disp::QueryPartnerBalances, {kAdmin, company, from, to, -9}), 0);
        return rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    static QVariantMap of(const QList<QVariantMap>& rows, const QString& id)
    {
        for (const QVariantMap& m : rows)
            if (m.value("selfid").toString() == id)
                return m;
        ADD_FAILURE() << "no row of " << id.toStdString();
        return {};
    }
    testkit::TestServer server;
    RawClient c{server.port()};
    testkit::FinanceFixture fx;
};

} // namespace

TEST_F(PartnerPeriodTest, EachPartnersPeriodAndTheClassesSums)
{
    struct Case
    {
        const char* what;
        QString from, to, id;
        double receive, payable, increase, decrease, preReceive, over;
    };
    const Case cases[] = {
        // C1: 190 owed after the sale (300 less 100 paid and 10 off), the return of 100 and the receipt
        // of 50 inside the period, the advance of 30 on the day after it. Over the month the sale's
        // 300 raised the receivable, its 100 paid now and 10 off lowered it, as the return and the
        // receipt did: 300 up, 260 down.
        {"C1, the return and the receipt", "2024-03-06", "2024-03-07", QStringLiteral("00001"), 40, 0, 0, 150, 0, 0},
        {"C1, the whole month", "2024-03-01", "2024-03-31", QStringLiteral("00001"), 40, 0, 300, 260, 30, 0},
        {"C1, before any bill", "2024-01-01", "2024-01-31", QStringLiteral("00001"), 0, 0, 0, 0, 0, 0},
        // S1: the purchase's 500 lowers the net receivable, its 100 paid now raises it again.
        {"S1, the purchase", "2024-03-01", "2024-03-31", QStringLiteral("00002"), 0, 400, 100, 500, 0, 0},
        // C3 ends at 500 against a limit of 520: 20 below it.
        {"C3, the sale and the receipt", "2024-03-01", "2024-03-31", kC3, 500, 0, 200, 50, 0, -20},
        {"C3, the first sale alone", "2024-02-01", "2024-02-29", kC3, 350, 0, 350, 0, 0, -170},
        {"C4, nothing", "2024-03-01", "2024-03-31", kC4, 0, 0, 0, 0, 0, 0},
        {"the class, C3's", "2024-03-01", "2024-03-31", kClass, 500, 0, 200, 50, 0, -20},
    };
    for (const Case& k : cases) {
        const QVariantMap m = of(balances(k.from, k.to), k.id);
        EXPECT_DOUBLE_EQ(num(m, "receivesumto"), k.receive) << k.what;
        EXPECT_DOUBLE_EQ(num(m, "payablesumto"), k.payable) << k.what;
        EXPECT_DOUBLE_EQ(num(m, "billreceivesumto"), k.increase) << k.what;
        EXPECT_DOUBLE_EQ(num(m, "billpayablesumto"), k.decrease) << k.what;
        EXPECT_DOUBLE_EQ(num(m, "prereceivesumto"), k.preReceive) << k.what;
        EXPECT_DOUBLE_EQ(num(m, "overreceivesumto"), k.over) << k.what;
    }
    const QList<QVariantMap> rows = balances(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    EXPECT_DOUBLE_EQ(num(of(rows, kC3), "receivelimit"), 520);
    EXPECT_EQ(of(rows, kClass).value("nodesum").toInt(), 2);
    EXPECT_EQ(of(rows, kC3).value("parentid").toString(), kClass);
    EXPECT_EQ(of(rows, kC3).value("longname").toString(), QStringLiteral("丙客户"));
}

TEST_F(PartnerPeriodTest, AnotherCompanySeesNoneOfTheFirstsFiguresAndBadCallsAreRefused)
{
    const QVariantMap other = of(balances(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), QStringLiteral("00002")), kC3);
    for (const char* f : {"receivesumto", "billreceivesumto", "billpayablesumto", "receivelimit", "overreceivesumto"})
        EXPECT_DOUBLE_EQ(num(other, f), 0) << f;
    // Every company: C3's figures, its limit as the record keeps it.
    EXPECT_DOUBLE_EQ(num(of(balances(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), QString()), kC3), "receivesumto"), 500);
    const struct
    {
        const char* what;
        QVariantList args;
    } refused[] = {
        {"a start that is no day", {kAdmin, kCo, QStringLiteral("2024-13-01"), QStringLiteral("2024-03-31"), -9}},
        {"an end that is no day", {kAdmin, kCo, QStringLiteral("2024-03-01"), QStringLiteral("x"), -9}},
        {"an end before the start", {kAdmin, kCo, QStringLiteral("2024-03-31"), QStringLiteral("2024-03-01"), -9}},
        {"a company that is no id", {kAdmin, QStringLiteral("0' OR '1"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), -9}},
    };
    for (const auto& r : refused)
        EXPECT_EQ(c.result(disp::QueryPartnerBalances, r.args), -1) << r.what;
}

TEST_F(PartnerPeriodTest, TheListNeedsTheViewRightOfItsMenu)
{
    const QVariantList args{QStringLiteral("00001"), kCo, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), -9};
    auto without = testkit::loginWithRights(server, c, testkit::rightsHolding({{437, 1}}));
    EXPECT_EQ(without->result(disp::QueryPartnerBalances, args), disp::kNoRight);
    auto with = testkit::loginWithRights(server, c, testkit::rightsHolding({{438, 1}}));
    EXPECT_EQ(with->result(disp::QueryPartnerBalances, args), 0);
}
