// Settling receipts and payments against open bills through a real server: the worked receipt of
// 300 against sales of 100 and 400 and a return of 50, by bill, with the next receipt's open list;
// every refusal in one table, each leaving the account set as it was; two receipts racing for the
// last 150 in save groups of their own; a payment's side; by ware (an amount below the line's,
// a quantity at its price, a return line negative, quantities held to the line's); the reversal
// guard; a draft's settlement carried through the draft list's batch post and checked again there.
#include "../../bills/tests/helper_bills.h"
#include "args/MethodArgs.h"
#include <gtest/gtest.h>
#include <thread>

using namespace billtest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'customer'), ('C2', '00000', 'supplier'),
  ('C3', '00000', 'another');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('W0', '00000', 'P-01', 'pen', 0);
)";

const QString kCo = QStringLiteral("00001");
const char* kCash = "0000100003";

class SettlementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
        // Stock to sell from.
        const qint64 buy = goods(112, QStringLiteral("C2"), {{1001, "W0", 100, 1000}});
        ASSERT_EQ(post(buy), 0);
    }
    // A stored goods bill (Draft 3) of the party.
    qint64 goods(int type, const QString& client, const QList<StoredGoods>& rows, const QList<StoredMoney>& money = {})
    {
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, PersonID, StockID, CompanyID) "
                                  "VALUES (%1, %2, 3, '2024-03-05', 'N%1', '%3', 'E1', 'K1', '00001')")
                       .arg(id)
                       .arg(type)
                       .arg(client));
        storeRows(server, id, type, rows, money);
        types[id] = type;
        return id;
    }
    // A stored money bill (Draft 3, or 1 for a draft) of the party: one cash row of `amount`.
    qint64 money(int type, double amount, int draft = 3, const QString& client = QStringLiteral("C1"))
    {
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, PersonID, CompanyID, SumTo) "
                                  "VALUES (%1, %2, %3, '2024-03-06', 'M%1', '%4', 'E1', '00001', %5)")
                       .arg(id)
                       .arg(type)
                       .arg(draft)
                       .arg(client)
                       .arg(amount));
        storeRows(server, id, type, {}, {{1001, kCash, amount}});
        types[id] = type;
        return id;
    }
    int post(qint64 id, RawClient* via = nullptr) { return postSaved(via ? *via : c, id, types.value(id)).value(args::PostSavedBill::Result).toInt(); }
    qint64 postedSale(double amount, double quantity = 1, int type = 115)
    {
        const qint64 id = goods(type, QStringLiteral("C1"), {{1001, "W0", quantity, amount}});
        EXPECT_EQ(post(id), 0);
        return id;
    }
    qint64 postedReceipt(double amount, int type = 171)
    {
        const qint64 id = money(type, amount);
        EXPECT_EQ(post(id), 0);
        return id;
    }
    int settle(qint64 bill, qint64 item, double amount, const QString& client = QStringLiteral("C1"), RawClient* via = nullptr)
    {
        const int kind = types.value(bill) == 172 || types.value(bill) == 228 ? 2 : 1;
        return (via ? *via : c).result(disp::SaveBillSettlement, {kAdmin, kCo, client, item, bill, amount, kind, -9});
    }
    int settleWare(qint64 bill, qint64 item, qint64 detail, double quantity, double amount)
    {
        return c.result(disp::SaveWareSettlement,
                        {kAdmin, kCo, QStringLiteral("C1"), item, detail, types.value(item), QStringLiteral("W0"), bill, quantity, amount, 1, -9});
    }
    // The open items a receipt (or payment) lists for C1, as "id=balance".
    QStringList openItems(int moneyType = 171, int prepay = 0)
    {
        EXPECT_EQ(c.result(disp::QueryUnsettledBills, {kAdmin, kCo, QStringLiteral("C1"), QString(), QString(), QString(), moneyType,
                                                       prepay, 1, -9}),
                  0);
        QStringList out;
        for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
            out << QStringLiteral("%1=%2").arg(m.value("billid").toLongLong()).arg(m.value("balancesumto").toDouble());
        return out;
    }
    QList<QVariantMap> wareLines(qint64 bill = 0, int moneyType = 171)
    {
        EXPECT_EQ(c.result(disp::QueryMoneyLinkWares, {kAdmin, kCo, QStringLiteral("%"), moneyType, bill ? QString() : QStringLiteral("C1"),
                                                       bill, 0, QString(), QString(), 0, -9}),
                  0);
        return rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    }
    int reverse(qint64 id)
    {
        return c.result(disp::RedReverseBill, {kAdmin, kCo, id, QString(), QString(), QString(), QString(), -9});
    }
    double receivable()
    {
        return server.scalar(QStringLiteral("SELECT ReceiveSumTo - PayableSumTo FROM AAAAABY WHERE SelfID = 'C1'")).toDouble();
    }
    QString id(qint64 v) { return QString::number(v); }
    testkit::TestServer server;
    RawClient c{server.port()};
    int nextId = 0;
    QHash<qint64, int> types;
};

} // namespace

TEST_F(SettlementTest, AReceiptSettlesByBillAndTheNextReceiptListsWhatIsLeft)
{
    const qint64 s100 = postedSale(100), s400 = postedSale(400, 4);
    const qint64 ret = goods(116, QStringLiteral("C1"), {{1001, "W0", 1, 50}});
    ASSERT_EQ(post(ret), 0);
    EXPECT_EQ(openItems(), QStringList({id(s100) + "=100", id(s400) + "=400", id(ret) + "=-50"}));

    // 300 received, spread as the form's auto-assign does: the return first, then top down.
    const qint64 receipt = postedReceipt(300);
    const double owes = receivable();
    EXPECT_DOUBLE_EQ(owes, 150);
    EXPECT_EQ(settle(receipt, ret, -50), 0);
    EXPECT_EQ(settle(receipt, s100, 100), 0);
    EXPECT_EQ(settle(receipt, s400, 250), 0);
    EXPECT_DOUBLE_EQ(receivable(), owes) << "a settlement moves no balance";

    // The stored settlement loads back as the form shows it: -JieSumTo for a receipt.
    ASSERT_EQ(c.result(disp::OpenBillSettlement, {kAdmin, kCo, receipt, 1, -9}), 0);
    QStringList stored;
    for (const QVariantMap& m : rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
        stored << QStringLiteral("%1:%2=%3").arg(m.value("billid").toLongLong()).arg(m.value("billtype").toInt()).arg(-m.value("jiesumto").toDouble());
    EXPECT_EQ(stored, QStringList({id(ret) + ":116=-50", id(s100) + ":115=100", id(s400) + ":115=250"}));

    // The next receipt sees the 400 sale open at 150; a prepayment lists nothing.
    EXPECT_EQ(openItems(), QStringList({id(s400) + "=150"}));
    EXPECT_TRUE(openItems(171, 1).isEmpty());
    // A payment lists the payable side only.
    EXPECT_TRUE(openItems(172).isEmpty());

    // Deleting the stored settlement (settled id 0) opens the items again.
    EXPECT_EQ(settle(receipt, 0, 0, QString()), 0);
    EXPECT_EQ(openItems(), QStringList({id(s100) + "=100", id(s400) + "=400", id(ret) + "=-50"}));
}

TEST_F(SettlementTest, ARefusedSettlementStoresNothing)
{
    const qint64 s400 = postedSale(400, 4);
    const qint64 first = postedReceipt(300);
    ASSERT_EQ(settle(first, s400, 250), 0);
    const qint64 other = postedReceipt(200);
    const qint64 small = postedReceipt(100);
    const qint64 draft = money(171, 500, 1);
    const qint64 buy = goods(112, QStringLiteral("C1"), {{1001, "W0", 1, 10}});
    ASSERT_EQ(post(buy), 0);
    const qint64 theirs = goods(115, QStringLiteral("C3"), {{1001, "W0", 1, 10}});
    ASSERT_EQ(post(theirs), 0);
    const qint64 pending = goods(115, QStringLiteral("C1"), {{1001, "W0", 1, 10}});
    const qint64 s60 = postedSale(60);
    const qint64 reversedSale = postedSale(60);
    ASSERT_EQ(reverse(reversedSale), 0);
    const qint64 reversedReceipt = postedReceipt(60);
    ASSERT_EQ(reverse(reversedReceipt), 0);

    struct Case
    {
        const char* name;
        qint64 bill, item;
        double amount;
        int kind;
        QString client;
        int code;
    };
    const QList<Case> cases{
        {"200 more on a sale open at 150", other, s400, 200, 1, "C1", -3},
        {"a negative settlement raising an item above its amount", other, s60, -10, 1, "C1", -3},
        {"more than the money bill holds", small, s400, 150, 1, "C1", -4},
        {"a draft settling more than is open", draft, s400, 150.01, 1, "C1", -3},
        {"an unknown money bill", 999999, s400, 10, 1, "C1", -1},
        {"an unknown settled bill", other, 999999, 10, 1, "C1", -1},
        {"a bill of the other side", other, buy, 10, 1, "C1", -1},
        {"a bill of another party", other, theirs, 10, 1, "C1", -1},
        {"a bill not posted", other, pending, 10, 1, "C1", -1},
        {"a reversed bill", other, reversedSale, 10, 1, "C1", -1},
        {"a reversed receipt", reversedReceipt, s400, 10, 1, "C1", -1},
        {"another party than the receipt's", other, s400, 10, 1, "C3", -1},
        {"a payment's save kind on a receipt", other, s400, 10, 2, "C1", -1},
        {"the opening item with nothing open", other, -100, 10, 1, "C1", -3},
    };
    for (const Case& k : cases) {
        const QByteArray before = tableHash(server);
        EXPECT_EQ(c.result(disp::SaveBillSettlement, {kAdmin, kCo, k.client, k.item, k.bill, k.amount, k.kind, -9}), k.code) << k.name;
        EXPECT_EQ(tableHash(server), before) << k.name;
    }
}

TEST_F(SettlementTest, TwoReceiptsRacingForTheLast150OnePostsTheOtherLeavesNothing)
{
    const qint64 s400 = postedSale(400, 4);
    ASSERT_EQ(settle(postedReceipt(250), s400, 250), 0);
    // Both sessions log in before the receipts are stored: a log-in clears bills stored for
    // posting that no live session owns.
    RawClient ca(server.port()), cb(server.port());
    ca.openSet(server.accountSet());
    cb.openSet(server.accountSet());
    const qint64 a = money(171, 150), b = money(171, 150);
    // Each receipt in its save group as the form stores it: the post, its settlement, and the
    // group kept only when both passed.
    int codes[2] = {0, 0};
    const auto run = [&](RawClient& cc, qint64 bill, int* out) {
        cc.result(disp::BeginSaveGroup, {kAdmin, kCo, -9});
        const int p = post(bill, &cc);
        const int s = p == 0 ? settle(bill, s400, 150, QStringLiteral("C1"), &cc) : p;
        cc.result(disp::EndSaveGroup, {kAdmin, kCo, s == 0 ? 1 : 0, -9});
        *out = s;
    };
    std::thread ta(run, std::ref(ca), a, &codes[0]), tb(run, std::ref(cb), b, &codes[1]);
    ta.join();
    tb.join();
    EXPECT_EQ(std::min(codes[0], codes[1]), -3);
    EXPECT_EQ(std::max(codes[0], codes[1]), 0);
    const qint64 loser = codes[0] == 0 ? b : a;
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(loser)).toInt(), 3) << "its post undone";
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM tv_settle WHERE BillID = %1").arg(loser)).isValid());
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM AAAAAAN WHERE BillID = %1").arg(loser)).isValid());
    EXPECT_TRUE(openItems().isEmpty());
}

TEST_F(SettlementTest, APaymentSettlesPurchasesOnThePayableSide)
{
    const qint64 buy = goods(112, QStringLiteral("C1"), {{1001, "W0", 2, 200}});
    ASSERT_EQ(post(buy), 0);
    server.sql(QStringLiteral("UPDATE AAAAABW SET InitPayableSumTo = 30, PayableSumTo = PayableSumTo + 30 WHERE ClientID = 'C1'"));
    EXPECT_EQ(openItems(172), QStringList({"-100=30", id(buy) + "=200"}));
    const qint64 pay = money(172, 220);
    ASSERT_EQ(post(pay), 0);
    // The form sends a payment's amounts negated.
    EXPECT_EQ(settle(pay, -100, -30), 0);
    EXPECT_EQ(settle(pay, buy, -190), 0);
    EXPECT_EQ(openItems(172), QStringList({id(buy) + "=10"}));
    EXPECT_EQ(settle(pay, buy, -10), -4) << "220 settled already";
    ASSERT_EQ(c.result(disp::OpenBillSettlement, {kAdmin, kCo, pay, 1, -9}), 0);
    const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("billtype").toInt(), 100);
    EXPECT_DOUBLE_EQ(rows[1].value("jiesumto").toDouble(), 190) << "shown as it stands for a payment";
}

TEST_F(SettlementTest, ByWareAmountsAndQuantitiesKeepToTheLine)
{
    const qint64 sale = postedSale(500, 5);
    const qint64 line = sale + 1;
    const qint64 small = postedSale(50, 4); // 4 at 12.5
    const qint64 ret = goods(116, QStringLiteral("C1"), {{1001, "W0", 1, 30}});
    ASSERT_EQ(post(ret), 0);

    const auto open = wareLines();
    ASSERT_EQ(open.size(), 3);
    EXPECT_DOUBLE_EQ(open[0].value("notquantity").toDouble(), 5);
    EXPECT_DOUBLE_EQ(open[0].value("notsumto").toDouble(), 500);
    EXPECT_DOUBLE_EQ(open[1].value("vchprice").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(open[2].value("notsumto").toDouble(), -30) << "a return line is negative";
    EXPECT_EQ(open[0].value("warecode").toString(), QStringLiteral("P-01"));

    const qint64 receipt = postedReceipt(200);
    EXPECT_EQ(settleWare(receipt, ret, ret + 1, -1, -30), 0);
    EXPECT_EQ(settleWare(receipt, sale, line, 5, 120), 0) << "all 5 settled with 120";
    EXPECT_EQ(settleWare(receipt, small, small + 1, 3, 37.5), 0);

    const auto stored = wareLines(receipt);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_DOUBLE_EQ(stored[0].value("jiequantity").toDouble(), 5);
    EXPECT_DOUBLE_EQ(stored[0].value("jiesumto").toDouble(), 120);
    EXPECT_DOUBLE_EQ(stored[1].value("jiesumto").toDouble(), 37.5);
    EXPECT_DOUBLE_EQ(stored[2].value("jiesumto").toDouble(), -30);

    const auto left = wareLines();
    ASSERT_EQ(left.size(), 2);
    EXPECT_DOUBLE_EQ(left[0].value("notquantity").toDouble(), 0);
    EXPECT_DOUBLE_EQ(left[0].value("notsumto").toDouble(), 380);
    EXPECT_DOUBLE_EQ(left[1].value("notquantity").toDouble(), 1);
    EXPECT_DOUBLE_EQ(left[1].value("notsumto").toDouble(), 12.5);
    // By bill the settled lines count against their bills too.
    EXPECT_EQ(openItems(), QStringList({id(sale) + "=380", id(small) + "=12.5"}));

    // The line's quantity and amount hold against a second receipt; nothing is stored.
    const qint64 next = postedReceipt(500);
    const QByteArray before = tableHash(server);
    EXPECT_EQ(settleWare(next, sale, line, 1, 10), -3) << "5 of 5 settled already";
    EXPECT_EQ(settleWare(next, small, small + 1, 1, 20), -3) << "12.5 left on the line";
    EXPECT_EQ(settleWare(next, small, small + 1, 2, 12.5), -3) << "1 left on the line";
    EXPECT_EQ(settleWare(next, sale, small + 1, 1, 1), -1) << "a line of another bill";
    EXPECT_EQ(tableHash(server), before);
    EXPECT_EQ(settleWare(next, sale, line, 0, 380), 0);
}

// A settled bill is reversed after the receipt that settled it, whose number its refusal names;
// reversing the receipt takes its settlement along, by bill and by line, and the bills it settled
// are open again.
TEST_F(SettlementTest, ASettledBillNamesTheReceiptWhoseReversalTakesItsSettlementAlong)
{
    const qint64 sale = postedSale(100), lined = postedSale(40, 2);
    const qint64 receipt = postedReceipt(120);
    ASSERT_EQ(settle(receipt, sale, 100), 0);
    ASSERT_EQ(settleWare(receipt, lined, lined + 1, 1, 20), 0);
    const QString number = server.scalar(QStringLiteral("SELECT CASE WHEN Number <> '' THEN Number ELSE CAST(BillID AS TEXT) END "
                                                        "FROM AAAAABG WHERE BillID = ?"),
                                         {receipt})
                               .toString();
    for (const qint64 settled : {sale, lined}) {
        const QVariantList r = c.call(disp::RedReverseBill, {kAdmin, kCo, settled, QString(), QString(), QString(), QString(), -9}).answer.args;
        EXPECT_EQ(r.value(7).toInt(), -101) << settled;
        EXPECT_EQ(r.value(3).toString(), number) << settled;
    }
    EXPECT_EQ(reverse(receipt), 0);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM tv_settle WHERE BillID = ?"), {receipt}).isValid());
    QStringList open = openItems();
    open.sort();
    QStringList want{id(sale) + "=100", id(lined) + "=40"};
    want.sort();
    EXPECT_EQ(open, want);
    EXPECT_EQ(reverse(sale), 0);
    EXPECT_EQ(reverse(lined), 0);
    // A sale named only by a draft's settlement reverses.
    const qint64 other = postedSale(100);
    const qint64 draft = money(171, 100, 1);
    ASSERT_EQ(settle(draft, other, 100), 0);
    EXPECT_EQ(reverse(other), 0);
}

TEST_F(SettlementTest, ABatchPostedDraftKeepsItsSettlementAndIsCheckedAgain)
{
    const qint64 sale = postedSale(400, 4);
    const qint64 draft = money(171, 300, 1), late = money(171, 200, 1);
    ASSERT_EQ(settle(draft, sale, 300), 0);
    ASSERT_EQ(settle(late, sale, 200), 0) << "drafts bind nothing yet";
    EXPECT_EQ(openItems(), QStringList({id(sale) + "=400"}));

    // The draft list posts a copy (1021, -99) of each draft.
    const auto copyOf = [&](qint64 d) {
        const qint64 copy = c.call(disp::CopyDraftBill, {kAdmin, kCo, d, -99, QString(), QString(), -9}).answer.args.last().toLongLong();
        types[copy] = 171;
        return copy;
    };
    const qint64 copy = copyOf(draft);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(post(copy), 0);
    EXPECT_EQ(openItems(), QStringList({id(sale) + "=100"}));

    // The second draft's 200 no longer fits the 100 left: its post is refused with the
    // settlement's own code and leaves nothing.
    const qint64 lateCopy = copyOf(late);
    const QByteArray before = tableHash(server);
    EXPECT_EQ(post(lateCopy), -59);
    EXPECT_EQ(tableHash(server), before);
    // Deleting a draft takes its settlement along.
    EXPECT_EQ(c.result(disp::DeleteDraftBill, {kAdmin, kCo, QString(), 171, late, -9}), 0);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT 1 FROM tv_settle WHERE BillID = %1").arg(late)).isValid());
}

// The settlement calls act for the money bill's type: whoever may not open receipts reads no
// open items and no stored settlement; storing one needs the right of the save it belongs to,
// posting for a posted receipt and a draft's for a draft. A refused call stores nothing.
TEST_F(SettlementTest, TheCallsNeedTheRightsOfTheMoneyBillsType)
{
    const qint64 sale = postedSale(100);
    const qint64 receipt = postedReceipt(60);
    const qint64 draft = money(171, 40, 1);
    const QString none, viewer = testkit::rightsHolding({{171, 1}}), poster = testkit::rightsHolding({{171, 1}, {171, 3}}),
                        drafter = testkit::rightsHolding({{171, 1}, {171, 4}});
    const QVariantList open{kAdmin, kCo, QStringLiteral("C1"), QString(), QString(), QString(), 171, 0, 1, -9};
    const QVariantList wares{kAdmin, kCo, QStringLiteral("%"), 171, QStringLiteral("C1"), 0, 0, QString(), QString(), 0, -9};
    auto byBill = [&](qint64 bill, double amount) { return QVariantList{kAdmin, kCo, QStringLiteral("C1"), sale, bill, amount, 1, -9}; };
    auto byWare = [&](qint64 bill) {
        const qint64 line = server.scalar(QStringLiteral("SELECT BillDetailID FROM AAAAABB WHERE BillID = %1").arg(sale)).toLongLong();
        return QVariantList{kAdmin, kCo, QStringLiteral("C1"), sale, line, 115, QStringLiteral("W0"), bill, 0.0, 10.0, 1, -9};
    };
    const struct
    {
        const char* what;
        QString rights;
        int disp;
        QVariantList args;
        bool allowed;
    } rows[] = {
        {"open items without the receipts' right", none, disp::QueryUnsettledBills, open, false},
        {"open lines without it", none, disp::QueryMoneyLinkWares, wares, false},
        {"a stored settlement without it", none, disp::OpenBillSettlement, {kAdmin, kCo, receipt, 1, -9}, false},
        {"open items with it", viewer, disp::QueryUnsettledBills, open, true},
        {"a stored settlement with it", viewer, disp::OpenBillSettlement, {kAdmin, kCo, receipt, 1, -9}, true},
        {"a posted receipt's settlement without posting", viewer, disp::SaveBillSettlement, byBill(receipt, 20), false},
        {"by ware without posting", viewer, disp::SaveWareSettlement, byWare(receipt), false},
        {"a posted receipt's settlement by a drafter", drafter, disp::SaveBillSettlement, byBill(receipt, 20), false},
        {"a draft's settlement by a poster", poster, disp::SaveBillSettlement, byBill(draft, 20), false},
        {"a posted receipt's settlement by a poster", poster, disp::SaveBillSettlement, byBill(receipt, 20), true},
        {"by ware by a poster", poster, disp::SaveWareSettlement, byWare(receipt), true},
        {"a draft's settlement by a drafter", drafter, disp::SaveBillSettlement, byBill(draft, 20), true},
    };
    for (const auto& r : rows) {
        const int stored = server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_settle")).toInt();
        auto clerk = testkit::loginWithRights(server, c, r.rights);
        QVariantList a = r.args;
        a[0] = QStringLiteral("00001"); // the clerk acts as itself
        const int answer = clerk->result(r.disp, a);
        if (r.allowed) {
            EXPECT_EQ(answer, 0) << r.what;
        } else {
            EXPECT_EQ(answer, disp::kNoRight) << r.what;
            EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_settle")).toInt(), stored) << r.what;
        }
    }
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(BillID || '=' || Mode || ':' || JieSumTo) FROM (SELECT * FROM tv_settle "
                                           "ORDER BY SettleID)"))
                  .toString(),
              QStringLiteral("%1=0:-20.0,%1=1:10.0,%2=0:-20.0").arg(receipt).arg(draft));
}
