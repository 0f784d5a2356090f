// Posting the accounting voucher (181) through a real server: its lines booked as sent with the
// balances and partners they move, every refusal in one table with its out-value and every table
// as it was, the reversal, and a reopened voucher draft editable.
#include "args/MethodArgs.h"
#include "helper_bills.h"
#include "Invariants.h"
#include <gtest/gtest.h>

using namespace billtest;
using testkit::RawClient;

namespace {

// Besides opening the books with INIOVER at 1, these rows give the refusals something to hit. A
// NodeSum of 1 makes a row a class (CX, EX, 00007) and a Deleted of 1 a removed one (CD,
// 000040000399999), while C1 and E1 are the plain partner and clerk that a good voucher uses.
const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, LongName) VALUES ('C1', '00000', 0, 'partner'), ('CX', '00000', 1, 'a class');
INSERT INTO AAAAABY (SelfID, ParentID, LongName, Deleted) VALUES ('CD', '00000', 'gone', 1);
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk'), ('EX', '00000', 'staff class');
UPDATE AAAAADG SET NodeSum = 1 WHERE SelfID = 'EX';
INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, LongName, Deleted) VALUES ('000040000399999', '0000400003', 0, 'gone', 1),
  ('00007', '', 1, 'a seventh root', 0), ('0000700001', '00007', 0, 'under the seventh', 0);
)";

// An account id is its parent's id plus five digits: 000040000300005 lies under 0000400003, which
// lies under the root 00004.
const QString kCash = QStringLiteral("0000100003");
const QString kBank = QStringLiteral("0000100004");
const QString kReceivable = QStringLiteral("0000100005");
const QString kPayable = QStringLiteral("0000200001");
const QString kFreight = QStringLiteral("000040000300005"); // an expense leaf
const QString kService = QStringLiteral("000030000300003"); // an income leaf

// One line as the form sends it: SumTo already signed by its side and its account's direction.
struct Line
{
    QString account;
    // A debit raises an asset or an expense and a credit raises a liability. Cash paid out is
    // therefore negative, while freight 10 owed to a payable is 10 on both lines. The sums of a
    // balanced voucher need not add up to zero.
    double sumTo;
    QString client = QString();
};

// gtest builds a new object for each test, so each one has its own server and connection, and the
// drafts or settings of one test cannot reach another.
class VoucherPostingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    // Writes the draft straight into the tables with Draft 3, so that lines which posting must
    // refuse can be stored too. The tests then post it by its id.
    qint64 store(const QList<Line>& lines, const QString& person = QStringLiteral("E1"), int orientation = 1001)
    {
        // The ids run 100, 200 and so on, and the lines of bill 100 take 101, 102, 103. The gap
        // keeps line ids unique as long as a voucher has fewer than 100 lines.
        const qint64 id = ++nextId * 100;
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, PersonID, CompanyID) VALUES (%1, 181, 3, "
                                  "'2024-03-05', '%2', '00001')")
                       .arg(id)
                       .arg(person));
        qint64 d = id;
        // The %5 marker stands twice and one arg call fills both, so SumTo and DiscountSumTo are
        // equal. The two ids go in by one arg call, which fills %3 and %4 together.
        for (const Line& l : lines)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, ClientID, SumTo, DiscountSumTo, "
                                      "Orientation) VALUES (%1, %2, 181, '%3', '%4', %5, %5, %6)")
                           .arg(++d)
                           .arg(id)
                           .arg(l.account, l.client)
                           .arg(l.sumTo)
                           .arg(orientation));
        return id;
    }
    // Reads an SQL comparison as 1 or 0 too. A null also turns into 0, so an expected 0 alone does
    // not prove that a row is there.
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    testkit::TestServer server;
    // Must stay below the server: members are built in order, and this one needs the server's
    // port.
    RawClient c{server.port()};
    int nextId = 0;
};

} // namespace

// Dr freight 50, Dr receivable (C1) 30 / Cr cash 80: each line as sent, the partner moved, the
// books balanced; the reversal gives it all back with the lines negated.
TEST_F(VoucherPostingTest, LinesAsSentMoveAccountsAndPartnerAndTheReversalUndoesThem)
{
    const qint64 id = store({{kFreight, 50}, {kReceivable, 30, QStringLiteral("C1")}, {kCash, -80}});
    const QVariantList r = postSaved(c, id, 181);
    // The rest needs a posted bill, so a failure stops the test here. Out3 is printed because a
    // refusal may name the account of the bad line in it.
    ASSERT_EQ(r.value(args::PostSavedBill::Result).toInt(), 0) << r.value(args::PostSavedBill::Out3).toString().toStdString();
    EXPECT_EQ(billLines(server, id), QStringLiteral("1001:000040000300005=50.00 1001:0000100005=30.00 1001:0000100003=-80.00"));
    // The balances start from nothing on a new server, so each one equals this voucher's own line.
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '%1'").arg(kFreight)), 50);
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '%1'").arg(kReceivable)), 30);
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '%1'").arg(kCash)), -80);
    // The partner's debt is kept twice, by client in AAAAABW and on the partner's own row in
    // AAAAABY. Both move by the 30 of the receivable line, not by the voucher's 80.
    EXPECT_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABW WHERE ClientID = 'C1'")), 30);
    EXPECT_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'")), 30);
    EXPECT_EQ(num(QStringLiteral("SELECT ClientID = 'C1' FROM AAAAAAN WHERE AccountID = '%1'").arg(kReceivable)), 1);
    EXPECT_NEAR(ledgerImbalance(server, QStringLiteral("BillID = %1").arg(id)), 0, 1e-9);
    // Posting turns Draft from 3 to 2 and takes the draft's lines out of AAAAAAR.
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(id)), 2);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(id)), 0);
    EXPECT_TRUE(testkit::BrokenInvariants(server).isEmpty()) << testkit::BrokenInvariants(server).join(QLatin1Char(',')).toStdString();

    // The last argument goes in as -9 and comes back at index 7 as the result code, so a 0 there
    // was written by the server.
    const QVariantList rev = c.call(disp::RedReverseBill, {kAdmin, QStringLiteral("00001"), id, QString(), QString(), QString(), QString(), -9})
                                 .answer.args;
    ASSERT_EQ(rev.value(7).toInt(), 0);
    // The reversal is a bill of its own that points back through RedOfBillID. A missing one would
    // read as 0, hence the check that follows.
    const qint64 copy = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE RedOfBillID = %1").arg(id)).toLongLong();
    ASSERT_GT(copy, 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Abolish FROM AAAAABG WHERE BillID = %1").arg(copy)).toString(), QStringLiteral("T"));
    EXPECT_EQ(billLines(server, copy), QStringLiteral("1001:000040000300005=-50.00 1001:0000100005=-30.00 1001:0000100003=80.00"));
    EXPECT_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABW WHERE ClientID = 'C1'")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '%1'").arg(kCash)), 0);
    EXPECT_TRUE(testkit::BrokenInvariants(server).isEmpty()) << testkit::BrokenInvariants(server).join(QLatin1Char(',')).toStdString();
}

// Every refusal: its code and out-value, and not one table changed.
TEST_F(VoucherPostingTest, RefusalsChangeNothing)
{
    // The person and the orientation come last with good defaults, so only the cases about them
    // have to name them.
    const struct Case
    {
        const char* what;
        // Apart from the first three cases the amounts balance, so the refusal comes from the one
        // thing that the case names. In the first, a difference of 0.01 is enough for -137.
        QList<Line> lines;
        int code;
        // Out2 holds the client only for -133. Out3 holds the account of the refused line for the
        // account and client codes, and both stay empty for the totals, the zero line and the
        // handler.
        const char* out2;
        const char* out3;
        QString person = QStringLiteral("E1");
        int orientation = 1001;
    } cases[] = {
        {"cash 100 against bank 99.99", {{kCash, 100}, {kBank, -99.99}}, -137, "", ""},
        {"no line", {}, -137, "", ""},
        {"a line of another orientation", {{kCash, 10}, {kBank, -10}}, -137, "", "", QStringLiteral("E1"), 1010},
        {"a zero line", {{kCash, 10}, {kBank, -10}, {kFreight, 0}}, -161, "", ""},
        {"an unknown account", {{QStringLiteral("0000100099"), 10}, {kBank, -10}}, -5002, "", "0000100099"},
        {"an account under a seventh root", {{QStringLiteral("0000700001"), 10}, {kBank, -10}}, -5002, "", "0000700001"},
        {"the stock account", {{QStringLiteral("0000100001"), 10}, {kBank, -10}}, -5002, "", "0000100001"},
        {"goods lent", {{QStringLiteral("0000100006"), 10}, {kBank, -10}}, -5002, "", "0000100006"},
        {"goods borrowed", {{QStringLiteral("0000200002"), -10}, {kBank, -10}}, -5002, "", "0000200002"},
        {"the margin", {{QStringLiteral("0000500002"), -10}, {kBank, -10}}, -5002, "", "0000500002"},
        {"consigned out", {{QStringLiteral("0000100008"), 10}, {kBank, -10}}, -5002, "", "0000100008"},
        {"consigned in", {{QStringLiteral("0000200003"), 10}, {kBank, 10}}, -5002, "", "0000200003"},
        {"a class", {{QStringLiteral("0000400003"), 10}, {kBank, -10}}, -5003, "", "0000400003"},
        {"a deleted account", {{QStringLiteral("000040000399999"), 10}, {kBank, -10}}, -5004, "", "000040000399999"},
        {"a receivable without client", {{kReceivable, 10}, {kBank, -10}}, -182, "", "0000100005"},
        {"a payable without client", {{kFreight, 10}, {kPayable, 10}}, -182, "", "0000200001"},
        {"an advance without client", {{QStringLiteral("0000100011"), 10}, {kBank, -10}}, -182, "", "0000100011"},
        {"a deleted client", {{kReceivable, 10, QStringLiteral("CD")}, {kBank, -10}}, -133, "CD", "0000100005"},
        {"a client class", {{QStringLiteral("0000200007"), 10, QStringLiteral("CX")}, {kBank, 10}}, -133, "CX", "0000200007"},
        {"a staff class as handler", {{kCash, 10}, {kBank, -10}}, -134, "", "", QStringLiteral("EX")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const qint64 id = store(k.lines, k.person, k.orientation);
        // Taken after the draft is stored, so the draft and its lines must also survive the
        // refusal unchanged.
        const QByteArray before = tableHash(server);
        const QVariantList r = postSaved(c, id, 181);
        EXPECT_EQ(r.value(args::PostSavedBill::Result).toInt(), k.code);
        EXPECT_EQ(r.value(args::PostSavedBill::Out2).toString(), QLatin1String(k.out2));
        EXPECT_EQ(r.value(args::PostSavedBill::Out3).toString(), QLatin1String(k.out3));
        EXPECT_EQ(tableHash(server), before);
    }
    // The books were never opened: nothing of a balanced voucher posts.
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '0' WHERE Name = 'INIOVER'"));
    const qint64 id = store({{kCash, 10}, {kBank, -10}});
    EXPECT_EQ(postSaved(c, id, 181).value(args::PostSavedBill::Result).toInt(), -11);
}

// A voucher draft comes back with its edit flags set, the money bill's without.
TEST_F(VoucherPostingTest, AStoredVoucherOpensEditable)
{
    const qint64 voucher = store({{kCash, 10}, {kBank, -10}});
    // The helper stores with Draft 3, but this test opens drafts with Draft 1, like the money bill
    // inserted next.
    server.sql(QStringLiteral("UPDATE AAAAABG SET Draft = 1 WHERE BillID = %1").arg(voucher));
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, CompanyID) VALUES (9900, 171, 1, '2024-03-05', '00001')"));
    for (const auto& [id, flag] : {std::pair<qint64, int>{voucher, 1}, {9900, 0}}) {
        // The call answers only its code; the opened head is fetched afterwards from
        // QueryProvider.
        ASSERT_EQ(c.result(disp::OpenBillMaster, {kAdmin, kAdmin, id, -9}), 0);
        const auto rows = rowsOf(c.fetch(QStringLiteral("QueryProvider")));
        ASSERT_EQ(rows.size(), 1);
        // A missing column would read as 0 as well, so it is the voucher's round, expecting 1,
        // that shows these names are really in the result.
        for (const char* f : {"canedithead", "caneditgrid", "caneditqty", "caneditprice", "caneditposition"})
            EXPECT_EQ(rows[0].value(QLatin1String(f)).toInt(), flag) << f << " of " << id;
    }
}
