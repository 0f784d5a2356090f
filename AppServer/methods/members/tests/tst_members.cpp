// The member-card methods through a real server: every refusal code of the card check in one
// table; stored value to the cent (top-up posts a balanced receipt 171 for the card, spending stops
// at balance + overdraft, bad input changes nothing); two clients spending one card at once never
// pass the overdraft; passwords are checked and never leave the server; card numbers are unique
// and type bands may not overlap; posting a card sale earns points, adds to the accumulated sum
// and takes free uses, and reversing it gives them and the stored value back once (undoing the
// reversal takes them again); member prices,
// promotions and the sealed card key.
#include "args/MethodArgs.h"
#include "../../bills/tests/helper_bills.h"
#include <QDate>
#include <QTime>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace billtest;
using testkit::RawClient;

namespace {

const QString kCo = QStringLiteral("00001");

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'member'), ('S1', '00000', 'supplier');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, MemberPrice2, VipMemberDis2) VALUES ('W0', '00000', 'tea', 8.5, 0),
  ('W1', '00000', 'wash', 0, 85);
INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, IsSaveCard, SetPerMoney, SetIntegral, PriceField)
  VALUES (1, 'gold', 90, 1, 1, 10, 1, 'MemberPrice2');
INSERT INTO AAAACFF (CardTypeID, WareID, FreeCount) VALUES (1, 'W1', 3);
)";

class MembersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    QVariantList call(RawClient& cl, int disp, QVariantList a) { return cl.call(disp, std::move(a)).answer.args; }
    QVariantList call(int disp, QVariantList a) { return call(c, disp, std::move(a)); }
    qint64 issue(const QString& number, double overdraft = 20, const QString& password = QStringLiteral("123456"))
    {
        namespace A = args::SaveMemberCard;
        QVariantList a(A::Count, QString());
        a[A::OperatorID] = kAdmin;
        a[A::CompanyID] = kCo;
        a[A::Mode] = QStringLiteral("A");
        a[A::CardID] = 0;
        a[A::CardNo] = number;
        a[A::MemberTypeID] = 1;
        a[A::ClientID] = QStringLiteral("C1");
        a[A::Password] = password;
        a[A::Discount] = 0;
        a[A::LimitOverdrawMoney] = overdraft;
        a[A::CardState] = 0;
        a[A::CarID] = 0;
        a[A::Result] = -9;
        return call(disp::SaveMemberCard, a).value(A::Result).toLongLong();
    }
    QVariantList value(RawClient& cl, qint64 card, double amount, int kind, qint64 bill = 0)
    {
        // Answered as balance, log id and result at 6, 7 and 8 (the sale key's place left out).
        QVariantList r = call(cl, disp::ChangeStoredValue, {kAdmin, kCo, card, amount, kind, bill, QString(), 0.0, 0, -9});
        r.removeAt(6);
        return r;
    }
    QVariantList value(qint64 card, double amount, int kind, qint64 bill = 0) { return value(c, card, amount, kind, bill); }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    // Stores and posts a bill of one goods row.
    qint64 posted(int type, const char* ware, double q, double amount, qint64 card = 0, bool free = false)
    {
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID, VipCardID) "
                                  "VALUES (%1, %2, 1, '2024-03-05', 'C1', 'K1', '00001', %3)")
                       .arg(id)
                       .arg(type)
                       .arg(card));
        server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation, "
                                  "IsCardFreeWare) VALUES (%1, %1 - 1, '%2', %3, %4, %4, 1001, %5)")
                       .arg(id + 1)
                       .arg(QLatin1String(ware))
                       .arg(q)
                       .arg(amount)
                       .arg(free ? 1 : 0));
        const auto r = call(disp::PostSavedBill, {kAdmin, kCo, QStringLiteral("MV"), id, type, 0, 0, -9, QString(), QString(),
                                                  QString(), QString()});
        EXPECT_EQ(r.value(args::PostSavedBill::Result).toInt(), 0);
        return id;
    }
    testkit::TestServer server;
    RawClient c{server.port()};
    int nextId = 0;
};

TEST_F(MembersTest, CardCheckAnswersEachRefusal)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString later = QTime::currentTime().addSecs(7200).toString(QStringLiteral("HH:mm"));
    const QString later2 = QTime::currentTime().addSecs(9000).toString(QStringLiteral("HH:mm"));
    server.sql(QStringLiteral(
        "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, LimitSumTo) VALUES (2, 'limited', 80, 100);"
        "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, LimitCount) VALUES (3, 'counted', 5);"
        "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, LimitUserBegin, LimitUserEnd) VALUES (4, 'hours', '%1', '%2');"
        "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, CardState, EndDate, Discount, LastCount) VALUES "
        "(11, 'ok', 1, 0, '', 95, 0), (12, 'lost', 1, 1, '', 0, 0), (13, 'old', 1, 0, '2020-01-01', 0, 0), "
        "(14, 'lim', 2, 0, '', 0, 0), (15, 'cnt', 3, 0, '', 0, 0), (16, 'hrs', 4, 0, '', 0, 0);"
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, VipCardID, SumTo) VALUES (900, 115, 2, '%3', 14, 70)")
                   .arg(later, later2, today));
    const struct { qint64 card; double amount; int code; double second; } cases[] = {
        {11, 50, 0, 95}, {99, 50, -1, 0}, {12, 50, -2, 90}, {13, 50, -3, 90},
        {14, 20, 0, 80}, {14, 40, -4, 100}, {15, 10, -5, 0}, {16, 10, -6, 0},
    };
    for (const auto& t : cases) {
        const auto r = call(disp::GetMemberCard, {kAdmin, kCo, t.amount, t.card, 0, -9});
        EXPECT_EQ(r.value(5).toInt(), t.code) << t.card;
        EXPECT_DOUBLE_EQ(r.value(4).toDouble(), t.second) << t.card;
    }
}

TEST_F(MembersTest, StoredValueToTheCentAndTopUpPostsAReceipt)
{
    const qint64 card = issue(QStringLiteral("N1"));
    ASSERT_GT(card, 0);
    // A type without a number pattern numbers by date (a new set gives every type one).
    server.sql(QStringLiteral("UPDATE AAAAABQ SET SNFormat = '' WHERE BillType = 171"));
    auto r = value(card, 100, 1);
    ASSERT_EQ(r.value(8).toInt(), 0);
    EXPECT_DOUBLE_EQ(r.value(6).toDouble(), 100);
    // The receipt: a posted 171 for the card, cash against the member's advance receipts.
    const qint64 receipt = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 171 AND VipCardID = %1").arg(card)).toLongLong();
    ASSERT_GT(receipt, 0);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(receipt)), 2);
    // Numbered in the receipts' series: dated by default, by the type's own format when it has one.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = %1").arg(receipt)).toString(), today + QStringLiteral("0001"));
    server.sql(QStringLiteral("UPDATE AAAAABQ SET SNFormat = '\"SK\"[000]' WHERE BillType = 171"));
    ASSERT_EQ(value(card, 1, 1).value(8).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillType = 171 AND BillID > %1").arg(receipt)).toString(),
              QStringLiteral("SK002"));
    ASSERT_EQ(value(card, -1, 2).value(8).toInt(), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAN WHERE BillID = %1 AND AccountID = '0000100003'").arg(receipt)), 100);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAN WHERE BillID = %1 AND AccountID = '0000200007' AND ClientID = 'C1'")
                             .arg(receipt)),
                     100);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '0000100003'")), 100);
    // Spending: 150 passes balance 100 + overdraft 20; 120 does not; bad kinds and amounts change nothing.
    const QString before = server.rowsDigest();
    EXPECT_EQ(value(card, -150, 3).value(8).toInt(), -3);
    EXPECT_EQ(value(card, 50, 3).value(8).toInt(), -1);
    EXPECT_EQ(value(card, -5, 9).value(8).toInt(), -1);
    EXPECT_EQ(value(card, 0.001, 1).value(8).toInt(), -1);
    EXPECT_EQ(value(777, -5, 3).value(8).toInt(), -1);
    EXPECT_EQ(value(card, -150, 2).value(8).toInt(), -3);
    EXPECT_EQ(server.rowsDigest(), before);
    r = value(card, -120.004, 3, 55);
    ASSERT_EQ(r.value(8).toInt(), 0);
    EXPECT_DOUBLE_EQ(r.value(6).toDouble(), -20);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)), -20);
    EXPECT_EQ(num(QStringLiteral("SELECT UseCount FROM AAAAACW WHERE CardID = %1").arg(card)), 1);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(SumTo) FROM AAAAACR WHERE CardID = %1").arg(card)), -20);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT Balance FROM AAAAACR WHERE LogID = %1").arg(r.value(7).toLongLong())), -20);
    // A lost card takes no new business, but a correction of one entry still lands, exactly and
    // once; a refund gives back no more than its bill took.
    ASSERT_EQ(call(disp::SetCardState, {kAdmin, kCo, card, 1, -9}).value(4).toInt(), 0);
    EXPECT_EQ(value(card, -1, 3).value(8).toInt(), -2);
    EXPECT_EQ(value(card, 121, 4, 55).value(8).toInt(), -1);
    EXPECT_EQ(value(card, 100, 5, r.value(7).toLongLong()).value(8).toInt(), -1);
    EXPECT_EQ(value(card, 120, 5, r.value(7).toLongLong()).value(8).toInt(), 0);
    EXPECT_EQ(value(card, 120, 5, r.value(7).toLongLong()).value(8).toInt(), -1);
    EXPECT_EQ(value(card, 1, 4, 55).value(8).toInt(), -1);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)), 100);
}

// A return paid back onto the card (kind 8) credits at most the advance-receipt row of that return
// (a till's retail record or a return sale bill), in parts or whole, never twice, with no cash
// receipt; a sale, a return without such a row and a negative amount are refused.
TEST_F(MembersTest, AReturnCreditsTheCardUpToItsAdvanceReceiptRow)
{
    const qint64 card = issue(QStringLiteral("R1"));
    ASSERT_GT(card, 0);
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABK (BillID, BillType, Draft, Date) VALUES (501, 118, 3, '2024-03-05'), (502, 117, 3, '2024-03-05'),"
        " (503, 118, 3, '2024-03-05');"
        "INSERT INTO AAAAAAZ (BillDetailID, BillID, AccountID, SumTo, Orientation) VALUES (5011, 501, '0000200007', 116, 1010),"
        " (5012, 501, '0000100003', 10, 1010), (5021, 502, '0000200007', 50, 1010), (5031, 503, '0000100003', 30, 1010);"
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID) VALUES (601, 116, 1, '2024-03-05', 'C1');"
        "INSERT INTO AAAAAAR (BillDetailID, BillID, AccountID, SumTo, Orientation) VALUES (6011, 601, '0000200007', 40, 1010)"));
    const double receipts = num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 171"));
    const struct
    {
        const char* what;
        double amount;
        qint64 bill;
        int code;
        double balance;   // the card's books after
    } cases[] = {
        {"over the return's card row", 116.01, 501, -1, 0},
        {"part of it", 100, 501, 0, 100},
        {"the rest", 16, 501, 0, 116},
        {"nothing is left", 0.01, 501, -1, 116},
        {"a sale's record", 10, 502, -1, 116},
        {"a return paid in cash", 10, 503, -1, 116},
        {"no bill", 10, 0, -1, 116},
        {"a negative credit", -10, 501, -1, 116},
        {"a return sale bill", 40, 601, 0, 156},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(value(card, t.amount, 8, t.bill).value(8).toInt(), t.code) << t.what;
        EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)), t.balance) << t.what;
    }
    // The log names each return's type; no receipt of cash was made.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind = 8 AND BillID = 501 AND BillType = 118").arg(card)), 2);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind = 8 AND BillID = 601 AND BillType = 116").arg(card)), 1);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 171")), receipts);
}

// A posted return of 116 credited onto the card: its reversal takes the credit back, undoing the
// reversal gives it again, once each way; a reversal the card can no longer pay is refused.
TEST_F(MembersTest, AReversedCardCreditedReturnTakesTheCreditBackAndItsUndoGivesIt)
{
    const qint64 card = issue(QStringLiteral("R2"));
    ASSERT_GT(card, 0);
    posted(112, "W0", 10, 50);
    const qint64 ret = (nextId + 1) * 100;
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID, VipCardID) "
                              "VALUES (%1, 116, 1, '2024-03-05', 'C1', 'K1', '00001', %2);"
                              "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Orientation) "
                              "VALUES (%1 + 1, %1, 'W0', 4, 116, 116, 1001);"
                              "INSERT INTO AAAAAAR (BillDetailID, BillID, AccountID, SumTo, Orientation) VALUES (%1 + 2, %1, '0000200007', 116, 1010)")
                   .arg(ret)
                   .arg(card));
    ++nextId;
    ASSERT_EQ(value(card, 116, 8, ret).value(8).toInt(), 0);
    ASSERT_EQ(call(disp::PostSavedBill, {kAdmin, kCo, QStringLiteral("MV"), ret, 116, 0, 0, -9, QString(), QString(), QString(), QString()})
                  .value(args::PostSavedBill::Result)
                  .toInt(),
              0);
    auto books = [&] { return num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)); };
    auto reverse = [&](qint64 id) {
        return call(disp::RedReverseBill, {kAdmin, kCo, id, QString(), QString(), QString(), QString(), -9}).value(7).toInt();
    };
    auto copyOf = [&](qint64 id) { return server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(id)).toLongLong(); };
    EXPECT_DOUBLE_EQ(books(), 116);
    ASSERT_EQ(reverse(ret), 0);
    EXPECT_DOUBLE_EQ(books(), 0);
    ASSERT_EQ(reverse(copyOf(ret)), 0);
    EXPECT_DOUBLE_EQ(books(), 116);
    // Spent meanwhile beyond what the overdraft covers: the reversal cannot take the credit back.
    ASSERT_EQ(value(card, -110, 3, 99).value(8).toInt(), 0);
    const QString before = server.rowsDigest();
    EXPECT_EQ(reverse(ret), -3);
    EXPECT_EQ(server.rowsDigest(), before);
    EXPECT_DOUBLE_EQ(books(), 6);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE BillID = %1 AND Kind IN (6, 7)").arg(ret)), 2);
}

// A till's draft sale that its card paid for, deleted: the card gets the charge back (kind 4), once,
// marked as owed to the chip until a till writes it there; a draft of another form keeps its log.
TEST_F(MembersTest, ADeletedTillDraftGivesItsCardChargeBackOwedToTheChip)
{
    const qint64 card = issue(QStringLiteral("R3"));
    ASSERT_EQ(value(card, 100, 1).value(8).toInt(), 0);
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, IsRetailBill) VALUES "
                              "(701, 115, 1, '2024-03-05', 'C1', 1), (702, 115, 1, '2024-03-05', 'C1', 0)"));
    ASSERT_EQ(value(card, -60, 3, 701).value(8).toInt(), 0);
    ASSERT_EQ(value(card, -10, 3, 702).value(8).toInt(), 0);
    auto books = [&] { return num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)); };
    auto drop = [&](qint64 id) { return call(disp::DeleteDraftBill, {kAdmin, kCo, QStringLiteral("K"), 115, id, -9}).value(5).toInt(); };
    EXPECT_DOUBLE_EQ(books(), 30);
    ASSERT_EQ(drop(701), 0);
    EXPECT_DOUBLE_EQ(books(), 90);
    const qint64 owed = server.scalar(QStringLiteral("SELECT LogID FROM AAAAACR WHERE BillID = 701 AND Kind = 4 AND SumTo = 60 AND ChipOwed = 1")).toLongLong();
    ASSERT_GT(owed, 0);
    ASSERT_EQ(drop(702), 0);
    EXPECT_DOUBLE_EQ(books(), 90);
    // Written to the chip once; another card's or an unmarked entry is refused.
    auto mark = [&](qint64 c, qint64 log) { return call(disp::MarkCardChipWritten, {kAdmin, kCo, c, log, -9}).value(4).toInt(); };
    EXPECT_EQ(mark(card + 1, owed), -1);
    EXPECT_EQ(mark(card, owed), 0);
    EXPECT_EQ(mark(card, owed), -1);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE ChipOwed = 1")), 0);
}

TEST_F(MembersTest, TwoClientsSpendingOneCardNeverPassTheOverdraft)
{
    const qint64 card = issue(QStringLiteral("N2"));
    ASSERT_EQ(value(card, 100, 1).value(8).toInt(), 0);
    RawClient other{server.port()};
    other.openSet(server.accountSet());
    std::atomic<int> passed{0};
    auto spend = [&](RawClient* cl) {
        for (int i = 0; i < 6; ++i)
            if (value(*cl, card, -25, 3).value(8).toInt() == 0)
                ++passed;
    };
    std::thread a(spend, &c), b(spend, &other);
    a.join();
    b.join();
    EXPECT_EQ(passed.load(), 4); // 4 x 25 = 100 of 120; a fifth would pass the overdraft
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(SumTo) FROM AAAAACR WHERE CardID = %1").arg(card)), 0);
}

TEST_F(MembersTest, PasswordsAreCheckedAndNeverLeaveTheServer)
{
    const qint64 card = issue(QStringLiteral("N3"));
    EXPECT_EQ(call(disp::VerifyCardPassword, {kAdmin, kCo, card, QStringLiteral("123456"), -9}).value(4).toInt(), 0);
    EXPECT_EQ(call(disp::VerifyCardPassword, {kAdmin, kCo, card, QStringLiteral("654321"), -9}).value(4).toInt(), -1);
    EXPECT_FALSE(server.scalar(QStringLiteral("SELECT Password FROM AAAAACW WHERE CardID = %1").arg(card)).toString().contains(QStringLiteral("123456")));
    EXPECT_EQ(call(disp::ChangeCardPassword, {kAdmin, kCo, card, QStringLiteral("bad"), QStringLiteral("9"), -9}).value(5).toInt(), -1);
    EXPECT_EQ(call(disp::ChangeCardPassword, {kAdmin, kCo, card, QStringLiteral("123456"), QStringLiteral("9"), -9}).value(5).toInt(), 0);
    EXPECT_EQ(call(disp::VerifyCardPassword, {kAdmin, kCo, card, QStringLiteral("9"), -9}).value(4).toInt(), 0);
    // The card row: its type's rule along, the password only as a flag.
    ASSERT_EQ(call(disp::OpenMemberCard, {kAdmin, kCo, QStringLiteral(" N3 "), false, -9}).value(4).toInt(), 0);
    const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("cardid")).toLongLong(), card);
    EXPECT_EQ(rows[0].value(QStringLiteral("issavecard")).toInt(), 1);
    EXPECT_DOUBLE_EQ(rows[0].value(QStringLiteral("setpermoney")).toDouble(), 10);
    EXPECT_EQ(rows[0].value(QStringLiteral("haspassword")).toInt(), 1);
    EXPECT_FALSE(rows[0].contains(QStringLiteral("password")));
    EXPECT_EQ(call(disp::OpenMemberCard, {kAdmin, kCo, QStringLiteral("nope"), false, -9}).value(4).toInt(), -1);
}

TEST_F(MembersTest, NumbersAreUniqueAndBandsDoNotOverlap)
{
    const qint64 card = issue(QStringLiteral("N4"));
    ASSERT_GT(card, 0);
    EXPECT_EQ(issue(QStringLiteral("N4")), -4);
    EXPECT_EQ(issue(QString()), -1);
    namespace T = args::SaveMemberType;
    QVariantList t(T::Count, 0);
    t[T::OperatorID] = kAdmin;
    t[T::CompanyID] = kCo;
    t[T::Mode] = QStringLiteral("A");
    t[T::MemberTypeName] = QStringLiteral("silver");
    t[T::Discount] = 95;
    t[T::HourBegin] = t[T::HourEnd] = t[T::PriceField] = t[T::FreeWares] = QString();
    t[T::Bands] = QStringLiteral("0,99.99,100;100,499.99,95;400,1000,90");
    t[T::Result] = -9;
    EXPECT_EQ(call(disp::SaveMemberType, t).value(T::Result).toInt(), -3);
    t[T::PriceField] = QStringLiteral("LongName; DROP TABLE AAAAACW");
    t[T::Bands] = QStringLiteral("0,99.99,100");
    EXPECT_EQ(call(disp::SaveMemberType, t).value(T::Result).toInt(), -1);
    t[T::PriceField] = QStringLiteral("MemberPrice1");
    t[T::Bands] = QStringLiteral("0,99.99,100;100,499.99,95;500,1000,90");
    // The type's free uses: a known ware once each, at least one use.
    for (const char* bad : {"W1,2;W1,3", "NOPE,1", "W1,0", "W1", "W1,x"}) {
        t[T::FreeWares] = QLatin1String(bad);
        EXPECT_EQ(call(disp::SaveMemberType, t).value(T::Result).toInt(), -1) << bad;
    }
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAACZ")), 1);
    t[T::FreeWares] = QStringLiteral("W0,2; W1,5");
    const qint64 type = call(disp::SaveMemberType, t).value(T::Result).toLongLong();
    ASSERT_GT(type, 1);
    EXPECT_EQ(num(QStringLiteral("SELECT DiscountRate FROM AAAAACY WHERE MemberTypeID = %1 AND 250 BETWEEN DiscountBegin AND DiscountEnd")
                      .arg(type)),
              95);
    auto grants = [&] {
        return server.scalar(QStringLiteral("SELECT group_concat(WareID || ':' || FreeCount, ' ') FROM (SELECT * FROM AAAACFF "
                                            "WHERE CardTypeID = %1 ORDER BY WareID)").arg(type)).toString();
    };
    EXPECT_EQ(grants(), QStringLiteral("W0:2 W1:5"));
    // Changed, the type grants what it is saved with; the first type keeps its own.
    t[T::Mode] = QStringLiteral("M");
    t[T::MemberTypeID] = type;
    t[T::FreeWares] = QStringLiteral("W1,1");
    ASSERT_EQ(call(disp::SaveMemberType, t).value(T::Result).toLongLong(), type);
    EXPECT_EQ(grants(), QStringLiteral("W1:1"));
    EXPECT_EQ(num(QStringLiteral("SELECT FreeCount FROM AAAACFF WHERE CardTypeID = 1 AND WareID = 'W1'")), 3);
}

TEST_F(MembersTest, PostingEarnsAndReversalGivesBackOnce)
{
    const qint64 card = issue(QStringLiteral("N5"));
    ASSERT_EQ(value(card, 100, 1).value(8).toInt(), 0);
    posted(112, "W0", 10, 50);
    posted(112, "W1", 10, 50);
    // The till charges before the post; the post books points (1 per 10, 5 carried), the sum and
    // a free use.
    const qint64 sale = (nextId + 1) * 100;
    ASSERT_EQ(value(card, -40, 3, sale).value(8).toInt(), 0);
    posted(115, "W0", 2, 45, card);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT IntegralSumValue FROM AAAAACW WHERE CardID = %1").arg(card)), 4);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT IntegralLastSumTo FROM AAAAACW WHERE CardID = %1").arg(card)), 5);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT NowSumTo FROM AAAAACW WHERE CardID = %1").arg(card)), 45);
    posted(115, "W1", 1, 0, card, true);
    EXPECT_EQ(num(QStringLiteral("SELECT FreeCount FROM AAAACFG WHERE VipCardID = %1 AND WareID = 'W1'").arg(card)), 2);
    // Reversed: the 40 back, the points off; a second reversal after undoing credits nothing more.
    auto reverse = [&](qint64 id) {
        return call(disp::RedReverseBill, {kAdmin, kCo, id, QString(), QString(), QString(), QString(), -9}).value(7).toInt();
    };
    ASSERT_EQ(reverse(sale), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)), 100);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT IntegralSumValue FROM AAAAACW WHERE CardID = %1").arg(card)), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT NowSumTo FROM AAAAACW WHERE CardID = %1").arg(card)), 0);
    // Undoing the reversal takes all of it again; reversing once more gives it back once.
    auto state = [&] {
        return QStringList{server.scalar(QStringLiteral("SELECT BalanceMoney || '/' || IntegralSumValue || '/' || NowSumTo FROM AAAAACW "
                                                        "WHERE CardID = %1").arg(card)).toString(),
                           server.scalar(QStringLiteral("SELECT FreeCount FROM AAAACFG WHERE VipCardID = %1 AND WareID = 'W1'").arg(card))
                               .toString()}
            .join(QLatin1Char(' '));
    };
    auto copyOf = [&](qint64 id) {
        return server.scalar(QStringLiteral("SELECT RedBillID FROM AAAAABG WHERE BillID = %1").arg(id)).toLongLong();
    };
    const qint64 freeBill = nextId * 100;
    EXPECT_EQ(state(), QStringLiteral("100.0/0.0/0.0 2"));
    ASSERT_EQ(reverse(freeBill), 0);
    EXPECT_EQ(state(), QStringLiteral("100.0/0.0/0.0 3"));
    ASSERT_EQ(reverse(copyOf(sale)), 0);
    ASSERT_EQ(reverse(copyOf(freeBill)), 0);
    EXPECT_EQ(state(), QStringLiteral("60.0/4.0/45.0 2"));
    ASSERT_EQ(reverse(sale), 0);
    ASSERT_EQ(reverse(freeBill), 0);
    EXPECT_EQ(state(), QStringLiteral("100.0/0.0/0.0 3"));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(SumTo) FROM AAAAACR WHERE BillID = %1").arg(sale)), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT SUM(Points) FROM AAAAACQ WHERE BillID = %1").arg(sale)), 0);
    // An undo the card can no longer pay for is refused and changes nothing.
    ASSERT_EQ(value(card, -100, 2).value(8).toInt(), 0);
    ASSERT_EQ(value(card, -15, 3, 99).value(8).toInt(), 0); // spent elsewhere, 5 of overdraft left
    const QString before = state();
    EXPECT_EQ(reverse(copyOf(sale)), -3);
    EXPECT_EQ(state(), before);
    EXPECT_GT(copyOf(sale), 0);
    // Neither kind is the client's to book.
    value(card, 10, 6, sale);
    value(card, -10, 7, sale);
    EXPECT_EQ(state(), before);
}

TEST_F(MembersTest, PricesPromotionsPointsAndTheSealedKey)
{
    const qint64 card = issue(QStringLiteral("N6"));
    auto price = [&](const char* ware, double def, int mode) {
        return call(disp::GetMemberWarePrice, {kAdmin, kCo, card, QLatin1String(ware), QString(), def, mode, 0.0, -9}).value(7).toDouble();
    };
    EXPECT_DOUBLE_EQ(price("W0", 10, 0), 8.5);
    EXPECT_DOUBLE_EQ(price("W1", 10, 0), 10); // no member price: the default
    EXPECT_DOUBLE_EQ(price("W1", 100, 1), 85);
    EXPECT_DOUBLE_EQ(price("W0", 100, 1), 90);
    server.sql(QStringLiteral("INSERT INTO AAAAAFM (PlanID, PlanName, Kind, EndDate) VALUES (1, 'p', 'P', ''), (2, 'g', 'G', ''), "
                              "(3, 's', 'S', '2999-01-01'), (4, 'old', 'S', '2000-01-01');"
                              "INSERT INTO AAAAAFL (LineID, PlanID, WareID, SalePrice, RetailPrice, Discount) VALUES (11, 1, 'W0', 7, 9, 0.8);"
                              "INSERT INTO AAAAAFL (PlanID, WareID, BuyQuantity, GiftQuantity) VALUES (2, 'W0', 3, 1);"
                              "INSERT INTO AAAAAFL (PlanID, SpendSumTo, BackSumTo) VALUES (3, 100, 10), (3, 200, 25), (4, 50, 49)"));
    auto promo = [&](const char* kind, const char* ware, double q) {
        return call(disp::QueryPromotion, {kAdmin, kCo, QLatin1String(kind), QStringLiteral("K1"), QLatin1String(ware), QStringLiteral("C1"), q,
                                           0.0, 0.0, 0.0, QString(), -9});
    };
    auto p = promo("P", "W0", 1);
    EXPECT_EQ(p.value(11).toInt(), 0);
    EXPECT_DOUBLE_EQ(p.value(7).toDouble(), 7);
    EXPECT_EQ(p.value(10).toString(), QStringLiteral("11"));
    EXPECT_DOUBLE_EQ(promo("G", "W0", 7).value(7).toDouble(), 2);
    EXPECT_EQ(promo("G", "W0", 2).value(11).toInt(), -1);
    EXPECT_DOUBLE_EQ(promo("S", "", 250).value(7).toDouble(), 25);
    EXPECT_EQ(promo("S", "", 60).value(11).toInt(), -1);
    EXPECT_EQ(promo("P", "W1", 1).value(11).toInt(), -1);
    // Points by hand: never below zero.
    EXPECT_EQ(call(disp::ChangePoints, {kAdmin, kCo, card, 30.0, 1, QString(), 0.0, -9}).value(7).toInt(), 0);
    EXPECT_EQ(call(disp::ChangePoints, {kAdmin, kCo, card, -31.0, 2, QString(), 0.0, -9}).value(7).toInt(), -3);
    const auto total = call(disp::ChangePoints, {kAdmin, kCo, card, -30.0, 2, QString(), 0.0, -9});
    EXPECT_EQ(total.value(7).toInt(), 0);
    EXPECT_DOUBLE_EQ(total.value(6).toDouble(), 0);
    // The card key is kept sealed, and client SQL cannot touch the card tables.
    ASSERT_EQ(c.result(disp::SetConfigValue, {QStringLiteral("MemberCardKey"), QStringLiteral("FFFFFFFFFFFF"), QString(), -9}), 0);
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'MemberCardKey'")).toString().startsWith(QLatin1String("enc:v1:")));
    EXPECT_LT(c.result(disp::ExecSQL, {QStringLiteral("UPDATE AAAAACW SET BalanceMoney = 1000"), -9}), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)), 0);
}

} // namespace
