/*
 * Groups bill types for stock queries. For the change table, a type and quantity first become a
 * side and slot, then the slot becomes a column. The slot's position in the side's array is the
 * group number, so reordering an array moves its columns.
 */
#include "BillTypeQueries.h"
#include <algorithm>
#include <array>

namespace billtypes {

namespace {

// Slot i of each side: the bill type its movements come from, 0 for a slot without one.
constexpr std::array<int, kMovementGroups> kInTypes{112, 122, 116, 135, 134, 148, 142, 136, 137, 222, 223, 153, 155, 131,
                                                    144, 147, 0,   138, 161, 165, 167, 170, 119, 120, 224, 227, 0};
constexpr std::array<int, kMovementGroups> kOutTypes{115, 121, 113, 135, 133, 149, 141, 136, 137, 222, 223, 0,   151, 157,
                                                     132, 145, 146, 138, 162, 164, 168, 169, 119, 120, 225, 226, 0};
// Each of these stands at the same slot in both arrays, so the sign changes only the side.
constexpr std::array<int, 8> kTwoWay{119, 120, 135, 136, 137, 138, 222, 223};

int slotOf(const std::array<int, kMovementGroups>& types, int billType)
{
    const auto it = std::find(types.begin(), types.end(), billType);
    return it == types.end() ? -1 : int(it - types.begin());
}

} // namespace

int BatchTrackGroup(int billType)
{
    switch (billType) {
    case 112: case 122: case 224: return 1;
    case 113: case 225: return 2;
    case 115: case 121: case 226: return 3;
    case 116: case 227: return 4;
    default: return 0;
    }
}

int BatchTrackColor(int group)
{
    switch (group) {
    case 1: return -1;
    case 2: return 0x00ABE9E2;
    case 3: return 0x00DBE7E8;
    case 4: return 0x00D3E4DA;
    default: return 0;
    }
}

bool BatchTrackHidesAmount(int group)
{
    return group == 1 || group == 2;
}

bool IsTwoWayStockType(int billType)
{
    return std::find(kTwoWay.begin(), kTwoWay.end(), billType) != kTwoWay.end();
}

MovementGroup MovementGroupOf(int billType, double quantity)
{
    // Without this check, type 0 would match the first unused slot, 16 on the in side.
    if (billType == 0)
        return {};
    if (IsTwoWayStockType(billType)) {
        // A zero quantity counts as out.
        const bool in = quantity > 0;
        return {in, slotOf(in ? kInTypes : kOutTypes, billType)};
    }
    const int inSlot = slotOf(kInTypes, billType);
    if (inSlot >= 0)
        return {true, inSlot};
    // An unlisted type ends here with group -1, so test the group before the side.
    return {false, slotOf(kOutTypes, billType)};
}

int MovementGroupColumn(const MovementGroup& g)
{
    if (g.group < 0)
        return -1;
    // Type 119 has slot 22: column 79 going in, 163 going out.
    return (g.in ? 13 : 97) + 3 * g.group;
}

} // namespace billtypes
