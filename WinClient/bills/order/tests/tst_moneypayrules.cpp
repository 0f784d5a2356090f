// Online payment's rules without a window: the row a charge lands in (the channel's own row first,
// then the first free row, then a new row within the row block, else none), the channel row's sum
// of charges, the accounts a channel may book into, and when a library charge may be refunded.
#include "uMoneyPayRules.h"
#include <gtest/gtest.h>

using namespace moneypay;

TEST(MoneyPayRules, AChargeLandsInItsChannelsRowElseTheFirstFreeOneElseANewOne)
{
    const QString ali = ChannelAccount(AliPay);
    const QString cash = QStringLiteral("0000100003"), bank = QStringLiteral("0000100004");
    const struct
    {
        QStringList rows;
        int capacity;
        int target;
    } cases[] = {
        {{QString()}, 50, 1},                        // a new bill's one row
        {{cash, bank, QString()}, 50, 3},            // rows 1 and 2 hold other accounts
        {{cash, QString(), ali}, 50, 3},             // the channel's row before a free one
        {{cash, bank}, 50, 3},                       // no free row: a new one
        {{cash, bank}, 2, 0},                        // the grid is full
        {{cash, ali}, 2, 2},                         // full, but the channel has its row
        {{}, 50, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChargeTargetRow(c.rows, ali, c.capacity), c.target) << c.rows.join(QLatin1Char(',')).toStdString() << " / " << c.capacity;
}

TEST(MoneyPayRules, TheChannelsRowHoldsTheSumOfItsCharges)
{
    EXPECT_DOUBLE_EQ(ChannelRowAmount(0, 50), 50);
    EXPECT_DOUBLE_EQ(ChannelRowAmount(50, 30), 80);
    EXPECT_DOUBLE_EQ(ChannelRowAmount(0.1, 0.2), 0.3);
}

TEST(MoneyPayRules, AChannelBooksOnlyIntoALiveLeafAccount)
{
    EXPECT_EQ(ChannelAccount(AliPay), QStringLiteral("000010000400501"));
    EXPECT_EQ(ChannelAccount(WeiXinPay), QStringLiteral("000010000400502"));
    EXPECT_EQ(ChannelAccount(CodePay), QStringLiteral("000010000400503"));
    EXPECT_TRUE(ChannelAccountUsable(QStringLiteral("0"), QStringLiteral("0")));
    EXPECT_FALSE(ChannelAccountUsable(QString(), QString())) << "missing";
    EXPECT_FALSE(ChannelAccountUsable(QStringLiteral("2"), QStringLiteral("0"))) << "a class";
    EXPECT_FALSE(ChannelAccountUsable(QStringLiteral("0"), QStringLiteral("1"))) << "deleted";
}

TEST(MoneyPayRules, ARefundNeedsANewBillADraftOrAReversedPair)
{
    EXPECT_TRUE(RefundAllowed(0, QLatin1Char('B'), false));
    EXPECT_TRUE(RefundAllowed(12, QLatin1Char('B'), false));
    EXPECT_FALSE(RefundAllowed(12, QLatin1Char('D'), false));
    EXPECT_TRUE(RefundAllowed(12, QLatin1Char('D'), true));
    EXPECT_EQ(ChargeMemo(QStringLiteral("123")), QStringLiteral("支付单号：123"));
    EXPECT_EQ(RefundMemo(QStringLiteral("123")), QStringLiteral("支付已退款，单号:123"));
}
