// Opening the books through a real server: the refusals (-10, -11, -2), the copy of opening lots,
// serials and amounts into the current figures with INIOVER and the start date, the way back
// refused once a bill is posted; the opening capital checked and settled to paid-in capital; a
// partner's limit with the two amounts that sum to its net balance.
#include "RawClient.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

const QString kAdmin = QStringLiteral("00000");

// Passing open as 1 opens the books and 0 takes them back to the opening state. The company 00001
// and the start date 2024-01-01 are fixed here, so the company prefixes and log dates expected
// further down come from this call.
int openBooks(RawClient& c, int open)
{
    return c.result(disp::OpenBooks, {kAdmin, QStringLiteral("00001"), 2024, QStringLiteral("2024-01-01"), open, -9});
}

} // namespace

TEST(OpenBooks, CopiesTheOpeningAndRefusesWhatDoesNotAddUp)
{
    testkit::TestServer server;
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // The lot is wrong on purpose: 2.5 times 4 is 10, but SumTo says 9, which gives -10. Its
    // CompanyID is blank, which matters again once the lot is copied.
    server.sql(QStringLiteral("INSERT INTO AAAAAFB (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES ('', 'W1', 'K1', 2.5, 4, 9)"));
    EXPECT_EQ(openBooks(c, 1), -10);
    // With the first lot put right, the second one multiplies out (1 times 1 is 1) but names no
    // store, so the refusal moves on from -10 to -11.
    server.sql(QStringLiteral("UPDATE AAAAAFB SET SumTo = 10; INSERT INTO AAAAAFB (WareID, StockID, Price, Quantity, SumTo) VALUES "
                              "('W2', '', 1, 1, 1)"));
    EXPECT_EQ(openBooks(c, 1), -11);
    // The lot without a store goes, and one record of each other kind comes in: a serial, an
    // account opening of 10 that equals the lot's amount, and a client's opening receivable of 7.
    server.sql(QStringLiteral("DELETE FROM AAAAAFB WHERE WareID = 'W2';"
                              "INSERT INTO AAAAAEX (SerialNo, WareID, StockID) VALUES ('S1', 'W1', 'K1');"
                              "UPDATE AAAAAAC SET SumTo00 = 10 WHERE SelfID = '0000100001';"
                              "INSERT INTO AAAAABW (ClientID, CompanyID, InitReceiveSumTo) VALUES ('C1', '00001', 7);"
                              "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'c')"));
    EXPECT_EQ(openBooks(c, 1), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString(), QStringLiteral("1"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'StartDate'")).toString(), QStringLiteral("2024-01-01"));
    // The lot was entered with a blank company and arrives under 00001, the company that opened
    // the books.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CompanyID || '/' || Quantity || '/' || SumTo FROM AAAAAEY")).toString(),
              QStringLiteral("00001/4.0/10.0"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEW WHERE SerialNo = 'S1'")).toInt(), 1);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAC WHERE SelfID = '0000100001'")).toDouble(), 10);
    // The 7 was entered in the client's row for company 00001 and is read here from the client's
    // own record, so opening has to carry it from one table to the other.
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'")).toDouble(), 7);
    // Opening is not repeatable: while the books are open a second call is refused with -2 instead
    // of copying the lots again.
    EXPECT_EQ(openBooks(c, 1), -2);
    // Back to the opening state, until a bill is posted.
    EXPECT_EQ(openBooks(c, 0), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY")).toInt(), 0);
    EXPECT_EQ(openBooks(c, 1), 0);
    // A bare bill header with Draft 2 is enough to count as posted; it needs no goods rows for the
    // way back to be refused with -3.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (5, 112, 2)"));
    EXPECT_EQ(openBooks(c, 0), -3);
}

// The partners' opening records become their holdings, each with one opening log row on the
// start date; a customer's goods in for repair stand as value-less repair lots in the store of
// BillDefStockID, else the first store; back to the opening state nothing of them is left, and
// repair goods with no store to stand in are refused.
TEST(OpenBooks, PartnerOpeningRecordsBecomeHoldingsAndRepairGoodsStandInAStore)
{
    testkit::TestServer server;
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // K0 is a class and comes first, so a wrong choice of store would show. Only the C2 row is
    // expected to give a repair lot; the two C1 rows differ in code and value, so they must stay
    // separate holdings.
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName, NodeSum) VALUES ('K0', '00000', 'a class', 1), "
                              "('K1', '00000', 'one', 0), ('K2', '00000', 'two', 0);"
                              "INSERT INTO AAAAAFH (Name, Value) VALUES ('BillDefStockID', 'K2');"
                              "INSERT INTO tv_partner_stock_init (CompanyID, Code, ClientID, WareID, Quantity, ReferQuantity, SumTo, Price) "
                              "VALUES ('', '9999999999', 'C1', 'W1', 3, 0, 30, 10), ('', '9999999998', 'C1', 'W1', 1, 0, 12, 12), "
                              "('', '9999999996', 'C2', 'W2', 2, 0, 0, 0)"));
    // Writes each holding as company:code:client:ware=quantity/value@bill/date. The log rows are
    // joined after the @, so a second one would show as an extra entry, and a holding with no log
    // row would drop out of the text because its whole string becomes NULL. COALESCE turns an
    // empty table into an empty string.
    auto holdings = [&] {
        return server.scalar(QStringLiteral("SELECT COALESCE(group_concat(x, ' '), '') FROM (SELECT S.CompanyID || ':' || S.Code || ':' "
                                            "|| S.ClientID || ':' || S.WareID || '=' || printf('%g/%.2f', S.Quantity, S.SumTo) || '@' || "
                                            "(SELECT group_concat(BillID || '/' || Date) FROM tv_partner_move M WHERE M.HoldingID = "
                                            "S.HoldingID) AS x FROM tv_partner_stock S ORDER BY S.Code, S.ClientID)"))
            .toString();
    };
    auto repairLots = [&] {
        return server.scalar(QStringLiteral("SELECT COALESCE(group_concat(WareID || '@' || StockID || '#' || StockType || '=' || "
                                            "printf('%g/%.2f', Quantity, SumTo), ' '), '') FROM AAAAAEY WHERE StockType = 1"))
            .toString();
    };
    ASSERT_EQ(openBooks(c, 1), 0);
    // Ordered by code, so the C2 row comes first. The 0 after each @ is the bill number: the
    // opening log row belongs to no bill.
    EXPECT_EQ(holdings(), QStringLiteral("00001:9999999996:C2:W2=2/0.00@0/2024-01-01 00001:9999999998:C1:W1=1/12.00@0/2024-01-01 "
                                         "00001:9999999999:C1:W1=3/30.00@0/2024-01-01"));
    EXPECT_EQ(repairLots(), QStringLiteral("W2@K2#1=2/0.00"));
    // An ASSERT, because the next opening would be refused with -2 if the books were still open.
    ASSERT_EQ(openBooks(c, 0), 0);
    EXPECT_EQ(holdings(), QString());
    EXPECT_EQ(repairLots(), QString());
    // Without the setting, the first store that is no class.
    server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name = 'BillDefStockID'"));
    ASSERT_EQ(openBooks(c, 1), 0);
    // K0 sorts before K1 but is a class, so the goods land in K1.
    EXPECT_EQ(repairLots(), QStringLiteral("W2@K1#1=2/0.00"));
    ASSERT_EQ(openBooks(c, 0), 0);
    // Marks K1 and K2 deleted and leaves K0 alone, so a class is still there but no store that can
    // hold goods.
    server.sql(QStringLiteral("UPDATE AAAAAEO SET Deleted = 1 WHERE NodeSum = 0"));
    EXPECT_EQ(openBooks(c, 1), -11);
    // The refusal must leave no holdings behind, not even those of C1, which need no store.
    EXPECT_EQ(holdings(), QString());
}

// Goods on consignment at the opening are a holding like any other: a settlement draws on it.
TEST(OpenBooks, AnOpeningConsignmentIsSettledFromItsHolding)
{
    testkit::TestServer server;
    RawClient c(server.port());
    c.openSet(server.accountSet());
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'c');"
                              "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'one');"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('W1', '00000', 'w');"
                              "INSERT INTO tv_partner_stock_init (Code, ClientID, WareID, Quantity, SumTo, Price) VALUES "
                              "('9999900002', 'C1', 'W1', 4, 40, 10)"));
    ASSERT_EQ(openBooks(c, 1), 0);
    // The bill is stored as a draft (Draft 1) straight through SQL, then posted by the call below.
    // It sells 3 of the 4 consigned goods for 45, and its row names no source bill, so the cost
    // has to come from the holding.
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES "
                              "(70, 152, 1, '2024-01-05', 'C1', 'K1', '00001');"
                              "INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, Orientation) "
                              "VALUES (71, 70, 152, 'W1', 3, 45, 45, 1001)"));
    // The -9 at index 7 is where the posting's result comes back. It starts as something other
    // than 0, so an answer that never filled it could not pass for success.
    const QVariantList a = c.call(disp::PostSavedBill, {kAdmin, QStringLiteral("00001"), QStringLiteral("MV"), 70, 152, 0, 0, -9,
                                                        QString(), QString(), QString(), QString()})
                               .answer.args;
    ASSERT_EQ(a.value(7).toInt(), 0);
    // The holding was 4 for 40, or 10 each. Taking 3 removes 30 and leaves 1 for 10.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT printf('%g/%.2f', Quantity, SumTo) FROM tv_partner_stock WHERE Code = '9999900002'"))
                  .toString(),
              QStringLiteral("1/10.00"));
    // The amount booked is the cost, 3 times 10, and not the selling amount of 45.
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SumTo FROM AAAAAAN WHERE BillID = 70 AND AccountID = '0000400001'")).toDouble(),
                     30);
}

TEST(OpenBooks, OpeningCapitalCheckedAndSettled)
{
    testkit::TestServer server;
    RawClient c(server.port());
    c.openSet(server.accountSet());
    const QVariantList call{kAdmin, QStringLiteral("00001"), -9};
    // With no openings entered there is nothing to balance, so the check passes before any capital
    // is set.
    EXPECT_EQ(c.result(disp::CheckOpeningCapital, call), 0);
    // The company's openings, kept per company and summed in the account tree.
    server.sql(QStringLiteral("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00, SumTo) VALUES ('00001', '0000100003', 500, 500), "
                              "('00001', '0000200001', 120, 120);"
                              "UPDATE AAAAAAC SET SumTo00 = 500 WHERE SelfID = '0000100003';"
                              "UPDATE AAAAAAC SET SumTo00 = 120 WHERE SelfID = '0000200001'"));
    // The openings of 500 and 120 leave 380 that no capital accounts for. Only the sign of the
    // refusal is tested, not its code.
    EXPECT_LT(c.result(disp::CheckOpeningCapital, call), 0);
    EXPECT_EQ(c.result(disp::SettleOpeningCapital, call), 0);
    // Settling puts the difference, 500 less 120, on 0000500001. Both the account tree and the
    // company's own row must get it, since openings are kept in both.
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAC WHERE SelfID = '0000500001'")).toDouble(), 380);
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT SumTo00 FROM AAAAAAA WHERE AccountID = '0000500001'")).toDouble(), 380);
    EXPECT_EQ(c.result(disp::CheckOpeningCapital, call), 0);
}

TEST(ReceivePayLimit, LimitAndNetBalanceOfASide)
{
    testkit::TestServer server;
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // The client's record says 300 receivable and the row for company 00001 says 200, so the
    // balance returned shows which of the two was read.
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName, ReceiveLimit, PayableLimit, ReceiveSumTo, "
                              "PreReceiveSumTo, PayableSumTo) VALUES ('C1', '00000', 'c', 1000, 50, 300, 40, 9);"
                              "INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, PreReceiveSumTo, PayableSumTo) VALUES "
                              "('C1', '00001', 200, 40, 9)"));
    struct Case
    {
        const char* company;
        const char* kind;
        double limit, balance, advance;
    };
    // A named company gives its own 200 and a blank one the client's 300, while the limit is the
    // same for both. The advance of 40 comes back negative, so balance and advance add up to the
    // net: 200 - 40 = 160 for the company, 260 over all. The payable side has no advance here and
    // gives 9 + 0.
    const Case cases[] = {{"00001", "R", 1000, 200, -40}, {"", "R", 1000, 300, -40}, {"00001", "P", 50, 9, 0}};
    for (const Case& k : cases) {
        const QVariantList a = c.call(disp::GetReceivePayLimit, {kAdmin, QLatin1String(k.company), QStringLiteral("C1"), 0.0, 0.0,
                                                                 0.0, QLatin1String(k.kind), -9})
                                   .answer.args;
        // Indexes 3 to 5 are the three 0.0 arguments of the call, which the answer returns filled
        // in.
        EXPECT_DOUBLE_EQ(a[3].toDouble(), k.limit) << k.company << k.kind;
        EXPECT_DOUBLE_EQ(a[4].toDouble(), k.balance) << k.company << k.kind;
        EXPECT_DOUBLE_EQ(a[5].toDouble(), k.advance) << k.company << k.kind;
    }
}
