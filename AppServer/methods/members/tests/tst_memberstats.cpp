// The member-card statistics through a real server, against figures worked out by hand: the
// stored-value log lists each top-up, spending, withdrawal, reversal, undo and refund once with its
// running balance, ending on the card's balance; the points log sums to the card's points; the
// overview's opening + movements = closing = the books; consumption counts an unreversed sale and
// leaves a reversed pair out; cards issued, free items used, birthdays in the coming days; bad
// input and missing rights are refused.
#include "args/MethodArgs.h"
#include "../../bills/tests/helper_bills.h"
#include <QDate>
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

const QString kCo = QStringLiteral("00001");

// Type 1 (gold) stores value and earns 1 point for each full 10 spent, so a sale of 90 earns 9 and
// one of 30 earns 3. It also grants three free uses of W1. Type 2 (plain) has all of these at
// zero, so a card of that type should show up only where stored value does not matter.
const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'member'), ('S1', '00000', 'supplier');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('W0', '00000', 'T0', 'tea'), ('W1', '00000', 'X1', 'wash');
INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, IsSaveCard, SetPerMoney, SetIntegral)
  VALUES (1, 'gold', 100, 1, 10, 1), (2, 'plain', 100, 0, 0, 0);
INSERT INTO AAAACFF (CardTypeID, WareID, FreeCount) VALUES (1, 'W1', 3);
)";

// googletest builds a new object for each test, so every test has its own server, client and bill
// counter, and no card or balance carries over.
class MemberStatsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture rows go in before the client opens the account set, so the session starts on
        // a set that already holds the types and goods.
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
        today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Hands back the argument list of the answer. Results come back in the slot they were passed
    // in, so callers read them by position.
    QVariantList call(int disp, QVariantList a) { return c.call(disp, std::move(a)).answer.args; }
    // Returns the Result slot, which the tests take as the new card's id when it is above zero.
    // Slots not set here stay empty strings, and the starting -9 means that an unwritten result
    // fails the caller's check.
    qint64 issue(const QString& number, int type)
    {
        namespace A = args::SaveMemberCard;
        QVariantList a(A::Count, QString());
        a[A::OperatorID] = kAdmin;
        a[A::CompanyID] = kCo;
        a[A::Mode] = QStringLiteral("A");
        a[A::CardID] = 0;
        a[A::CardNo] = number;
        a[A::MemberTypeID] = type;
        a[A::ClientID] = QStringLiteral("C1");
        a[A::Password] = QStringLiteral("123456");
        a[A::Discount] = 0;
        a[A::LimitOverdrawMoney] = 0;
        a[A::CardState] = 0;
        a[A::CarID] = 0;
        a[A::Result] = -9;
        return call(disp::SaveMemberCard, a).value(A::Result).toLongLong();
    }
    // The caller gives the sign: kind 1 tops up and 4 refunds with a plus, 2 withdraws and 3
    // spends with a minus, 8 credits a return with a plus. The result is the tenth argument, hence
    // value(9). A failed ASSERT leaves only this helper, not the test that called it.
    void value(qint64 card, double amount, int kind, qint64 bill = 0)
    {
        ASSERT_EQ(call(disp::ChangeStoredValue, {kAdmin, kCo, card, amount, kind, bill, QString(), 0.0, 0, -9}).value(9).toInt(), 0) << amount;
    }
    // A bill of one goods row stored and posted today; its id.
    qint64 posted(int type, const char* ware, double q, double amount, qint64 card, bool free = false)
    {
        // Ids run 100, 200, 300 and so on, which leaves room for the detail row at id + 1. Tests
        // work out the coming id as (nextId + 1) * 100, so this formula and theirs must change
        // together.
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, VipCardID) "
                                  "VALUES (%1, %2, 1, '%3', 'NO%1', 'C1', 'K1', '00001', %4)")
                       .arg(id)
                       .arg(type)
                       .arg(today)
                       .arg(card));
        // Here %1 is the detail id, so "%1 - 1" gives the bill id again: detail 301 belongs to
        // bill 300. The amount fills both sum columns through the repeated %4.
        server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation, "
                                  "IsCardFreeWare) VALUES (%1, %1 - 1, '%2', %3, %4, %4, 1001, %5)")
                       .arg(id + 1)
                       .arg(QLatin1String(ware))
                       .arg(q)
                       .arg(amount)
                       .arg(free ? 1 : 0));
        const auto r = call(disp::PostSavedBill, {kAdmin, kCo, QStringLiteral("MV"), id, type, 0, 0, -9, QString(), QString(),
                                                  QString(), QString()});
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(r.value(args::PostSavedBill::Result).toInt(), 0);
        return id;
    }
    // Gives only the result code; the rows wait on that client for a separate fetch. The client is
    // a parameter so that the rights test can ask as another user.
    int stat(RawClient& cl, const QString& op, const char* kind, const QString& card, const QString& from, const QString& to,
             int days = 7)
    {
        return cl.result(disp::QueryMemberStatistics, {op, kCo, QLatin1String(kind), card, from, to, days, -9});
    }
    // Both ends of the period are today, so a query for other dates has to go through stat() and
    // fetch by itself. An empty card number asks for all cards.
    QList<QVariantMap> rows(const char* kind, const QString& card = QString(), int days = 7)
    {
        EXPECT_EQ(stat(c, kAdmin, kind, card, today, today, days), 0) << kind;
        return testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }

    // Must stay declared above the client: members are built in order of declaration, and the
    // client needs the port of a running server.
    testkit::TestServer server;
    RawClient c{server.port()};
    QString today;
    int nextId = 0;
};

} // namespace

TEST_F(MemberStatsTest, LogsOverviewAndConsumptionTieToTheBooks)
{
    const qint64 a = issue(QStringLiteral("A1"), 1), b = issue(QStringLiteral("B1"), 1);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(issue(QStringLiteral("P1"), 2), 0);
    // Neither bill carries a card, so they add nothing to the member figures, but they do move
    // nextId to 2. The first sale below is therefore bill 300.
    posted(112, "W0", 10, 50, 0);
    posted(112, "W1", 10, 50, 0);
    value(a, 100, 1);
    // A sale of 90 paid 40 from the card, then reversed; a second of 30 paid 20 stays.
    const qint64 first = (nextId + 1) * 100;
    value(a, -40, 3, first);
    posted(115, "W0", 2, 90, a);
    // The reversal itself puts the 40 back on the card, from 60 to 100, and takes back the 9
    // points; the test makes no value() call for it.
    ASSERT_EQ(call(disp::RedReverseBill, {kAdmin, kCo, first, QString(), QString(), QString(), QString(), -9}).value(7).toInt(), 0);
    value(a, -10, 2);
    const qint64 second = (nextId + 1) * 100;
    value(a, -20, 3, second);
    posted(115, "W0", 1, 30, a);
    ASSERT_EQ(call(disp::ChangePoints, {kAdmin, kCo, a, 5.0, 1, QStringLiteral("gift"), 0.0, -9}).value(7).toInt(), 0);
    // A free use of W1 at amount 0: it adds a bill to the consumption and a row to the free-item
    // lists, but no money and no points.
    posted(115, "W1", 1, 0, a, true);
    value(b, 50, 1);

    // The stored-value log: every movement once, the running balance ending on the books.
    const auto log = rows("C");
    // The balance runs per card: A1 goes 100, 60, 100, 90, 70, and B1 starts afresh at 50. The
    // gift of points and the free-item bill moved no stored value, so they have no row here.
    const struct { const char* card; const char* kind; double sum, balance; } want[] = {
        {"A1", "充值", 100, 100}, {"A1", "消费", -40, 60}, {"A1", "冲红退回", 40, 100},
        {"A1", "取款", -10, 90}, {"A1", "消费", -20, 70}, {"B1", "充值", 50, 50}};
    // Fatal on purpose, since the loop below indexes both lists by the same counter.
    ASSERT_EQ(log.size(), int(std::size(want)));
    for (int i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].value(QStringLiteral("cardno")).toString(), QLatin1String(want[i].card)) << i;
        EXPECT_EQ(log[i].value(QStringLiteral("kindname")).toString(), QString::fromUtf8(want[i].kind)) << i;
        EXPECT_DOUBLE_EQ(log[i].value(QStringLiteral("sumto")).toDouble(), want[i].sum) << i;
        EXPECT_DOUBLE_EQ(log[i].value(QStringLiteral("balance")).toDouble(), want[i].balance) << i;
    }
    EXPECT_EQ(log[1].value(QStringLiteral("number")).toString(), QStringLiteral("NO%1").arg(first));
    EXPECT_EQ(log[1].value(QStringLiteral("billid")).toLongLong(), first);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(a)), 70);
    EXPECT_EQ(rows("C", QStringLiteral("B1")).size(), 1);

    // The points log sums to the card's points, and the points list shows them.
    const auto points = rows("I", QStringLiteral("A1"));
    // The sum is 9 - 9 + 5 + 3 = 8, whatever the order of the rows.
    double sum = 0;
    for (const auto& r : points)
        sum += r.value(QStringLiteral("points")).toDouble();
    const double held = num(QStringLiteral("SELECT IntegralSumValue FROM AAAAACW WHERE CardID = %1").arg(a));
    EXPECT_DOUBLE_EQ(sum, held);
    EXPECT_DOUBLE_EQ(held, 5 + 3) << "the reversed sale's 9 points were taken back; 30 earns 3";
    const auto byCard = rows("P");
    // All three cards are listed, the plain one too. A1 is expected first, being the only one with
    // points.
    ASSERT_EQ(byCard.size(), 3);
    EXPECT_DOUBLE_EQ(byCard[0].value(QStringLiteral("integralsumvalue")).toDouble(), held);

    // The overview: opening + top-ups - withdrawals - spending + refunds = closing = the books.
    const auto overview = rows("O");
    // Two rows, A1 and B1; the plain card never held stored value and is left out.
    ASSERT_EQ(overview.size(), 2);
    const QVariantMap& o = overview[0];
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("openingbalance")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("topup")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("withdrawal")).toDouble(), 10);
    // Spending is gross, 40 + 20, and the 40 given back stands by itself under refund: 0 + 100 -
    // 10 - 60 + 40 = 70.
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("spending")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("refund")).toDouble(), 40);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("closingbalance")).toDouble(), 70);
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("balancemoney")).toDouble(), 70);
    // Tomorrow's overview opens on today's closing and moves nothing.
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_EQ(stat(c, kAdmin, "O", QStringLiteral("A1"), tomorrow, tomorrow), 0);
    const auto next = testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(next.size(), 1);
    EXPECT_DOUBLE_EQ(next[0].value(QStringLiteral("openingbalance")).toDouble(), 70);
    EXPECT_DOUBLE_EQ(next[0].value(QStringLiteral("topup")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(next[0].value(QStringLiteral("closingbalance")).toDouble(), 70);

    // Consumption: the reversed pair counts nothing; the sale of 30 and the free-item bill count.
    const auto spent = rows("S", QStringLiteral("A1"));
    ASSERT_EQ(spent.size(), 1);
    EXPECT_EQ(spent[0].value(QStringLiteral("billcount")).toInt(), 2);
    EXPECT_DOUBLE_EQ(spent[0].value(QStringLiteral("salesumto")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(spent[0].value(QStringLiteral("valuepaid")).toDouble(), 20);
    // Only points earned by the counted bills: the gift of 5 is in the card's total of 8 but not
    // here.
    EXPECT_DOUBLE_EQ(spent[0].value(QStringLiteral("points")).toDouble(), 3);

    // Cards issued today by type.
    const auto issued = rows("N");
    ASSERT_EQ(issued.size(), 2);
    EXPECT_EQ(issued[0].value(QStringLiteral("membertypename")).toString(), QStringLiteral("gold"));
    EXPECT_EQ(issued[0].value(QStringLiteral("cardcount")).toInt(), 2);
    // The two gold cards together: 70 on A1 and 50 on B1.
    EXPECT_DOUBLE_EQ(issued[0].value(QStringLiteral("balancemoney")).toDouble(), 120);
    EXPECT_EQ(issued[1].value(QStringLiteral("membertypename")).toString(), QStringLiteral("plain"));
    EXPECT_EQ(issued[1].value(QStringLiteral("cardcount")).toInt(), 1);

    // The free item: one use of W1 on one bill of one card, and its detail row.
    const auto free = rows("L");
    ASSERT_EQ(free.size(), 1);
    EXPECT_EQ(free[0].value(QStringLiteral("codename")).toString(), QStringLiteral("X1"));
    EXPECT_DOUBLE_EQ(free[0].value(QStringLiteral("quantity")).toDouble(), 1);
    EXPECT_EQ(free[0].value(QStringLiteral("cardcount")).toInt(), 1);
    const auto detail = rows("D");
    ASSERT_EQ(detail.size(), 1);
    EXPECT_EQ(detail[0].value(QStringLiteral("cardno")).toString(), QStringLiteral("A1"));
    // The free-item bill was the last one posted, so nextId still leads to it: bill 500.
    EXPECT_EQ(detail[0].value(QStringLiteral("number")).toString(), QStringLiteral("NO%1").arg(nextId * 100));

    // The reversal undone takes the 40 again; 15 taken for a bill that then failed is refunded.
    const qint64 copy = server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(first)).toLongLong();
    ASSERT_EQ(call(disp::RedReverseBill, {kAdmin, kCo, copy, QString(), QString(), QString(), QString(), -9}).value(7).toInt(), 0);
    // Bill 99900 is never stored by this test, yet both movements must still be logged.
    value(a, -15, 3, 99900);
    value(a, 15, 4, 99900);
    const auto after = rows("C", QStringLiteral("A1"));
    // Five rows from before and three new ones. The balance goes from 70 to 30 with the undo, to
    // 15 with the payment and back to 30 with the refund.
    ASSERT_EQ(after.size(), 8);
    EXPECT_EQ(after[5].value(QStringLiteral("kindname")).toString(), QStringLiteral("撤销冲红"));
    EXPECT_DOUBLE_EQ(after[5].value(QStringLiteral("balance")).toDouble(), 30);
    EXPECT_EQ(after[7].value(QStringLiteral("kindname")).toString(), QStringLiteral("退款"));
    double total = 0;
    for (const auto& r : after)
        total += r.value(QStringLiteral("sumto")).toDouble();
    EXPECT_DOUBLE_EQ(total, 30);
    EXPECT_DOUBLE_EQ(after.last().value(QStringLiteral("balance")).toDouble(), total);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(a)), total);
}

TEST_F(MemberStatsTest, BirthdaysInTheComingDays)
{
    const QDate now = QDate::currentDate();
    // Takes month and day from the shifted date but keeps 1990 as the year, so a match must ignore
    // the year of birth.
    auto birth = [&](int days) { return QStringLiteral("1990-") + now.addDays(days).toString(QStringLiteral("MM-dd")); };
    // The cards are written straight to the table, as issue() sets no birthday. 'stopped' shares
    // its birthday with 'in3', so only its CardState of 2 can keep it out; the blank and the
    // unreadable birthday must be passed over without failing the query.
    server.sql(QStringLiteral("INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, HolderName, HolderBirth, CardState) VALUES "
                              "(1, 'today', 1, 'a', '%1', 0), (2, 'in3', 1, 'b', '%2', 0), (3, 'past', 1, 'c', '%3', 0), "
                              "(4, 'in9', 1, 'd', '%4', 0), (5, 'stopped', 1, 'e', '%2', 2), (6, 'blank', 1, 'f', '', 0), "
                              "(7, 'text', 1, 'g', 'soon', 0)")
                   .arg(birth(0), birth(3), birth(-1), birth(9)));
    // The window includes its last day: 9 days reach 'in9' while 7 do not, and 0 means today only.
    // The lists are compared in order, nearest birthday first.
    const struct { int days; QStringList cards; } cases[] = {
        {0, {QStringLiteral("today")}},
        {7, {QStringLiteral("today"), QStringLiteral("in3")}},
        {9, {QStringLiteral("today"), QStringLiteral("in3"), QStringLiteral("in9")}},
    };
    for (const auto& t : cases) {
        QStringList got;
        for (const auto& r : rows("B", QString(), t.days))
            got << r.value(QStringLiteral("cardno")).toString();
        EXPECT_EQ(got, t.cards) << t.days;
    }
    const auto r = rows("B", QStringLiteral("in3"), 7);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value(QStringLiteral("days")).toInt(), 3);
}

TEST_F(MemberStatsTest, BadInputAndMissingRightsAreRefused)
{
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // Asked as the administrator, so that -1 comes from the input and not from a missing right.
    // The cases are an unknown and an empty kind, a period that ends before it starts, a
    // thirteenth month, empty dates, and day counts above and below the accepted range.
    const struct { const char* kind; QString from, to; int days; } bad[] = {
        {"X", today, today, 7}, {"", today, today, 7}, {"C", tomorrow, today, 7}, {"O", QStringLiteral("2024-13-01"), today, 7},
        {"S", QString(), QString(), 7}, {"B", today, today, 400}, {"B", today, today, -1},
    };
    for (const auto& t : bad)
        EXPECT_EQ(stat(c, kAdmin, t.kind, QString(), t.from, t.to, t.days), -1) << t.kind << " " << t.days;

    // Each kind under its menu's right: a clerk holding only 322 reads consumption and free items;
    // a kind that does not exist is refused as bad input.
    const QString kClerk = QStringLiteral("00001");
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{322, 1}}));
    // -10 is the refusal for a missing right and -1 the one for bad input. The unknown kind gives
    // -1 even to this clerk, since no right could be looked up for it.
    const struct { const char* kind; int want; } rights[] = {
        {"S", 0}, {"O", 0}, {"L", 0}, {"D", 0}, {"C", -10}, {"I", -10}, {"P", -10}, {"N", -10}, {"B", -10}, {"X", -1},
    };
    for (const auto& t : rights)
        EXPECT_EQ(stat(*clerk, kClerk, t.kind, QString(), today, today), t.want) << t.kind;
}

// A card used only at the till: topped up 100, a kept sale paid 68.40 from it, a kept return
// credited 12.80 onto it. The log names each row with the till record's number, the overview runs
// 0 + 100 - 68.40 + 12.80 = 44.40 to the card's balance, and the consumption counts the till's two
// records, their goods and the card's paid value net of the credit.
TEST_F(MemberStatsTest, TheTillsRecordsCountInTheLogTheOverviewAndTheConsumption)
{
    const qint64 card = issue(QStringLiteral("T1"), 1);
    ASSERT_GT(card, 0);
    // Each till record has a goods row and a payment row with an account and no ware. These
    // inserts alone do not touch the card, so the value() calls below book the payment and the
    // credit against the same bill ids.
    server.sql(QStringLiteral("INSERT INTO AAAAABK (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, VipCardID) VALUES "
                              "(9001, 117, 3, '%1', 'LS-1', 'C1', 'K1', '00001', %2), (9002, 118, 3, '%1', 'LT-1', 'C1', 'K1', '00001', %2);"
                              "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, AccountID, Quantity, TaxSumTo, SumTo, Orientation) "
                              "VALUES (9011, 9001, 117, 'W0', '', 2, 68.4, 68.4, 1001), (9012, 9001, 117, '', '0000200007', 0, 0, 68.4, 1010), "
                              "(9021, 9002, 118, 'W0', '', 1, 12.8, 12.8, 1001), (9022, 9002, 118, '', '0000200007', 0, 0, 12.8, 1010)")
                   .arg(today)
                   .arg(card));
    value(card, 100, 1);
    value(card, -68.4, 3, 9001);
    value(card, 12.8, 8, 9002);
    const auto log = rows("C", QStringLiteral("T1"));
    ASSERT_EQ(log.size(), 3);
    const struct
    {
        const char* kind;
        const char* number;
        double balance;
    } want[] = {{"充值", "", 100}, {"消费", "LS-1", 31.6}, {"退货退款", "LT-1", 44.4}};
    // The top-up belongs to no bill, so its number is empty. The balance runs 100, then 100 - 68.4
    // = 31.6, then 31.6 + 12.8 = 44.4, compared with a tolerance because such fractions are not
    // exact in binary.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i].value(QStringLiteral("kindname")).toString(), QString::fromUtf8(want[i].kind)) << i;
        EXPECT_EQ(log[i].value(QStringLiteral("number")).toString(), QLatin1String(want[i].number)) << i;
        EXPECT_NEAR(log[i].value(QStringLiteral("balance")).toDouble(), want[i].balance, 0.001) << i;
    }
    const auto over = rows("O", QStringLiteral("T1"));
    ASSERT_EQ(over.size(), 1);
    EXPECT_DOUBLE_EQ(over[0].value(QStringLiteral("openingbalance")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(over[0].value(QStringLiteral("topup")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(over[0].value(QStringLiteral("spending")).toDouble(), 68.4);
    // The credit for returned goods shares the refund column with reversals, so spending stays at
    // the full 68.4.
    EXPECT_DOUBLE_EQ(over[0].value(QStringLiteral("refund")).toDouble(), 12.8);
    EXPECT_DOUBLE_EQ(over[0].value(QStringLiteral("closingbalance")).toDouble(), 44.4);
    EXPECT_DOUBLE_EQ(over[0].value(QStringLiteral("closingbalance")).toDouble(), num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)));
    const auto used = rows("S", QStringLiteral("T1"));
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(used[0].value(QStringLiteral("billcount")).toInt(), 2);
    // The return counts as a bill but lowers the sums: 68.4 - 12.8 = 55.6, for the goods and for
    // the value paid alike.
    EXPECT_DOUBLE_EQ(used[0].value(QStringLiteral("salesumto")).toDouble(), 55.6);
    EXPECT_DOUBLE_EQ(used[0].value(QStringLiteral("valuepaid")).toDouble(), 55.6);
}
