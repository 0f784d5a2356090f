// Posting the money bills through a real server (PostSavedBill): every type's lines against a table
// worked by hand, each bill balanced and the balances equal to the lines (accounts per company and
// over companies, partners per company and over companies); every refusal in one table with its
// out-value, each leaving every table as it was; the reversal and pair deletion of a receipt; a
// wage bill's year that is no member card; a partner's balances at a past date; a month's wages.
#include "args/MethodArgs.h"
#include "helper_bills.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, LongName) VALUES ('C1', '00000', 0, 'partner'), ('C2', '00000', 0, 'other'),
  ('CX', '00000', 1, 'a class');
INSERT INTO AAAAABY (SelfID, ParentID, LongName, Deleted) VALUES ('CD', '00000', 'gone', 1);
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, LongName, Deleted) VALUES ('000040000399999', '0000400003', 0, 'gone', 1);
)";

const QString kCash = QStringLiteral("0000100003");
const QString kBank = QStringLiteral("0000100004");
const QString kAsset = QStringLiteral("0000100002");
const QString kFreight = QStringLiteral("000040000300005"); // an expense leaf
const QString kService = QStringLiteral("000030000300003"); // an income leaf
const QString kWage = QStringLiteral("0000200006");
const QString kPreReceive = QStringLiteral("0000200007");
const QString kPrePay = QStringLiteral("0000100011");
const QString kDiscountAcc = QStringLiteral("000040000300006");

struct Money
{
    int orientation;
    QString account;
    double amount;
};

struct Bill
{
    Bill(int type, QList<Money> rows, QString client = QStringLiteral("C1"), int prepay = 0, QString date = QStringLiteral("2024-03-05"),
         QString person = QStringLiteral("E1"), QString branch = QString())
        : type(type), rows(std::move(rows)), client(std::move(client)), prepay(prepay), date(std::move(date)), person(std::move(person)),
          branch(std::move(branch))
    {
    }
    int type;
    QList<Money> rows;
    QString client;
    int prepay;
    QString date;
    QString person;
    QString branch;
};

class MoneyPostingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    qint64 store(const Bill& b)
    {
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, projectid, CompanyID, "
                                  "IsPrepareBill) VALUES (%1, %2, 3, '%3', '%4', '%5', '%6', '00001', %7)")
                       .arg(id)
                       .arg(b.type)
                       .arg(b.date, b.client, b.person, b.branch)
                       .arg(b.prepay));
        qint64 d = id;
        for (const Money& m : b.rows)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, ClientID, SumTo, "
                                      "DiscountSumTo, Orientation) VALUES (%1, %2, %3, '%4', '%5', %6, %6, %7)")
                           .arg(++d)
                           .arg(id)
                           .arg(b.type)
                           .arg(m.account, b.client)
                           .arg(m.amount)
                           .arg(m.orientation));
        return id;
    }
    QVariantList post(qint64 id, int type) { return postSaved(c, id, type); }
    int postCode(qint64 id, int type) { return post(id, type).value(args::PostSavedBill::Result).toInt(); }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    QString lines(qint64 id) { return billLines(server, id); }
    double imbalance(const QString& where) { return ledgerImbalance(server, where); }
    // The balances against the lines: accounts per company and over companies, partners per
    // company and over companies, each bill and the whole ledger balanced. Empty when all hold.
    QString brokenInvariants()
    {
        const QStringList checks{
            QStringLiteral("SELECT 'account ' || A.AccountID AS x FROM AAAAAAA A WHERE abs(A.SumTo - A.SumTo00 - (SELECT COALESCE(SUM(L.SumTo), 0) "
                           "FROM AAAAAAN L WHERE L.AccountID = A.AccountID AND L.CompanyID = A.CompanyID)) > 1e-6"),
            QStringLiteral("SELECT 'tree ' || T.SelfID AS x FROM AAAAAAC T WHERE T.NodeSum = 0 AND abs(T.SumTo - (SELECT COALESCE(SUM(A.SumTo), 0) "
                           "FROM AAAAAAA A WHERE A.AccountID = T.SelfID)) > 1e-6"),
            QStringLiteral("SELECT 'partner ' || W.ClientID AS x FROM AAAAABW W WHERE "
                           "abs(W.ReceiveSumTo - W.InitReceiveSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN L WHERE L.ClientID = "
                           "W.ClientID AND L.CompanyID = W.CompanyID AND L.AccountID = '0000100005')) > 1e-6 OR "
                           "abs(W.PayableSumTo - W.InitPayableSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN L WHERE L.ClientID = "
                           "W.ClientID AND L.CompanyID = W.CompanyID AND L.AccountID = '0000200001')) > 1e-6 OR "
                           "abs(W.PreReceiveSumTo - W.InitPreReceiveSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN L WHERE "
                           "L.ClientID = W.ClientID AND L.CompanyID = W.CompanyID AND L.AccountID = '0000200007')) > 1e-6 OR "
                           "abs(W.PrePayableSumTo - W.InitPrePayableSumTo - (SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN L WHERE "
                           "L.ClientID = W.ClientID AND L.CompanyID = W.CompanyID AND L.AccountID = '0000100011')) > 1e-6"),
            QStringLiteral("SELECT 'partner total ' || Y.SelfID AS x FROM AAAAABY Y WHERE abs(Y.ReceiveSumTo - (SELECT COALESCE(SUM(ReceiveSumTo), 0) "
                           "FROM AAAAABW W WHERE W.ClientID = Y.SelfID)) > 1e-6 OR abs(Y.PreReceiveSumTo - (SELECT "
                           "COALESCE(SUM(PreReceiveSumTo), 0) FROM AAAAABW W WHERE W.ClientID = Y.SelfID)) > 1e-6 OR "
                           "abs(Y.PayableSumTo - (SELECT COALESCE(SUM(PayableSumTo), 0) FROM AAAAABW W WHERE W.ClientID = Y.SelfID)) > 1e-6 "
                           "OR abs(Y.PrePayableSumTo - (SELECT COALESCE(SUM(PrePayableSumTo), 0) FROM AAAAABW W WHERE W.ClientID = Y.SelfID)) > 1e-6"),
            QStringLiteral("SELECT 'bill ' || BillID AS x FROM AAAAAAN GROUP BY BillID HAVING abs(SUM(CASE WHEN substr(AccountID, 1, 5) IN "
                           "('00001', '00004', '00006') THEN SumTo ELSE -SumTo END)) > 1e-6"),
        };
        return server.scalar(QStringLiteral("SELECT COALESCE(group_concat(x, ','), '') FROM (%1)")
                                 .arg(checks.join(QStringLiteral(" UNION ALL "))))
            .toString();
    }
    double partner(const char* column, const char* client = "C1")
    {
        return num(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM AAAAABW WHERE ClientID = '%2'").arg(QLatin1String(column), QLatin1String(client)));
    }
    testkit::TestServer server;
    RawClient c{server.port()};
    int nextId = 0;
};

} // namespace

// Every money type posts its rows on their sides and balances on the partner or the counter.
TEST_F(MoneyPostingTest, EveryTypeBooksTheLinesOfTheHandTable)
{
    const struct Case
    {
        const char* what;
        Bill bill;
        const char* lines;
        const char* balanceColumn; // the partner balance it moves, with the amount
        double moves;
    } cases[] = {
        {"receipt with discount", {171, {{1001, kCash, 295}, {1011, kDiscountAcc, 5}}},
         "1001:0000100003=295.00 1011:000040000300006=5.00 0:0000100005=-300.00", "ReceiveSumTo", -300},
        {"prepaid receipt", {171, {{1001, kBank, 100}}, QStringLiteral("C1"), 1}, "1001:0000100004=100.00 0:0000200007=100.00",
         "PreReceiveSumTo", 100},
        {"receipt from the advance", {171, {{1001, kPreReceive, 100}}}, "1001:0000200007=-100.00 0:0000100005=-100.00", "ReceiveSumTo",
         -100},
        {"receipt taken back", {171, {{1001, kCash, -30}}}, "1001:0000100003=-30.00 0:0000100005=30.00", "ReceiveSumTo", 30},
        {"payment with discount", {172, {{1001, kBank, 190}, {1011, kDiscountAcc, 10}}},
         "1001:0000100004=-190.00 1011:000040000300006=-10.00 0:0000200001=-200.00", "PayableSumTo", -200},
        {"prepayment", {172, {{1001, kBank, 50}}, QStringLiteral("C1"), 1}, "1001:0000100004=-50.00 0:0000100011=50.00",
         "PrePayableSumTo", 50},
        {"payment from the advance", {172, {{1001, kPrePay, 20}}}, "1001:0000100011=-20.00 0:0000200001=-20.00", "PayableSumTo", -20},
        {"cash expense", {173, {{1001, kFreight, 80}, {1010, kCash, 80}}, QString()}, "1001:000040000300005=80.00 1010:0000100003=-80.00",
         nullptr, 0},
        {"expense partly paid", {174, {{1001, kFreight, 100}, {1010, kCash, 30}}},
         "1001:000040000300005=100.00 1010:0000100003=-30.00 0:0000200001=70.00", "PayableSumTo", 70},
        {"expense without party", {174, {{1001, kFreight, 60}, {1010, kBank, 60}}, QString()},
         "1001:000040000300005=60.00 1010:0000100004=-60.00", nullptr, 0},
        {"other income", {175, {{1001, kService, 300}, {1010, kCash, 120}}},
         "1001:000030000300003=300.00 1010:0000100003=120.00 0:0000100005=180.00", "ReceiveSumTo", 180},
        {"bank deposit", {176, {{1001, kBank, 500}, {1010, kCash, 500}}, QString()}, "1001:0000100004=500.00 1010:0000100003=-500.00",
         nullptr, 0},
        {"staff loan", {177, {{1001, kBank, 200}}}, "1001:0000100004=-200.00 0:0000100005=200.00", "ReceiveSumTo", 200},
        {"staff repayment", {178, {{1001, kCash, 60}}}, "1001:0000100003=60.00 0:0000100005=-60.00", "ReceiveSumTo", -60},
        {"collection on delivery", {180, {{1001, kBank, 70}}}, "1001:0000100004=70.00 0:0000100005=-70.00", "ReceiveSumTo", -70},
        {"asset bought", {182, {{1001, kAsset, 1000}, {1010, kBank, 400}}},
         "1001:0000100002=1000.00 1010:0000100004=-400.00 0:0000200001=600.00", "PayableSumTo", 600},
        {"asset sold", {183, {{1001, kAsset, 1000}, {1010, kBank, 600}}},
         "1001:0000100002=-1000.00 1010:0000100004=600.00 0:0000100005=400.00", "ReceiveSumTo", 400},
        {"depreciation", {184, {{1001, kAsset, 100}}, QString()}, "1001:0000100002=-100.00 0:000040000300007=100.00", nullptr, 0},
        {"deferred expense", {185, {{1001, kBank, 1200}}, QString()}, "1001:0000100004=-1200.00 0:0000100007=1200.00", nullptr, 0},
        {"amortisation", {186, {{1001, kFreight, 100}}, QString()}, "1001:000040000300005=100.00 0:0000100007=-100.00", nullptr, 0},
        {"receivable up", {187, {{1001, kService, 40}}}, "1001:000030000300003=40.00 0:0000100005=40.00", "ReceiveSumTo", 40},
        {"receivable down", {188, {{1001, kFreight, 15}}}, "1001:000040000300005=15.00 0:0000100005=-15.00", "ReceiveSumTo", -15},
        {"payable up", {189, {{1001, kFreight, 25}}}, "1001:000040000300005=25.00 0:0000200001=25.00", "PayableSumTo", 25},
        {"payable down", {190, {{1001, kService, 35}}}, "1001:000030000300003=35.00 0:0000200001=-35.00", "PayableSumTo", -35},
        {"funds up", {191, {{1001, kService, 90}, {1010, kBank, 90}}, QString()}, "1001:000030000300003=90.00 1010:0000100004=90.00",
         nullptr, 0},
        {"funds down", {192, {{1001, kFreight, 20}, {1010, kCash, 20}}, QString()}, "1001:000040000300005=20.00 1010:0000100003=-20.00",
         nullptr, 0},
        {"wages paid", {193, {{1001, kWage, 5000}, {1010, kBank, 5000}}, QString()}, "1001:0000200006=-5000.00 1010:0000100004=-5000.00",
         nullptr, 0},
        {"wages allotted", {194, {{1001, kFreight, 3000}, {1010, kWage, 3000}}, QString()},
         "1001:000040000300005=3000.00 1010:0000200006=3000.00", nullptr, 0},
        {"shop payment", {228, {{1001, kBank, 40}}}, "1001:0000100004=-40.00 0:0000200001=-40.00", "PayableSumTo", -40},
        {"shop receipt", {229, {{1001, kBank, 45}, {1011, kDiscountAcc, 5}}},
         "1001:0000100004=45.00 1011:000040000300006=5.00 0:0000100005=-50.00", "ReceiveSumTo", -50},
    };
    QSet<int> typesSeen;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        typesSeen.insert(k.bill.type);
        const double before = k.balanceColumn ? partner(k.balanceColumn) : 0;
        const qint64 id = store(k.bill);
        const QVariantList r = post(id, k.bill.type);
        ASSERT_EQ(r.value(args::PostSavedBill::Result).toInt(), 0) << r.value(args::PostSavedBill::Out3).toString().toStdString();
        EXPECT_EQ(lines(id), QLatin1String(k.lines));
        EXPECT_NEAR(imbalance(QStringLiteral("BillID = %1").arg(id)), 0, 1e-9);
        if (k.balanceColumn)
            EXPECT_NEAR(partner(k.balanceColumn) - before, k.moves, 1e-9);
        EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(id)), 2);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(id)), 0);
        EXPECT_EQ(brokenInvariants(), QString());
        // Posted again: refused, nothing booked twice.
        EXPECT_EQ(postCode(id, k.bill.type), -104);
    }
    // All 24 types behind the money form.
    EXPECT_EQ(typesSeen.size(), 24);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft <> 2")), 0);
    EXPECT_NEAR(imbalance(QStringLiteral("1 = 1")), 0, 1e-9);
}

// Every refusal with its out-value; none leaves a trace in any table.
TEST_F(MoneyPostingTest, RefusalsChangeNothing)
{
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('StartDate', '2024-01-01');"
                              "INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed) VALUES "
                              "('2024', 1, '2024-01-01', '2024-12-31', 0)"));
    const struct Case
    {
        const char* what;
        Bill bill;
        int code;
        const char* out2; // client
        const char* out3; // account
        const char* setup;
    } cases[] = {
        {"books not opened", {171, {{1001, kCash, 10}}}, -11, "", "", "UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"},
        {"before the start", {171, {{1001, kCash, 10}}, QStringLiteral("C1"), 0, QStringLiteral("2023-12-31")}, -12, "", "", ""},
        {"outside the year", {171, {{1001, kCash, 10}}, QStringLiteral("C1"), 0, QStringLiteral("2025-02-01")}, -13, "", "", ""},
        {"receipt without party", {171, {{1001, kCash, 10}}, QString()}, -133, "", "", ""},
        {"loan without party", {177, {{1001, kCash, 10}}, QString()}, -133, "", "", ""},
        {"adjustment without party", {190, {{1001, kService, 10}}, QString()}, -133, "", "", ""},
        {"party a class", {172, {{1001, kCash, 10}}, QStringLiteral("CX")}, -133, "CX", "", ""},
        {"party deleted", {174, {{1001, kFreight, 10}}, QStringLiteral("CD")}, -133, "CD", "", ""},
        {"party unknown", {229, {{1001, kCash, 10}}, QStringLiteral("NOPE")}, -133, "NOPE", "", ""},
        {"staff unknown", {171, {{1001, kCash, 10}}, QStringLiteral("C1"), 0, QStringLiteral("2024-03-05"), QStringLiteral("EZ")}, -134, "", "", ""},
        {"department unknown",
         {171, {{1001, kCash, 10}}, QStringLiteral("C1"), 0, QStringLiteral("2024-03-05"), QStringLiteral("E1"), QStringLiteral("DZ")},
         -136, "", "", ""},
        {"account unknown", {171, {{1001, QStringLiteral("0000199999"), 10}}}, -5002, "", "0000199999", ""},
        {"stock account", {171, {{1001, QStringLiteral("0000100001"), 10}}}, -5002, "", "0000100001", ""},
        {"lent goods", {172, {{1001, QStringLiteral("0000100006"), 10}}}, -5002, "", "0000100006", ""},
        {"consigned goods", {173, {{1001, QStringLiteral("0000200003"), 10}, {1010, kCash, 10}}, QString()}, -5002, "", "0000200003", ""},
        {"goods sent out", {174, {{1001, QStringLiteral("0000100009"), 10}}}, -5002, "", "0000100009", ""},
        {"receivable on a receipt", {171, {{1001, QStringLiteral("0000100005"), 10}}}, -5002, "", "0000100005", ""},
        {"payment advance on a receipt", {171, {{1001, kPrePay, 10}}}, -5002, "", "0000100011", ""},
        {"receipt advance on a payment", {172, {{1001, kPreReceive, 10}}}, -5002, "", "0000200007", ""},
        {"advance without party", {176, {{1001, kPreReceive, 10}, {1010, kCash, 10}}, QString()}, -5002, "", "0000200007", ""},
        {"paid from the payable", {174, {{1001, kFreight, 10}, {1010, QStringLiteral("0000200001"), 10}}}, -5002, "", "0000200001", ""},
        {"account a class", {174, {{1001, QStringLiteral("0000400003"), 10}}}, -5003, "", "0000400003", ""},
        {"account deleted", {174, {{1001, QStringLiteral("000040000399999"), 10}}}, -5004, "", "000040000399999", ""},
        {"cash expense unpaid", {173, {{1001, kFreight, 80}}, QString()}, -8, "", "", ""},
        {"transfer unequal", {176, {{1001, kBank, 500}, {1010, kCash, 400}}, QString()}, -8, "", "", ""},
        {"party-less expense unequal", {174, {{1001, kFreight, 100}, {1010, kCash, 30}}, QString()}, -8, "", "", ""},
        {"party-less income unequal", {175, {{1001, kService, 100}}, QString()}, -8, "", "", ""},
        {"wages unequal", {193, {{1001, kWage, 5000}, {1010, kBank, 4000}}, QString()}, -8, "", "", ""},
        {"wage allotment unequal", {194, {{1001, kFreight, 5000}}, QString()}, -8, "", "", ""},
        {"funds unequal", {191, {{1001, kService, 5}, {1010, kBank, 6}}, QString()}, -8, "", "", ""},
        {"no amount", {171, {{1001, kCash, 0}}}, -8, "", "", ""},
        {"no rows", {187, {}}, -8, "", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const qint64 id = store(k.bill);
        if (*k.setup)
            server.sql(QString::fromLatin1(k.setup));
        const QByteArray hash = tableHash(server);
        const QVariantList r = post(id, k.bill.type);
        EXPECT_EQ(r.value(args::PostSavedBill::Result).toInt(), k.code);
        EXPECT_EQ(r.value(args::PostSavedBill::Out2).toString(), QLatin1String(k.out2));
        EXPECT_EQ(r.value(args::PostSavedBill::Out3).toString(), QLatin1String(k.out3));
        EXPECT_EQ(tableHash(server), hash);
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
    }
}

// A reversed receipt gives the receivable back and its copy shows every line negated; the pair
// deleted leaves the books as before the receipt.
TEST_F(MoneyPostingTest, ReceiptReversedAndDeleted)
{
    const qint64 id = store({171, {{1001, kCash, 295}, {1011, kDiscountAcc, 5}}});
    ASSERT_EQ(postCode(id, 171), 0);
    EXPECT_DOUBLE_EQ(partner("ReceiveSumTo"), -300);
    // Opened in 'D': the entered rows in their order with the account names, then the generated line.
    ASSERT_EQ(c.result(disp::OpenBillDetail, {kAdmin, QStringLiteral("00001"), QStringLiteral("<BILL_ACC>"), id, -9}), 0);
    QStringList opened;
    for (const QVariantMap& m : testkit::rowsOf(c.fetch(QStringLiteral("QueryProvider"))))
        opened << m.value("orientation").toString() + QLatin1Char(':') + m.value("alongname").toString() + QLatin1Char('=')
                + QString::number(m.value("sumto").toDouble());
    EXPECT_EQ(opened.join(QLatin1Char(' ')), QStringLiteral("1001:现金=295 1011:优惠=5 0:应收账款=-300"));
    const QVariantList r =
        c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9}).answer.args;
    ASSERT_EQ(r.value(7).toInt(), 0);
    EXPECT_DOUBLE_EQ(partner("ReceiveSumTo"), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '0000100003'")), 0);
    const qint64 copy = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE RedOfBillID = %1").arg(id)).toLongLong();
    ASSERT_GT(copy, 0);
    EXPECT_EQ(lines(copy), QStringLiteral("1001:0000100003=-295.00 1011:000040000300006=-5.00 0:0000100005=300.00"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Abolish FROM AAAAABG WHERE BillID = %1").arg(copy)).toString(), QStringLiteral("T"));
    EXPECT_EQ(brokenInvariants(), QString());
    // Posting either again is refused.
    EXPECT_EQ(postCode(id, 171), -104);
    // The pair deleted from the list.
    EXPECT_EQ(c.call(disp::DeleteDraftBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV_PC_"), 171, id, -9}).answer.args.value(5).toInt(), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")), 0);
    EXPECT_DOUBLE_EQ(partner("ReceiveSumTo"), 0);
    EXPECT_EQ(brokenInvariants(), QString());
}

// A wage bill keeps its year where a sale keeps its card: posting and reversing it leave the card
// of that number alone.
TEST_F(MoneyPostingTest, WageYearIsNoMemberCard)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACW (CardID, NowSumTo, IntegralSumValue) VALUES (2024, 7, 3)"));
    const qint64 id = store({193, {{1001, kWage, 5000}, {1010, kBank, 5000}}, QString()});
    server.sql(QStringLiteral("UPDATE AAAAABG SET VipCardID = 2024, VIPDisCount = 3 WHERE BillID = %1").arg(id));
    ASSERT_EQ(postCode(id, 193), 0);
    ASSERT_EQ(c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9})
                  .answer.args.value(7)
                  .toInt(),
              0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT NowSumTo || '/' || IntegralSumValue FROM AAAAACW WHERE CardID = 2024")).toString(),
              QStringLiteral("7.0/3.0"));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAACQ")), 0);
}

// GetClientAccountBalance "Client": the net receivable and advance now and at the end of a past
// day; a kind there is no balance of is refused.
TEST_F(MoneyPostingTest, PartnerBalanceAtADate)
{
    auto post = [&](Bill b) { ASSERT_EQ(postCode(store(b), b.type), 0); };
    post({187, {{1001, kService, 40}}, QStringLiteral("C1"), 0, QStringLiteral("2024-03-05")});
    post({189, {{1001, kFreight, 12}}, QStringLiteral("C1"), 0, QStringLiteral("2024-03-06")});
    post({188, {{1001, kFreight, 15}}, QStringLiteral("C1"), 0, QStringLiteral("2024-03-20")});
    post({171, {{1001, kCash, 100}}, QStringLiteral("C1"), 1, QStringLiteral("2024-03-20")});
    post({187, {{1001, kService, 999}}, QStringLiteral("C2"), 0, QStringLiteral("2024-03-01")});
    auto balance = [&](const QString& kind, const QString& client, const QString& date) {
        const auto a = c.call(disp::GetClientAccountBalance, {kAdmin, QStringLiteral("00001"), kind, QStringLiteral("0000200001"),
                                                              QString(), client, QString(), QString(), QString(), date, 0.0, 0.0, 0.0})
                           .answer;
        return QStringLiteral("%1 %2 %3 ret %4")
            .arg(a.args.value(10).toDouble())
            .arg(a.args.value(11).toDouble())
            .arg(a.args.value(12).toDouble())
            .arg(a.ret.value_or(QVariant()).toInt());
    };
    EXPECT_EQ(balance(QStringLiteral("Client"), QStringLiteral("C1"), QString()), QStringLiteral("13 100 13 ret 0"));
    EXPECT_EQ(balance(QStringLiteral("Client"), QStringLiteral("C1"), QStringLiteral("2024-03-19")), QStringLiteral("28 0 28 ret 0"));
    EXPECT_EQ(balance(QStringLiteral("Client"), QStringLiteral("C1"), QStringLiteral("2024-03-05")), QStringLiteral("40 0 40 ret 0"));
    EXPECT_EQ(balance(QStringLiteral("Client"), QStringLiteral("C1"), QStringLiteral("2024-03-04")), QStringLiteral("0 0 0 ret 0"));
    EXPECT_EQ(balance(QStringLiteral("Client"), QStringLiteral("C2"), QStringLiteral("2024-03-20")), QStringLiteral("999 0 999 ret 0"));
    EXPECT_EQ(balance(QStringLiteral("Nothing"), QStringLiteral("C1"), QString()), QStringLiteral("0 0 0 ret -1"));
}

// GetMonthWage: 0 while there is no salary table; then the month's actual salaries.
TEST_F(MoneyPostingTest, MonthWage)
{
    auto wage = [&](const QVariant& year, const QVariant& month) {
        return c.call(disp::GetMonthWage, {kAdmin, QStringLiteral("00001"), year, month, 0.0}).answer.args.value(4).toDouble();
    };
    EXPECT_DOUBLE_EQ(wage(2024, 3), 0);
    server.sql(QStringLiteral("INSERT INTO AAAAADQ (SalaryYear, SalaryMonth, EemployeeID, ActualSalary) VALUES ('2024', '03', 'E1', 3000.5), "
                              "('2024', '03', 'E2', 1999.5), ('2024', '04', 'E1', 7), ('2023', '03', 'E1', 11)"));
    EXPECT_DOUBLE_EQ(wage(2024, 3), 5000);
    EXPECT_DOUBLE_EQ(wage(QStringLiteral("2024"), QStringLiteral("4")), 7);
    EXPECT_DOUBLE_EQ(wage(2025, 1), 0);
}
