// The account editor's rules without a server: parent ids, the proposed code of a copy, when the
// opening balance and the retail flag are offered, the save answers' texts, and the balance
// check that refuses a text that is not a number instead of sending 0.
#include "uBasicInfoAccount.h"
#include "uSysPublic_Business.h"
#include <gtest/gtest.h>

TEST(AccountRules, CodesParentsAndBalance)
{
    EXPECT_EQ(account::ParentOf(QStringLiteral("0000100004")), QStringLiteral("00001"));
    EXPECT_EQ(account::ParentOf(QStringLiteral("00001")), QStringLiteral("00000"));
    EXPECT_EQ(account::ProposedCode(QStringLiteral("1001")), QStringLiteral("1002"));
    EXPECT_EQ(account::ProposedCode(QStringLiteral("1009")), QStringLiteral("1010"));
    EXPECT_EQ(account::ProposedCode(QStringLiteral("ABC")), QStringLiteral("ABC"));
    double v = -1;
    EXPECT_TRUE(account::BalanceValue(QStringLiteral(" 12.5 "), v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_TRUE(account::BalanceValue(QString(), v));
    EXPECT_DOUBLE_EQ(v, 0);
    EXPECT_FALSE(account::BalanceValue(QStringLiteral("12元"), v));
    EXPECT_EQ(account::SaveResultText(-6), QStringLiteral("请输入正确的会计科目编号！\r编号必须继承父类，并且比父类编号长两位！"));
}

TEST(AccountRules, BalanceAndRetailByRoot)
{
    const QString income = ACCOUNT_ROOT_INCOME_ID, bank = ACCOUNT_CASH_BANK_ID;
    ACCOUNT_ROOT_INCOME_ID = QStringLiteral("00004");
    ACCOUNT_CASH_BANK_ID = QStringLiteral("0000100004");
    EXPECT_FALSE(account::BalanceEditable(QStringLiteral("0000400001"), true));
    EXPECT_TRUE(account::BalanceEditable(QStringLiteral("0000200001"), true));
    EXPECT_FALSE(account::BalanceEditable(QStringLiteral("0000200001"), false));
    EXPECT_TRUE(account::RetailOffered(QStringLiteral("000010000400002")));
    EXPECT_FALSE(account::RetailOffered(QStringLiteral("0000100009")));
    ACCOUNT_ROOT_INCOME_ID = income;
    ACCOUNT_CASH_BANK_ID = bank;
}
