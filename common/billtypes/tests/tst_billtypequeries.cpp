// The bill-type sets of the stock queries: the change table's column of a movement (one-way
// types by their side, two-way types by the sign of the quantity, a zero quantity going out,
// unlisted types nowhere) and the batch tracking list's colour groups.
#include "BillTypeQueries.h"
#include <gtest/gtest.h>

using namespace billtypes;

TEST(BillTypeQueries, MovementColumns)
{
    const struct
    {
        int type;
        double quantity;
        int column;
    } cases[] = {
        {112, 5, 13},  {122, 1, 16},  {116, 1, 19},  {135, 2, 22},   {135, -2, 106}, {135, 0, 106}, {144, 1, 55},
        {138, 1, 64},  {138, -1, 148}, {119, 1, 79}, {119, -1, 163}, {120, 3, 82},   {224, 1, 85},  {227, 1, 88},
        {115, -1, 97}, {113, -1, 103}, {151, -1, 133}, {145, -1, 142}, {225, -1, 169}, {226, -1, 172}, {223, 0, 127},
        {222, 4, 40},  {999, 1, -1},  {0, 1, -1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(MovementGroupColumn(MovementGroupOf(k.type, k.quantity)), k.column) << k.type << " " << k.quantity;
    for (int t : {119, 120, 135, 136, 137, 138, 222, 223})
        EXPECT_TRUE(IsTwoWayStockType(t)) << t;
    EXPECT_FALSE(IsTwoWayStockType(112));
}

TEST(BillTypeQueries, BatchTrackGroups)
{
    const struct
    {
        int type, group, color;
        bool hides;
    } cases[] = {{112, 1, -1, true},         {224, 1, -1, true},         {113, 2, 0x00ABE9E2, true}, {225, 2, 0x00ABE9E2, true},
                 {121, 3, 0x00DBE7E8, false}, {227, 4, 0x00D3E4DA, false}, {150, 0, 0, false}};
    for (const auto& k : cases) {
        EXPECT_EQ(BatchTrackGroup(k.type), k.group) << k.type;
        EXPECT_EQ(BatchTrackColor(k.group), k.color) << k.type;
        EXPECT_EQ(BatchTrackHidesAmount(k.group), k.hides) << k.type;
    }
}
