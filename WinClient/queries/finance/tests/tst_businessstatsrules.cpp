// The rules of the business statistics without a display: a delivery bill's equal shares, one
// person's bills merged, the business row's derived figures, walking up a class tree, the cashier
// statistics' value columns, the yearly rows and cells, and what the filters send.
#include "uBusinessStatsRules.h"
#include <gtest/gtest.h>

using namespace bizrules;

TEST(BusinessStatsRules, ABillIsSharedEquallyAmongItsDeliveryPersonsAndOnePersonsRowsAreMerged)
{
    const Figures bill{300, 0, 30, 150, 90, 7.5, 15, 4.5};
    // The list has an empty name between two commas and a blank after the last name. Three persons
    // remain, so each gets 300 / 3 = 100 in the first figure and 90 / 3 = 30 in the fifth.
    const auto three = SplitDeliveryBill(QStringLiteral("张三, 李四,,王五 "), bill);
    ASSERT_EQ(three.size(), 3u) << "blank names are no persons";
    EXPECT_EQ(three[2].Name, QStringLiteral("王五"));
    for (const DeliveryRow& r : three) {
        EXPECT_EQ(r.Persons, 3);
        EXPECT_DOUBLE_EQ(r.Share[0], 100);
        EXPECT_DOUBLE_EQ(r.Share[4], 30);
    }
    EXPECT_TRUE(SplitDeliveryBill(QStringLiteral(" , "), bill).empty()) << "a bill without names adds nothing";

    // Two bills of 李四: one row with the sums, the person count of the first of them.
    auto rows = SplitDeliveryBill(QStringLiteral("李四,张三"), Figures{200, 0, 0, 100, 0, 0, 0, 0});
    for (const DeliveryRow& r : three)
        rows.push_back(r);
    // 李四 and 张三 each collect 200 / 2 from the second bill and 100 from the first, which makes 200,
    // and keep the count 2 of the row that came first. 王五 has only his 100 of three. The result
    // puts 张三 before 李四 although the input starts with 李四.
    const auto merged = MergeByPerson(rows);
    QStringList seen;
    for (const DeliveryRow& r : merged)
        seen << QStringLiteral("%1:%2/%3").arg(r.Name).arg(r.Share[0]).arg(r.Persons);
    EXPECT_EQ(seen, QStringList({"张三:200/2", "李四:200/2", "王五:100/3"}))
        << seen.join(QLatin1Char(' ')).toStdString();
}

TEST(BusinessStatsRules, TheBusinessRowWorksOutGrossProfitAndProfit)
{
    // Sales 200, other 20, expenses 10, cost 100, collected 180.
    const auto v = FareRowValues(Figures{200, 20, 10, 100, 180, 5, 10, 9});
    // The result is ordered differently from the input: sales, cost, gross profit 200 - 100 = 100,
    // other income, expenses, collected, profit 100 + 20 - 10 = 110, then the last three figures
    // unchanged.
    EXPECT_EQ((std::vector<double>(v.begin(), v.end())), (std::vector<double>{200, 100, 100, 20, 10, 180, 110, 5, 10, 9}));
}

TEST(BusinessStatsRules, WalkingUpLeadsToTheClassAboveAndNowhereFromTheTop)
{
    // Each level of an id takes five digits, so the parent is the id without its last five.
    // "00001" leads to the root "00000" instead of an empty text, and the root itself has no
    // parent.
    const struct
    {
        const char* id;
        const char* parent;
    } cases[] = {{"0000100002", "00001"}, {"00001", "00000"}, {"00000", ""}, {"", ""}, {"000010000200003", "0000100002"}};
    for (const auto& c : cases)
        EXPECT_EQ(ParentNode(QString::fromLatin1(c.id)), QString::fromLatin1(c.parent)) << c.id;
}

TEST(BusinessStatsRules, TheCashierStatisticsBuildAtMostEightyValueColumnsFromTheFourthField)
{
    QStringList names{QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("SelfID")};
    // 84 accounts and the count column make 85 candidates behind the three fixed fields. The limit
    // keeps 80 of them, which gives 3 + 80 = 83 grid columns.
    for (int i = 1; i <= 84; ++i)
        names << QStringLiteral("账户%1").arg(i);
    names << QStringLiteral("刷卡|次数");
    const auto cols = CashierValueColumns(names);
    ASSERT_EQ(cols.size(), 80u);
    EXPECT_EQ(cols.front().FieldName, QStringLiteral("账户1"));
    EXPECT_FALSE(cols.front().Quantity);
    EXPECT_EQ(CashierGridColumns(int(names.size())), 83);
    EXPECT_EQ(CashierGridColumns(3), 3) << "fewer than four fields: no value column";
    EXPECT_TRUE(CashierValueColumns(names.mid(0, 3)).empty());
    // One field behind the three fixed ones is enough for a value column; this one is flagged both
    // as a quantity and as having a two-line title.
    const auto both = CashierValueColumns({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("刷卡|次数")});
    ASSERT_EQ(both.size(), 1u);
    EXPECT_TRUE(both[0].Quantity);
    EXPECT_TRUE(both[0].TwoLines);
    EXPECT_EQ(SettlementFilterOfIndex(2), -100);
    EXPECT_EQ(SettlementFilterOfIndex(1), 3);
    EXPECT_EQ(SettlementFilterOfIndex(0), 0);
    // The leading space is part of the expected text. The value 0 stands for no filter and gives
    // an empty text.
    EXPECT_EQ(SettlementDetailFilter(-100), QStringLiteral(" Draft = -100"));
    EXPECT_TRUE(SettlementDetailFilter(0).isEmpty());
}

TEST(BusinessStatsRules, YearlyRowsIndentDeepSubjectsOnceAndShowOnlyTheMonthsWithAmounts)
{
    TDisp_Info d;
    std::array<double, 12> march{};
    // The months count from 0, so index 2 is March.
    march[2] = 52;
    // The levels 2, 3 and 5 show the indent rule: none at level 2, and the same four spaces at
    // levels 3 and 5, not more for the deeper one.
    d.Add(QStringLiteral("403"), QStringLiteral("经营费用"), 2, march);
    d.Add(QStringLiteral("40305"), QStringLiteral("运杂费"), 3, march);
    d.Add(QStringLiteral("4030500001"), QStringLiteral("市内运费"), 5, march);
    ASSERT_EQ(d.Rows.size(), 3u);
    EXPECT_EQ(d.Rows[0].Name, QStringLiteral("经营费用"));
    EXPECT_EQ(d.Rows[1].Name, QStringLiteral("    运杂费"));
    EXPECT_EQ(d.Rows[2].Name, QStringLiteral("    市内运费"));
    EXPECT_EQ(d.Rows[2].RowNo, 3);
    // The year figure is the sum of the twelve months, here March's 52 alone.
    EXPECT_DOUBLE_EQ(d.Rows[1].Year, 52);
    EXPECT_EQ(YearCellText(d.Rows[1].Months[2]), QStringLiteral("52.00"));
    // A zero month is left blank, while a negative amount is shown with two decimals.
    EXPECT_TRUE(YearCellText(d.Rows[1].Months[0]).isEmpty());
    EXPECT_EQ(YearCellText(-0.5), QStringLiteral("-0.50"));
    d.Clear();
    EXPECT_TRUE(d.Rows.empty());
}

TEST(BusinessStatsRules, TheFiltersSendWhatTheServerAndTheDatasetRead)
{
    EXPECT_EQ(DeliveryFilterOfIndex(1), QStringLiteral("NotGathering = 0"));
    EXPECT_EQ(DeliveryFilterOfIndex(2), QStringLiteral("NotGathering > 0"));
    EXPECT_TRUE(DeliveryFilterOfIndex(0).isEmpty());
    // "%" is SQL's pattern for any text, so the first choice leaves the kind open.
    EXPECT_EQ(WareSettleKindOfIndex(0), QStringLiteral("%"));
    EXPECT_EQ(WareSettleKindOfIndex(1), QStringLiteral("Buy"));
    EXPECT_EQ(WareSettleKindOfIndex(2), QStringLiteral("Sell"));
    // The test is on the beginning of the id: "0000400003" starts with "00004", whereas "0004" is
    // shorter than that root and cannot match.
    EXPECT_TRUE(IsExpenseSubject(QStringLiteral("0000400003"), QStringLiteral("00004")));
    EXPECT_FALSE(IsExpenseSubject(QStringLiteral("0000300001"), QStringLiteral("00004")));
    EXPECT_FALSE(IsExpenseSubject(QStringLiteral("0004"), QStringLiteral("00004")));
}
