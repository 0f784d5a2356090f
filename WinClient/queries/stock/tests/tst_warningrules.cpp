// The warning forms' rules without widgets: the postponed day, which rows an action treats, the
// alarm adjustments and the draft rows they make, the limit and quantity checks, the kinds a user
// sees and the colours of the shelf-life rows.
#include "uWarningRules.h"
#include <gtest/gtest.h>

using namespace warnrules;

TEST(WarningRules, DelayDateFromDaysOrADay)
{
    struct Case
    {
        QString base;
        bool byDays;
        int days;
        QDate to;
        QString want;
    };
    const Case cases[] = {
        {"2025-06-15", true, 5, {}, "2025-06-20"},
        {"2025-06-15", true, 0, {}, "2025-06-15"},             // 0 days: the business day itself
        {"2025-02-28", true, 1, {}, "2025-03-01"},
        {"2025-06-15", false, 9, QDate(2025, 6, 1), "2025-06-01"}, // a day before the business day is kept
        {"2025-02-30", true, 1, {}, ""},                       // no base day: no date
        {"", false, 0, QDate(2025, 6, 1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDelayDate(c.base, c.byDays, c.days, c.to), c.want) << c.base.toStdString() << " " << c.days;
    EXPECT_TRUE(SilencedOn("2025-06-20", "2025-06-20"));
    EXPECT_FALSE(SilencedOn("2025-06-21", "2025-06-20"));
    EXPECT_FALSE(SilencedOn("2025-06-21", ""));
}

TEST(WarningRules, RowsTreatedFromTheLastUp)
{
    const QList<TGridRow> rows{{1, true, "101"}, {2, false, "102"}, {3, true, ""}, {4, true, "104"}};
    EXPECT_EQ(RowsToTreat(rows, 2, true), (QList<int>{4, 2, 1})) << "cancel takes the current row too; a row without a record never";
    EXPECT_EQ(RowsToTreat(rows, 2, false), (QList<int>{4, 1})) << "postpone only the marked";
    const QList<TGridRow> none{{1, false, "101"}, {2, false, "102"}};
    EXPECT_EQ(RowsToTreat(none, 2, true), QList<int>{2});
    EXPECT_TRUE(RowsToTreat(none, 2, false).isEmpty());
}

TEST(WarningRules, AdjustmentsAndDraftRows)
{
    struct Case
    {
        int kind;
        double qty, up, down, want;
    };
    const Case cases[] = {
        {0, 120, 100, 10, 20}, // above the upper limit: the surplus
        {1, 5, 0, 20, 15},     // no upper limit: up to the lower one
        {1, 0, 50, 30, 50},    // up to the upper limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlarmAdjustment(c.kind, c.qty, c.up, c.down), c.want) << c.kind << " " << c.qty;
    const QList<TDraftRow> grid{{1, "A", 20}, {2, "B", 0}, {3, "C", 15}, {4, "", 3}};
    const QList<TDraftRow> sent = DraftRows(grid);
    ASSERT_EQ(sent.size(), 2) << "a zeroed middle row is skipped, the later rows kept";
    EXPECT_EQ(sent[0].WareID, "A");
    EXPECT_EQ(sent[1].WareID, "C");
    EXPECT_EQ(sent[1].Row, 3);
    EXPECT_EQ(DraftBillType(1), 112);
    EXPECT_EQ(DraftBillType(2), 136);
}

TEST(WarningRules, LimitAndQuantityChecks)
{
    struct Case
    {
        double up, down;
        bool ok;
    };
    const Case cases[] = {{100, 100, false}, {100, 150, false}, {0, 50, true}, {100, 0, true}, {100, 10, true}, {-5, 0, false},
                          {1e9, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckUpperLower(c.up, c.down).isEmpty(), c.ok) << c.up << "/" << c.down;
    EXPECT_TRUE(CheckAdjustQuantity(0).isEmpty()) << "0 leaves the row out";
    EXPECT_FALSE(CheckAdjustQuantity(-1).isEmpty());
    EXPECT_FALSE(CheckAdjustQuantity(1e9).isEmpty());
}

TEST(WarningRules, KindsTheUserSeesAndTheirActions)
{
    EXPECT_EQ(VisibleKinds([](int right) { return right == 451; }), (QList<int>{5, 11, 14}));
    EXPECT_EQ(VisibleKinds([](int) { return true; }).size(), 12);
    EXPECT_TRUE(ActionsOf(11).Restore) << "shop requests have a silenced list";
    EXPECT_FALSE(ActionsOf(3).Cancel);
    EXPECT_TRUE(ActionsOf(14).Postpone);
    EXPECT_FALSE(ActionsOf(14).Cancel);
    EXPECT_EQ(StatusText(14, 2), QStringLiteral("备忘录列表：[总共有2条到期的备忘录]"));
    EXPECT_EQ(ExpiryColor(2), QColor(Qt::red));
    EXPECT_EQ(ExpiryColor(1), QColor(255, 203, 151));
    EXPECT_EQ(ExpiryColor(0), QColor(209, 255, 164));
}
