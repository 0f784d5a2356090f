// The account books, the balances at a date and the trading-partner statement through a real
// server, on the hand-worked finance fixture (testkit/FinanceFixture.h): the receivable book's
// goods, payments and discounts per bill, its payable mirror, the advance book, the stock ware
// book with the stock at the end date; the statement's lines signed so that they sum to the net
// receivable less the advance; what the statement keeps per bill row saved and read back; every
// refusal in one table, each leaving every table as it was; the rights each call needs.
#include "../../bills/tests/helper_bills.h"
#include "FinanceFixture.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// The helpers below send this company in their calls, so the figures are those of the one-company
// case, where the set names its company each time.
const QString kCo = QStringLiteral("00001");
// The period is March 2024. The fixture's purchase falls on the first of these days (cash is 0 at
// 2024-02-29 and -100 at 2024-03-01), and the stock book must list it, so the start day belongs to
// the period.
const QString kFrom = QStringLiteral("2024-03-01"), kTo = QStringLiteral("2024-03-31");

// What a book call narrows itself to. An empty string leaves that filter unnamed, so a test states
// only the ones it cares about. The period and mode are plain members with defaults, not
// constructor arguments, and can be assigned after construction.
struct BookArgs
{
    BookArgs(QString kind, QString account = {}, QString ware = {}, QString client = {}, QString staff = {}, QString store = {})
        : kind(std::move(kind)), account(std::move(account)), ware(std::move(ware)), client(std::move(client)), staff(std::move(staff)),
          store(std::move(store))
    {
    }
    QString kind, account, ware, client, staff, store;
    QString from = kFrom, to = kTo;
    QString mode = QStringLiteral("0");
};

// GoogleTest builds a new object of this class for each test, so each one gets its own server,
// client and fixture data. That is why a test may save marks or invoiced amounts without undoing
// them.
class AccountBooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bills must be in the books before any query runs, and fx keeps the ids that the
        // tests compare rows against.
        fx = testkit::buildFinanceFixture(server);
        c.openSet(server.accountSet());
    }
    // Returns only the result code; the rows stay with the client that asked and must be fetched
    // through the same one. A null via means the fixture's own client c.
    int bookCode(const BookArgs& b, RawClient* via = nullptr)
    {
        // The last argument goes out as -9, a value different from the 0 and -1 the tests expect,
        // so an argument the server left alone cannot pass for an answer. The operator sent is
        // kAdmin whichever client makes the call.
        return (via ? *via : c)
            .result(disp::QueryDetailAccountBook, {kAdmin, kCo, b.kind, b.mode, b.account, b.ware, b.client, b.staff, b.store, QString(),
                                                   QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("PERIOD"), b.from,
                                                   b.to, -9});
    }
    QList<QVariantMap> book(const BookArgs& b)
    {
        // EXPECT rather than ASSERT: the ASSERT macros return without a value, which a function
        // returning a list cannot do. After a wrong code the fetch still runs, so callers check
        // the size before indexing.
        EXPECT_EQ(bookCode(b), 0);
        return rowsOf(c.fetch(QStringLiteral("MemoProvider")));
    }
    // GetClientAccountBalance: (result, V1, V2, V3).
    QList<double> balance(const QString& kind, const QString& end, const QString& account = QString(), const QString& ware = QString(),
                          const QString& client = QString(), const QString& store = QString(), const QString& staff = QString())
    {
        // The call sends staff before store, while this helper takes store before staff; a test
        // that names only the staff must pass an empty store first. The three trailing zeros are
        // the places the server fills with V1 to V3.
        const auto a = c.call(disp::GetClientAccountBalance, {kAdmin, kCo, kind, account, ware, client, staff, store, QString(),
                                                              end, 0.0, 0.0, 0.0})
                           .answer;
        namespace B = args::GetClientAccountBalance;
        // The return value comes first so that one list comparison covers the code and the three
        // figures. Index 3 is therefore V3, and index 0 is -1 when the call is refused.
        return {a.ret.value_or(QVariant()).toDouble(), a.args[B::V1].toDouble(), a.args[B::V2].toDouble(), a.args[B::V3].toDouble()};
    }
    int statementCode(const QString& filter, const QString& client, RawClient* via = nullptr, const QString& from = kFrom)
    {
        return (via ? *via : c).result(disp::QueryUninvoicedBills, {kAdmin, kCo, client, from, kTo, filter, -9});
    }
    // The default client has to be the same one as fx.c1, since the totals are compared with
    // fx.c1's balance. It is written out because a default argument cannot use a non-static member
    // such as fx.
    QList<QVariantMap> statement(const QString& filter = QStringLiteral("DoNotCare"), const QString& client = QStringLiteral("00001"))
    {
        EXPECT_EQ(statementCode(filter, client), 0);
        return rowsOf(c.fetch(QStringLiteral("SubProvider")));
    }
    // The order of these members matters: c takes its port from server in its initializer, so
    // server must be declared first. Destruction runs the other way round, and the client goes
    // before the server it talks to.
    testkit::TestServer server;
    RawClient c{server.port()};
    testkit::FinanceFixture fx;
};

// Joins the three amounts of a bill row into one string, so that a failure shows all of them
// together. Whole amounts print without decimals, as in "300/-100/-10", and a null amount reads as
// 0.
QString triple(const QVariantMap& m)
{
    return QStringLiteral("%1/%2/%3").arg(m.value("sumtoa").toDouble()).arg(m.value("sumtob").toDouble()).arg(m.value("sumtoc").toDouble());
}

} // namespace

// The three rows add up to the closing balance: 300 - 100 - 10 for the sale, -100 for the return
// and -50 for the receipt leave 40.
TEST_F(AccountBooksTest, TheReceivableBookGivesEachBillItsGoodsPaymentAndDiscountAndThePayableBookMirrorsIt)
{
    const auto rows = book(BookArgs(QStringLiteral("B"), QStringLiteral("0000100005"), {}, fx.c1));
    // ASSERT stops the test here if the count is off, because the lines below index the list and
    // an index past its end is not allowed.
    ASSERT_EQ(rows.size(), 3) << "the advance paid is not on the receivable";
    EXPECT_EQ(rows[0].value("billid").toLongLong(), fx.sale);
    EXPECT_EQ(triple(rows[0]), QStringLiteral("300/-100/-10"));
    EXPECT_EQ(triple(rows[1]), QStringLiteral("-100/0/0"));
    EXPECT_EQ(rows[2].value("billtype").toInt(), 171);
    EXPECT_EQ(triple(rows[2]), QStringLiteral("0/-50/0"));
    EXPECT_EQ(rows[0].value("number").toString(), QStringLiteral("XS-1"));
    EXPECT_EQ(rows[0].value("date").toString().left(10), QStringLiteral("2024-03-05"));

    // The same client and bills seen from the payable account: the count stays 3 and the signs
    // turn over, so the sale's 300/-100/-10 becomes -300/100/10.
    const auto payable = book(BookArgs(QStringLiteral("B"), QStringLiteral("0000200001"), {}, fx.c1));
    ASSERT_EQ(payable.size(), 3);
    EXPECT_EQ(triple(payable[0]), QStringLiteral("-300/100/10"));
    // The supplier's purchase on its payable book: 500 owed, 100 paid with it.
    const auto supplier = book(BookArgs(QStringLiteral("B"), QStringLiteral("0000200001"), {}, fx.s1));
    ASSERT_EQ(supplier.size(), 1);
    EXPECT_EQ(triple(supplier[0]), QStringLiteral("500/-100/0"));

    // The balances the book steps back from: 40 owed and 30 in advance at the end, nothing before.
    EXPECT_EQ(balance(QStringLiteral("Client"), kTo, {}, {}, fx.c1), (QList<double>{0, 40, 30, 40}));
    // The day before the period must give zeros, which shows that nothing is carried in from
    // earlier and that later bills are stepped back out completely.
    EXPECT_EQ(balance(QStringLiteral("Client"), QStringLiteral("2024-02-29"), {}, {}, fx.c1), (QList<double>{0, 0, 0, 0}));
    // After the return on the 6th: 300 - 100 - 10 - 100 = 90. The receipt of 50 and the advance of
    // 30 come later, so V2 is still 0.
    EXPECT_EQ(balance(QStringLiteral("Client"), QStringLiteral("2024-03-06"), {}, {}, fx.c1), (QList<double>{0, 90, 0, 90}));
}

TEST_F(AccountBooksTest, TheAdvanceBookListsThePrepaymentAndTheCollectionBookTheMoneyTakenIn)
{
    const auto advance = book(BookArgs(QStringLiteral("B"), QStringLiteral("0000200007"), {}, fx.c1));
    ASSERT_EQ(advance.size(), 1);
    EXPECT_EQ(advance[0].value("sumto").toDouble(), 30);
    EXPECT_EQ(advance[0].value("billid").toLongLong(), fx.prepay);
    // The same 30 seen from the other account carries the opposite sign, -30.
    EXPECT_EQ(book(BookArgs(QStringLiteral("B"), QStringLiteral("0000100011"), {}, fx.c1))[0].value("sumto").toDouble(), -30);

    // With no account named, kind B lists the money taken in from the client. The return is absent
    // because no money moved with it. The sale appears with the 100 paid, not with its 300 of
    // goods.
    const auto collected = book(BookArgs(QStringLiteral("B"), QString(), {}, fx.c1));
    QStringList amounts;
    for (const QVariantMap& m : collected)
        amounts << m.value("number").toString() + QLatin1Char('=') + QString::number(m.value("sumto").toDouble());
    EXPECT_EQ(amounts, QStringList({"XS-1=100", "SK-1=50", "SK-2=30"}));
    EXPECT_EQ(collected[0].value("elongname").toString(), QStringLiteral("张三"));
}

// Values are at cost, 50 a piece: 10 bought for 500, 3 sold for -150 and 1 returned for 50 leave 8
// worth 400.
TEST_F(AccountBooksTest, TheStockWareBookListsEveryMovementAndTheWareBalanceIsTheStockAtTheEndDate)
{
    const auto rows = book(BookArgs(QStringLiteral("P"), QStringLiteral("0000100001"), fx.ware, {}, {}, QStringLiteral("00000")));
    QStringList moves;
    for (const QVariantMap& m : rows)
        moves << QStringLiteral("%1:%2").arg(m.value("quantity").toDouble()).arg(m.value("sumto").toDouble());
    EXPECT_EQ(moves, QStringList({"10:500", "-3:-150", "1:50"}));
    EXPECT_EQ(rows[0].value("stockname").toString(), QStringLiteral("总仓"));
    EXPECT_EQ(rows[0].value("plongname").toString(), QStringLiteral("钢笔"));
    EXPECT_EQ(rows[1].value("clientname").toString(), QStringLiteral("甲客户"));
    EXPECT_EQ(balance(QStringLiteral("Ware"), kTo, QStringLiteral("0000100001"), fx.ware, {}, QStringLiteral("00000")),
              (QList<double>{0, 8, 0, 400}));
    // The end date counts in full: the sale of the 5th is included and the return of the 6th is
    // not, so 10 - 3 = 7 pieces and 500 - 150 = 350.
    EXPECT_EQ(balance(QStringLiteral("Ware"), QStringLiteral("2024-03-05"), QStringLiteral("0000100001"), fx.ware),
              (QList<double>{0, 7, 0, 350}));
    // The stock account's book and balance: the same values on the ledger.
    EXPECT_EQ(balance(QStringLiteral("Account"), kTo, QStringLiteral("0000100001"))[3], 400);
    EXPECT_EQ(book(BookArgs(QStringLiteral("A"), QStringLiteral("0000100001"))).size(), 3);
}

// A one-company set names its company "00001" in every call: a balance at a past day must still
// step back from today by the lines after that day, whatever else the call narrows it to.
TEST_F(AccountBooksTest, BalancesAtPastDaysOfTheOneCompanyFollowTheEndDateWhateverElseIsNamed)
{
    const QString cash = QStringLiteral("0000100003");
    struct Case
    {
        // Printed when a case fails, since the loop would otherwise not say which row of the table
        // was wrong.
        const char* what;
        QString kind, end, account, client, staff;
        double v3;
    } cases[] = {
        {"cash before the month", "Account", "2024-02-29", cash, {}, {}, 0},
        {"cash after the purchase", "Account", "2024-03-01", cash, {}, {}, -100},
        {"cash after the sale", "Account", "2024-03-05", cash, {}, {}, 0},
        {"cash after the first receipt", "Account", "2024-03-07", cash, {}, {}, 50},
        {"cash at the end", "Account", kTo, cash, {}, {}, 80},
        {"staff and client after the sale", "Person", "2024-03-05", {}, fx.c1, fx.staff, 190},
        {"staff and client after the return", "Person", "2024-03-06", {}, fx.c1, fx.staff, 90},
        {"staff and client at the end", "Person", kTo, {}, fx.c1, fx.staff, 40},
        {"staff alone at the end", "Person", kTo, {}, {}, fx.staff, 40 - 400},
    };
    // Cash runs -100 for the purchase, +100 with the sale, +50 and +30 for the receipts, ending at
    // 80. The staff member's last figure covers both partners: the client's 40 less the 400 still
    // owed to the supplier (500 - 100), so -360.
    for (const Case& k : cases)
        EXPECT_EQ(balance(k.kind, k.end, k.account, {}, k.client, {}, k.staff)[3], k.v3) << k.what;
}

// Recomputes each line's sign from the row alone, then checks the sum against the balance call, so
// the two queries have to agree without sharing a figure.
TEST_F(AccountBooksTest, TheStatementSignsItsLinesSoTheySumToTheReceivableLessTheAdvance)
{
    const auto lines = statement();
    // Sign as the statement reads them: a ware line by its quantity, a money line by its account.
    QStringList seen;
    double total = 0;
    for (const QVariantMap& m : lines) {
        const QString account = m.value("accountid").toString();
        const double t = m.value("taxsumto").toDouble();
        double a = 0;
        // A ware line is recognised by its ware name. Its direction comes from the quantity only,
        // and fabs drops whatever sign the amount has: the supplier's -10/500 would count as -500.
        if (!m.value("plongname").toString().isEmpty())
            a = m.value("quantity").toDouble() >= 0 ? std::fabs(t) : -std::fabs(t);
        else if (account == "0000100005" || account == "0000100011" || account == "0000200007" || account.startsWith("00003"))
            a = t;
        else
            a = -t;
        total += a;
        seen << QStringLiteral("%1:%2").arg(m.value("table").toString()).arg(a);
    }
    // In order: the sale's goods, payment and discount, the return, the receipt and the advance.
    // They sum to 300 - 100 - 10 - 100 - 50 - 30 = 10, which is the 40 receivable less the 30 in
    // advance.
    EXPECT_EQ(seen, QStringList({"aaaaabb:300", "aaaaaan:-100", "aaaaaan:-10", "aaaaabb:-100", "aaaaaan:-50", "aaaaaan:-30"}));
    const auto b = balance(QStringLiteral("Client"), kTo, {}, {}, fx.c1);
    EXPECT_DOUBLE_EQ(total, b[1] - b[2]);
    EXPECT_EQ(lines[0].value("billtypename").toString().isEmpty(), false);
    EXPECT_EQ(lines[0].value("elongname").toString(), QStringLiteral("张三"));
    EXPECT_EQ(lines[0].value("cancheck").toInt(), 1);
    // The supplier's lines on their own: its purchase lowers its net receivable by 500, the 100 paid raises it.
    QStringList supplier;
    for (const QVariantMap& m : statement(QStringLiteral("DoNotCare"), fx.s1))
        supplier << QString::number(m.value("quantity").toDouble()) + QLatin1Char('/') + QString::number(m.value("taxsumto").toDouble());
    EXPECT_EQ(supplier, QStringList({"-10/500", "0/-100"}));
}

TEST_F(AccountBooksTest, MarksInvoicedAmountsGroupsAndMemosAreKeptPerBillRowAndFilterTheStatement)
{
    auto lines = statement();
    ASSERT_EQ(lines.size(), 6);
    // Row 0 is the sale's goods line and row 4 the receipt of 50. The indexes rely on the line
    // order checked in the test above, and on the size assertion just before.
    const qint64 saleRow = lines[0].value("billdetailid").toLongLong(), receiptRow = lines[4].value("billdetailid").toLongLong();
    EXPECT_EQ(c.result(disp::SaveCollateRow, {kAdmin, kCo, 115, fx.sale, saleRow, 120.0, QStringLiteral("开了一张"), 1, -9}), 0);
    // This memo is saved after the one in the call before it on the same row, and the text read
    // back below is this later one.
    EXPECT_EQ(c.result(disp::SaveCollateGroupNo, {kAdmin, kCo, saleRow, 3, QStringLiteral("第三组"), QStringLiteral("aaaaabb"), -9}), 0);
    // The table name is accepted in capitals too. This row gets a group but no mark, so it must
    // still count among the unmarked lines.
    EXPECT_EQ(c.result(disp::SaveCollateGroupNo, {kAdmin, kCo, receiptRow, 3, QString(), QStringLiteral("AAAAAAN"), -9}), 0);

    // A second client reads the rows back, so the values have to come from the stored data and not
    // from anything held for the first session.
    RawClient other{server.port()};
    other.openSet(server.accountSet());
    ASSERT_EQ(statementCode(QStringLiteral("1"), fx.c1, &other), 0);
    const auto marked = rowsOf(other.fetch(QStringLiteral("SubProvider")));
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].value("billdetailid").toLongLong(), saleRow);
    EXPECT_EQ(marked[0].value("dinvoicetag").toInt(), 1);
    EXPECT_EQ(marked[0].value("invoicesumto").toDouble(), 120);
    EXPECT_EQ(marked[0].value("currentaccount").toInt(), 3);
    EXPECT_EQ(marked[0].value("memo").toString(), QStringLiteral("第三组"));
    // Filter "0" is the complement of "1": 6 lines less the marked sale line leave 5.
    ASSERT_EQ(statementCode(QStringLiteral("0"), fx.c1, &other), 0);
    EXPECT_EQ(rowsOf(other.fetch(QStringLiteral("SubProvider"))).size(), 5);

    // Mode 3 lists the lines of invoiceable types not fully invoiced: the sale's 300 is not yet.
    auto open = statement(QStringLiteral("3"));
    EXPECT_EQ(open.size(), 6);
    // 120 of 300 left the line open. At 300 the amount equals the line, which is still accepted
    // and closes it, so it drops out of mode 3.
    EXPECT_EQ(c.result(disp::SaveCollateRow, {kAdmin, kCo, 115, fx.sale, saleRow, 300.0, QString(), 1, -9}), 0);
    open = statement(QStringLiteral("3"));
    EXPECT_EQ(open.size(), 5);
    EXPECT_NE(open[0].value("billdetailid").toLongLong(), saleRow);
}

// Each case departs from an otherwise plausible call in one respect, so that the -1 can be put
// down to the reason named in its text.
TEST_F(AccountBooksTest, BadCallsAreRefusedWithNothingWritten)
{
    // Real row ids are needed here: an id that exists but belongs to another bill or another table
    // must be refused just like one that does not exist.
    const auto lines = statement();
    const qint64 saleRow = lines[0].value("billdetailid").toLongLong(), returnRow = lines[3].value("billdetailid").toLongLong();
    const qint64 moneyRow = lines[1].value("billdetailid").toLongLong();
    // Taken after the statement has been read, so the comparison at the end covers only the
    // refused calls.
    const QByteArray before = tableHash(server);
    struct Case
    {
        const char* what;
        QVariantList args;
        int disp;
    };
    // The limits tie in with the test above: 300 invoiced on the sale line is accepted, 300.5 is
    // refused. The dates fail on their form, an unpadded "2024-3-1" and a day-first "31.03.2024".
    const QList<Case> cases{
        {"1015, a table the statement never lists", {kAdmin, kCo, saleRow, 1, QString(), QStringLiteral("AAAAACV"), -9}, disp::SaveCollateGroupNo},
        {"1015, a quote in the table", {kAdmin, kCo, saleRow, 1, QString(), QStringLiteral("aaaaabb' --"), -9}, disp::SaveCollateGroupNo},
        {"1015, not the row's own table", {kAdmin, kCo, moneyRow, 1, QString(), QStringLiteral("aaaaabb"), -9}, disp::SaveCollateGroupNo},
        {"1015, no such row", {kAdmin, kCo, qint64(999999), 1, QString(), QStringLiteral("aaaaabb"), -9}, disp::SaveCollateGroupNo},
        {"1044, another bill's row", {kAdmin, kCo, 115, fx.sale, returnRow, 0.0, QString(), 1, -9}, disp::SaveCollateRow},
        {"1044, another type", {kAdmin, kCo, 116, fx.sale, saleRow, 0.0, QString(), 1, -9}, disp::SaveCollateRow},
        {"1044, invoiced above the line", {kAdmin, kCo, 115, fx.sale, saleRow, 300.5, QString(), 1, -9}, disp::SaveCollateRow},
        {"1044, invoiced below zero", {kAdmin, kCo, 115, fx.sale, saleRow, -1.0, QString(), 1, -9}, disp::SaveCollateRow},
        {"1044, a money line invoiced", {kAdmin, kCo, 115, fx.sale, moneyRow, 10.0, QString(), 0, -9}, disp::SaveCollateRow},
        {"1107, an unknown kind", {kAdmin, kCo, QStringLiteral("q"), QStringLiteral("0"), QString(), QString(), QString(), QString(),
                                   QString(), QString(), QString(), QString(), QString(), kFrom, kTo, -9}, disp::QueryDetailAccountBook},
        {"1107, an order book of no order type", {kAdmin, kCo, QStringLiteral("Z"), QStringLiteral("115"), QString(), QString(), QString(),
                                                  QString(), QString(), QString(), QString(), QString(), QString(), kFrom, kTo, -9},
         disp::QueryDetailAccountBook},
        {"1107, a date that is none", {kAdmin, kCo, QStringLiteral("A"), QStringLiteral("0"), QString(), QString(), QString(), QString(),
                                       QString(), QString(), QString(), QString(), QString(), QStringLiteral("2024-3-1"), kTo, -9},
         disp::QueryDetailAccountBook},
        {"1107, an id that is none", {kAdmin, kCo, QStringLiteral("B"), QStringLiteral("0"), QString(), QString(), QStringLiteral("' OR 1"),
                                      QString(), QString(), QString(), QString(), QString(), QString(), kFrom, kTo, -9},
         disp::QueryDetailAccountBook},
        {"1141, an unknown mark filter", {kAdmin, kCo, fx.c1, kFrom, kTo, QStringLiteral("2"), -9}, disp::QueryUninvoicedBills},
        {"1141, a date that is none", {kAdmin, kCo, fx.c1, kFrom, QStringLiteral("31.03.2024"), QStringLiteral("1"), -9},
         disp::QueryUninvoicedBills},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.result(k.disp, k.args), -1) << k.what;
        // Only these two calls answer with rows. A refused one must leave an empty packet to
        // fetch, so that a client does not show the rows of an earlier query as its answer.
        if (k.disp == disp::QueryDetailAccountBook || k.disp == disp::QueryUninvoicedBills) {
            EXPECT_EQ(rowsOf(c.fetch(QStringLiteral("QueryProvider"))).size(), 0) << k.what;
        }
    }
    EXPECT_EQ(balance(QStringLiteral("Nothing"), kTo)[0], -1);
    EXPECT_EQ(balance(QStringLiteral("Ware"), QStringLiteral("2024-13-01"))[0], -1);
    EXPECT_EQ(tableHash(server), before);
}

TEST_F(AccountBooksTest, EachCallNeedsItsRight)
{
    // The clerk holds a right that none of the four refused calls accepts. bookCode names the same
    // operator for the clerk and for the bookkeeper below, so the different answers come from the
    // login of the session.
    auto clerk = testkit::loginWithRights(server, c, testkit::rightsHolding({{1, 1}}));
    EXPECT_EQ(bookCode(BookArgs(QStringLiteral("A")), clerk.get()), disp::kNoRight);
    EXPECT_EQ(statementCode(QStringLiteral("DoNotCare"), fx.c1, clerk.get()), disp::kNoRight);
    // Row id 1 is not taken from a statement: the missing right has to decide the answer, giving
    // kNoRight and not the -1 of a bad argument.
    EXPECT_EQ(clerk->result(disp::SaveCollateRow, {QStringLiteral("00001"), kCo, 115, fx.sale, qint64(1), 0.0, QString(), 1, -9}),
              disp::kNoRight);
    EXPECT_EQ(clerk->result(disp::SaveCollateGroupNo, {QStringLiteral("00001"), kCo, qint64(1), 1, QString(), QStringLiteral("aaaaabb"), -9}),
              disp::kNoRight);
    // The bills read the balance: no right beyond the login.
    const auto a = clerk->call(disp::GetClientAccountBalance, {QStringLiteral("00001"), kCo, QStringLiteral("Client"), QString(), QString(),
                                                               fx.c1, QString(), QString(), QString(), kTo, 0.0, 0.0, 0.0})
                       .answer;
    EXPECT_EQ(a.args[args::GetClientAccountBalance::V1].toDouble(), 40);

    // Right 496 opens the account books, as the next test shows with that right alone; 437 is
    // added for the statement.
    auto bookkeeper = testkit::loginWithRights(server, c, testkit::rightsHolding({{496, 1}, {437, 1}}));
    EXPECT_EQ(bookCode(BookArgs(QStringLiteral("A")), bookkeeper.get()), 0);
    EXPECT_EQ(statementCode(QStringLiteral("DoNotCare"), fx.c1, bookkeeper.get()), 0);
}

// Costs need right 529 as well: without it the stock ware book still lists every movement with
// its quantity, but neither its value nor the posted row's price.
TEST_F(AccountBooksTest, WithoutTheCostRightTheStockBookSendsNoValues)
{
    struct Who
    {
        QString limit;
        QStringList moves; // quantity:value:price
    };
    // The value is at cost and the price is the bill row's own: the sale's -150 for 3 pieces is 50
    // each, while its price is 100 because the goods were sold for 300.
    const Who cases[] = {
        {testkit::rightsHolding({{496, 1}}), {"10:null:null", "-3:null:null", "1:null:null"}},
        {testkit::rightsHolding({{496, 1}, {529, 1}}), {"10:500:50", "-3:-150:100", "1:50:100"}},
    };
    const BookArgs p(QStringLiteral("P"), QStringLiteral("0000100001"), fx.ware, {}, {}, QStringLiteral("00000"));
    for (const Who& k : cases) {
        // A new login for each set of rights, so the second case does not reuse the session that
        // was opened without the cost right.
        auto who = testkit::loginWithRights(server, c, k.limit);
        ASSERT_EQ(bookCode(p, who.get()), 0);
        QStringList moves;
        for (const QVariantMap& m : rowsOf(who->fetch(QStringLiteral("MemoProvider")))) {
            auto cell = [&](const char* n) { return m.value(n).isNull() ? QStringLiteral("null") : QString::number(m.value(n).toDouble()); };
            moves << QStringLiteral("%1:%2:%3").arg(cell("quantity"), cell("sumto"), cell("price"));
        }
        EXPECT_EQ(moves, k.moves);
    }
}
