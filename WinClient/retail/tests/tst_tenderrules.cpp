// The till's tender rules without a window: the split of a stored-value payment between the card
// and cash (sale with and without taking the balance, a return onto the card or in cash), the
// receipt rows the pay grid stores (the change kept out of cash, blank and zero rows left out),
// what the payment library is asked to charge, the quoted update that clears a refunded pay id,
// and a member card's last valid day.
#include "uRetailTenderRules.h"
#include <gtest/gtest.h>

using namespace retail;

TEST(TenderRules, StoredValueSplit)
{
    struct Case
    {
        int type;
        bool inUse, cardNo, edit, takeBalance;
        const char* fact;
        double available;
        bool change;
        const char *cash, *stored;
    } cases[] = {
        // net 100, the card may pay 60: the cashier agrees to take the balance / cancels
        {117, true, true, true, true, "100.00", 60, true, "40.00", "60.00"},
        {117, true, true, true, false, "100.00", 60, true, "0", "100.00"},
        // a card holding more than the bill pays all of it
        {117, true, true, true, true, "100.00", 150, true, "0.00", "100.00"},
        // no card in use: the card's row takes nothing
        {117, false, false, true, false, "100.00", 0, true, "100.00", "0.00"},
        // a return paid back onto the card / in cash
        {118, true, true, true, false, "116.00", 0, true, "0", "116.00"},
        {118, false, true, true, false, "116.00", 0, true, "116.00", "0"},
        {118, true, false, true, false, "116.00", 0, true, "116.00", "0"},
        // other bill types are left alone
        {115, true, true, true, true, "100.00", 60, false, "", ""},
    };
    for (const Case& c : cases) {
        const TStoredValueSplit s = SplitStoredValue(c.type, c.inUse, c.cardNo, c.edit, c.takeBalance, QString::fromLatin1(c.fact), c.available);
        EXPECT_EQ(s.Change, c.change) << c.type << c.fact;
        if (!c.change)
            continue;
        // Amounts as the system writes them (its decimals); compared as numbers.
        EXPECT_DOUBLE_EQ(s.Cash.toDouble(), QString::fromLatin1(c.cash).toDouble()) << c.type << ' ' << c.fact << ' ' << c.available;
        EXPECT_DOUBLE_EQ(s.Stored.toDouble(), QString::fromLatin1(c.stored).toDouble()) << c.type << ' ' << c.fact << ' ' << c.available;
        EXPECT_FALSE(s.Cash.isEmpty() || s.Stored.isEmpty());
    }
}

TEST(TenderRules, ReceiptRowsOfThePayGrid)
{
    struct Case
    {
        const char* name;
        QList<TPayGridRow> rows;
        int cash;
        double change;
        QList<TPayReceipt> want;
    } cases[] = {
        {"cash 120 with change 20 stores 100", {{"0000100003", "120"}, {"0000100004", ""}}, 0, 20, {{"0000100003", 100}}},
        {"bank 30 and cash 70", {{"0000100003", "70.00"}, {"0000100004", "30"}}, 0, 0, {{"0000100003", 70}, {"0000100004", 30}}},
        {"zero and blank rows and rows without an account are left out",
         {{"0000100003", "0"}, {"", "50"}, {" 0000200007 ", "60.00"}, {"000010000400503", "0.00"}},
         0,
         0,
         {{"0000200007", 60}}},
        {"the change stays with cash only", {{"000010000400501", "99.50"}, {"0000100003", "0"}}, 1, 0.5, {{"000010000400501", 99.5}}},
        {"no cash row", {{"0000100004", "100"}}, -1, 5, {{"0000100004", 100}}},
    };
    for (const Case& c : cases) {
        const QList<TPayReceipt> got = PayReceipts(c.rows, c.cash, c.change);
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Account, c.want[i].Account) << c.name;
            EXPECT_DOUBLE_EQ(got[i].Amount, c.want[i].Amount) << c.name;
        }
    }
}

TEST(TenderRules, LibraryChargeAndRefundedPayId)
{
    EXPECT_DOUBLE_EQ(LibraryChargeAmount(99.5, false, 30), 99.5);
    EXPECT_DOUBLE_EQ(LibraryChargeAmount(100, true, 30), 70);
    EXPECT_DOUBLE_EQ(LibraryChargeAmount(100, true, 0), 100);
    EXPECT_FALSE(HoldsMoney(QString()));
    EXPECT_FALSE(HoldsMoney(QStringLiteral("0.00")));
    EXPECT_TRUE(HoldsMoney(QStringLiteral("0.01")));
    // A memo with quotes cannot end the literal.
    EXPECT_EQ(ClearNetPayNumberSql(7, 117, QStringLiteral("支付单号：P1' OR '1'='1 已退款")),
              QStringLiteral("UPDATE AAAAABK SET NetPayNumber = '', summary = '支付单号：P1'' OR ''1''=''1 已退款' WHERE BillID = 7 AND "
                             "BillType = 117"));
}

TEST(TenderRules, CardValidUntilTheBillsDay)
{
    struct Case
    {
        const char *valid, *bill;
        bool expired;
    } cases[] = {
        {"2026-05-04", "2026-05-04", false},
        {"2026-05-03 23:59:59", "2026-05-04", true},
        {"2026-05-05", "2026-05-04", false},
        {"", "2026-05-04", false},   // no end day: no end
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemberCardExpired(QString::fromLatin1(c.valid), QString::fromLatin1(c.bill)), c.expired) << c.valid;
}
