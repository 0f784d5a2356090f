// A ware's quantity across its units: the relation text ("1托=12箱=144瓶"), the split of a
// quantity from the largest unit down in the client's style (each part signed, nothing for
// zero, parts within the decimals' smallest step left out) and in the server's (the sign in
// front, "0" and the base unit for zero), a chosen unit, and units given in any order.
#include "MultiUnit.h"

#include <gtest/gtest.h>

using namespace units;

namespace {

// 瓶 the base unit, 箱 of 12, 托 of 144, slot 3 empty.
TRowUnits bottles()
{
    return TRowUnits{MakeRowUnit("瓶", 1), MakeRowUnit("箱", 12), MakeRowUnit("托", 144), MakeRowUnit(QString(), 0)};
}

TEST(MultiUnit, RelationText)
{
    EXPECT_EQ(UnitRelationText(bottles(), 0, 4), "1托=12箱=144瓶");
    EXPECT_EQ(UnitRelationText(bottles(), 1, 4), "1箱=12瓶"); // the chosen unit and the base unit
    TRowUnits odd{MakeRowUnit("个", 1), MakeRowUnit("盒", 0), MakeRowUnit("袋", 3), MakeRowUnit(" ", 7)};
    EXPECT_FALSE(odd[1].Valid); // no rate
    EXPECT_EQ(odd[1].Rate, 1.0);
    EXPECT_FALSE(odd[3].Valid); // no name
    EXPECT_EQ(UnitRelationText(odd, 0, 4), "1袋=3个");
    TRowUnits thirds{MakeRowUnit("克", 1), MakeRowUnit("两", 3), {}, {}};
    EXPECT_EQ(UnitRelationText(thirds, 0, 2), "1两=3克");
    thirds[1].Rate = 0.3;
    EXPECT_EQ(UnitRelationText(thirds, 0, 2), "1两=0.3克");
    EXPECT_EQ(UnitRelationText(TRowUnits{}, 0, 4), "");
}

TEST(MultiUnit, SplitInBothStyles)
{
    const TSplitStyle client{4, false, false};
    const TSplitStyle server{4, true, true};
    struct Case { double q; int unitIndex; const char* clientText; const char* serverText; };
    const Case cases[] = {
        {170, 0, "1托2箱2瓶", "1托2箱2瓶"},
        {144, 0, "1托", "1托"},
        {12.5, 0, "1箱0.5瓶", "1箱0.5瓶"},
        {0.1 * 3 * 40, 0, "1箱", "1箱"},              // 11.999999999999998 counts as 12
        {-170, 0, "-1托-2箱-2瓶", "-1托2箱2瓶"},
        {0, 0, "", "0瓶"},
        {0.00001, 0, "", "0瓶"},                        // not above the smallest step
        {1.23456, 0, "1.2346瓶", "1.2346瓶"},
        {30, 1, "2.5箱", "2.5箱"},                      // a chosen unit takes all
        {-30, 1, "-2.5箱", "-2.5箱"},
        {30, 3, "30瓶", "30瓶"},                        // a chosen unit that is not there: the base unit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitUnitQuantity(c.q, bottles(), c.unitIndex, client), QString::fromUtf8(c.clientText)) << c.q;
        EXPECT_EQ(SplitUnitQuantity(c.q, bottles(), c.unitIndex, server), QString::fromUtf8(c.serverText)) << c.q;
    }
}

TEST(MultiUnit, DecimalsOfTheParts)
{
    // Without decimals the smallest step is 1, so a single piece is left out.
    EXPECT_EQ(SplitUnitQuantity(25, bottles(), 0, TSplitStyle{0}), "2箱");
    EXPECT_EQ(SplitUnitQuantity(26.4, bottles(), 0, TSplitStyle{0}), "2箱2瓶");
    EXPECT_EQ(SplitUnitQuantity(2.125, bottles(), 0, TSplitStyle{2}), "2.13瓶");
    EXPECT_EQ(SplitUnitQuantity(0.02, bottles(), 0, TSplitStyle{1}), "");
}

TEST(MultiUnit, UnitsGivenInAnyOrder)
{
    const TRowUnits u = UnitsByRate("瓶", {TRowUnit{"托", 144}, TRowUnit{"箱", 12}});
    EXPECT_EQ(u[1].Name, "箱");
    EXPECT_EQ(u[2].Name, "托");
    EXPECT_FALSE(u[3].Valid);
    const TSplitStyle server{4, true, true};
    EXPECT_EQ(SplitUnitQuantity(170, u, 0, server), "1托2箱2瓶");
    // The base unit takes part without a name; of four further units the three largest stay.
    const TRowUnits bare = UnitsByRate(QString(), {TRowUnit{"箱", 12}});
    EXPECT_EQ(SplitUnitQuantity(14, bare, 0, server), "1箱2");
    const TRowUnits many = UnitsByRate("个", {TRowUnit{"a", 2}, TRowUnit{"d", 100}, TRowUnit{"b", 5}, TRowUnit{"c", 10}});
    EXPECT_EQ(many[1].Name, "b");
    EXPECT_EQ(many[3].Name, "d");
}

} // namespace
