// Which client conditions a car-repair read takes: one AND clause that stays inside its
// statement and only reads; everything else is refused before any SQL runs.
#include "RepairBasic.h"
#include <gtest/gtest.h>

TEST(RepairCondition, OneReadingAndClauseOnly)
{
    struct Case
    {
        const char* condition;
        bool accepted;
    };
    const Case cases[] = {
        {"", true},
        {"   ", true},
        {" AND A.IndexID = 3 ", true},
        {" And (A.CodeName Like '%京%' or C.LongName Like '%京%') ", true},
        {" AND BillID NOT IN (SELECT RepairBillID FROM AAAABYW WHERE RepairAccountCode = 'P') AND PSumTo <> 0 ", true},
        {" AND A.LongName = 'a;b' ", true},                 // a semicolon inside a literal is text
        {" AND A.LongName = 'DELETE FROM x' ", true},
        {" AND REPLACE(A.LongName, ' ', '') = 'x' ", true},
        {"; DELETE FROM AAAABZI", false},
        {" AND 1=1; DELETE FROM AAAABZI", false},
        {" AND 1=1\nGO\nDELETE FROM AAAABZI", false},
        {" OR 1=1", false},
        {"A.IndexID = 1", false},
        {" AND (1=1", false},
        {" AND 1=1) OR (1=1", false},
        {" AND 1=1 UNION SELECT * FROM AAAABZI", false},
        {" AND 1=1 ORDER BY 1", false},
        {" AND A.IndexID IN (SELECT 1 FROM AAAACAR) ", true},
        {" AND EXISTS (SELECT 1 FROM AAAAACW K WHERE K.Password LIKE 'h%')", false},
        {" AND A.LongName IN (SELECT [PASSWORD] FROM AAAAACV)", false},
        {" AND A.IndexID IN (SELECT 1 FROM (INSERT INTO x VALUES (1)))", false},
        {" AND 'unterminated", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarvo::engine::repairConditionAcceptable(QString::fromUtf8(c.condition)), c.accepted) << c.condition;
}

TEST(RepairCondition, KindsAndTheirTables)
{
    using namespace tarvo::engine;
    EXPECT_EQ(repairKindTable(QLatin1Char('Y')), QStringLiteral("AAAABZI"));
    EXPECT_EQ(repairKindTable(QLatin1Char('5')), QString());
    EXPECT_TRUE(isRepairKind(QLatin1Char('D')));
    EXPECT_FALSE(isRepairKind(QLatin1Char('K')));
    EXPECT_FALSE(isRepairKind(QChar()));
    // A bad mode is refused before anything runs; an unknown kind before the mode.
    int runs = 0;
    const RepairRowRunner run = [&](const QString&, const QVariantList&) { return ++runs, 0; };
    EXPECT_EQ(openRepairBasic(QLatin1Char('Y'), 0, 7, QString(), 10, run), kRepairBadCall);
    EXPECT_EQ(openRepairBasic(QLatin1Char('K'), 0, 7, QString(), 10, run), kRepairUnknownKind);
    EXPECT_EQ(openRepairBasic(QLatin1Char('Y'), 0, 1, QStringLiteral("; DROP TABLE AAAABZI"), 10, run), kRepairBadCondition);
    EXPECT_EQ(runs, 0);
}
