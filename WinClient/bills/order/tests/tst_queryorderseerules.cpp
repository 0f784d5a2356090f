// The order tracking window's rules without a display: the filter of the fetched list for each
// choice of the two combos, the finished state read from the two flags, the company pattern (a
// company's sub-companies, every company for an empty or root filter), and the list's operator
// condition, present only for who may not see every order.
#include "uQueryOrderSeeRules.h"
#include <gtest/gtest.h>

using namespace orderseerules;

TEST(QueryOrderSeeRules, TheListFilterForEachComboChoice)
{
    struct Case
    {
        int filtrate, entry;
        const char* filter;
    };
    const Case cases[] = {
        {0, 0, " OrderOver = 0 And UserOver = 0  And  (1 = 1) "},
        {1, 0, " (1 = 1) "},
        {0, 1, " OrderOver = 0 And UserOver = 0  And  BillType = 105"},
        {1, 2, " BillType = 106"},
        {1, 3, " BillType = 111"},
        {1, 4, " BillType = 107"},
        {1, 5, " BillType = 114"},
        {1, 6, " BillType = 221"},
        {1, 7, " BillType = 220"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ClientFilter(k.filtrate, k.entry), QString::fromLatin1(k.filter)) << k.filtrate << "/" << k.entry;
}

TEST(QueryOrderSeeRules, FinishedWhenEitherFlagIsNotZero)
{
    EXPECT_EQ(FinishedText(QStringLiteral("0"), QStringLiteral(" 0 ")), QStringLiteral("否"));
    EXPECT_EQ(FinishedText(QStringLiteral("1"), QStringLiteral("0")), QStringLiteral("是"));
    EXPECT_EQ(FinishedText(QStringLiteral("0"), QStringLiteral("1")), QStringLiteral("是"));
}

TEST(QueryOrderSeeRules, TheCompanyPatternTakesSubCompaniesAndTheRootTakesAll)
{
    EXPECT_EQ(CompanyPattern(QStringLiteral("00001")), QStringLiteral("00001%"));
    EXPECT_EQ(CompanyPattern(QStringLiteral("00000")), QStringLiteral("00000%%"));
    EXPECT_EQ(CompanyPattern(QString()), QStringLiteral("%%"));
}

TEST(QueryOrderSeeRules, OnlyWhoMayNotSeeEveryOrderIsHeldToHisOwn)
{
    TOrderListQuery q;
    q.OperatorID = QStringLiteral("00007");
    q.CompanyFilter = QStringLiteral("00001");
    EXPECT_TRUE(OrderListSql(q).contains(QStringLiteral("(O.AuditingMan = '00007' Or O.PersonID = '00007')")));
    q.SeesEveryOrder = true;
    EXPECT_FALSE(OrderListSql(q).contains(QStringLiteral("AuditingMan")));
    // A quote in a text is a literal's, not the statement's.
    q.OperatorID = QStringLiteral("0'7");
    EXPECT_TRUE(OrderListSql(q).contains(QStringLiteral("AAAAAND('0''7')")));
    EXPECT_TRUE(OrderListSql(q).contains(QStringLiteral("O.Draft=0")));
    q.Templates = true;
    EXPECT_TRUE(OrderListSql(q).contains(QStringLiteral("O.Draft=8")));
}
