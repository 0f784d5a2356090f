// The settlement panel's rules without a window: the types that settle with their save and load
// kinds and the sign a by-bill amount is sent with; the spreading of 自动分配 by bill and by ware
// on a table of cases (the worked receipt of 300, all-negative totals, a bill smaller than what is
// open, returns first), the remainder and the allocatable check; near-zero items left out of a
// load; the order rows are sent in.
#include "uMoneySettleRules.h"
#include <gtest/gtest.h>

using namespace moneysettle;

namespace {

std::vector<TSettleItem> items(const std::vector<double>& open, const std::vector<double>& quantities = {})
{
    std::vector<TSettleItem> out;
    for (size_t i = 0; i < open.size(); ++i) {
        TSettleItem r;
        r.Open = open[i];
        r.OpenQuantity = i < quantities.size() ? quantities[i] : 0;
        out.push_back(r);
    }
    return out;
}

std::vector<double> amounts(const std::vector<TSettleItem>& rows)
{
    std::vector<double> out;
    for (const TSettleItem& r : rows)
        out.push_back(r.Amount);
    return out;
}

} // namespace

TEST(MoneySettleRules, TypesKindsAndSigns)
{
    struct Case
    {
        int type;
        bool settles;
        int save, load;
        double sent;
    };
    const Case cases[] = {{171, true, 1, 1, 250}, {180, true, 1, 2, 250}, {229, true, 1, 1, 250},
                          {172, true, 2, 1, -250}, {228, true, 2, 1, -250}, {174, false, 0, 1, 250}};
    for (const Case& c : cases) {
        EXPECT_EQ(SettlesOpenBills(c.type), c.settles) << c.type;
        EXPECT_EQ(SaveKind(c.type), c.save) << c.type;
        EXPECT_EQ(LoadKind(c.type), c.load) << c.type;
        EXPECT_DOUBLE_EQ(SentByBill(c.type, 250), c.sent) << c.type;
        // A stored row loads back as it was typed.
        EXPECT_DOUBLE_EQ(ShownByBill(c.type, -c.sent), 250) << c.type;
    }
    EXPECT_FALSE(KeepOpenItem(0.00001));
    EXPECT_FALSE(KeepOpenItem(-0.000004));
    EXPECT_TRUE(KeepOpenItem(0.01));
}

TEST(MoneySettleRules, AutoAssignByBillSpreadsAsTheTableSays)
{
    struct Case
    {
        const char* name;
        std::vector<double> open;
        double allocatable;
        std::vector<double> settled;
        double left;
    };
    const Case cases[] = {
        {"the worked receipt: the return first, then top down", {100, -50, 400}, 300, {100, -50, 250}, 0},
        {"more money than is open", {100, 200}, 500, {100, 200}, 200},
        {"less than the first item", {100, 200}, 60, {60, 0}, 0},
        {"all negative, a negative total", {-100, -50}, -120, {-100, -20}, 0},
        {"a negative total: positives first", {30, -100, -50}, -100, {30, -100, -30}, 0},
        {"nothing to spread", {100}, 0, {0}, 0},
    };
    for (const Case& c : cases) {
        std::vector<TSettleItem> rows = items(c.open);
        EXPECT_DOUBLE_EQ(AutoAssignByBill(rows, c.allocatable), c.left) << c.name;
        EXPECT_EQ(amounts(rows), c.settled) << c.name;
        EXPECT_DOUBLE_EQ(Remainder(c.allocatable, rows), c.left) << c.name;
        EXPECT_TRUE(WithinAllocatable(c.allocatable, rows)) << c.name;
    }
}

TEST(MoneySettleRules, AutoAssignByWareSettlesQuantitiesWithTheAmounts)
{
    // A line of 5 open at 500 that gets only 120 keeps its quantity 5.
    std::vector<TSettleItem> rows = items({500}, {5});
    EXPECT_DOUBLE_EQ(AutoAssignByWare(rows, 120), 0);
    EXPECT_DOUBLE_EQ(rows[0].Quantity, 5);
    EXPECT_DOUBLE_EQ(rows[0].Amount, 120);

    // A return line first, in full; then the lines top down.
    rows = items({200, -30, 100}, {2, -1, 1});
    EXPECT_DOUBLE_EQ(AutoAssignByWare(rows, 250), 0);
    EXPECT_EQ(amounts(rows), (std::vector<double>{200, -30, 80}));
    EXPECT_DOUBLE_EQ(rows[1].Quantity, -1);

    // Lines reached once the money is spent settle neither amount nor quantity.
    rows = items({200, 100}, {2, 1});
    EXPECT_DOUBLE_EQ(AutoAssignByWare(rows, 200), 0);
    EXPECT_EQ(amounts(rows), (std::vector<double>{200, 0}));
    EXPECT_DOUBLE_EQ(rows[1].Quantity, 0);

    // A negative total: the positive line in full, then the negative ones until the money ends;
    // the last one reached keeps its quantity cell as it was.
    rows = items({20, -50, -100}, {1, -1, -2});
    EXPECT_DOUBLE_EQ(AutoAssignByWare(rows, -60), 0);
    EXPECT_EQ(amounts(rows), (std::vector<double>{20, -50, -30}));
    EXPECT_FALSE(rows[2].QuantitySet);
}

TEST(MoneySettleRules, TheRemainderRefusesMoreThanTheBill)
{
    std::vector<TSettleItem> rows = items({100, 400});
    rows[0].Amount = 100;
    rows[1].Amount = 250.01;
    EXPECT_DOUBLE_EQ(Remainder(350, rows), -0.01);
    EXPECT_FALSE(WithinAllocatable(350, rows));
    rows[1].Amount = 250;
    EXPECT_TRUE(WithinAllocatable(350, rows));
}

TEST(MoneySettleRules, RowsThatLowerTheTotalAreSentFirst)
{
    EXPECT_EQ(SendOrder({100, -50, 250, 0, -1}), (std::vector<int>{1, 4, 0, 2, 3}));
    EXPECT_TRUE(SendOrder({}).empty());
}
