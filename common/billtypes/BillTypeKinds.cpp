/*
 * Sorts bill types into kinds by testing the number against fixed inclusive ranges. The kinds are
 * independent and may overlap: 115 is at once a stock-out, trade and sale-out type. Only the
 * stock-out test also looks at the grid, and only the cost-priced test depends on a setting.
 */
#include "BillTypeKinds.h"

namespace billtypes {

// Both ends count, so {113, 115} holds 113, 114 and 115; an empty list matches nothing.
bool TypeInRanges(int t, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& [lo, hi] : ranges)
        if (t >= lo && t <= hi)
            return true;
    return false;
}

namespace {
const auto within = TypeInRanges;
} // namespace

bool IsStockOutBill(int t, int gridNumber)
{
    if (within(t, {{107, 107}, {113, 115}, {117, 117}, {121, 121}, {132, 133}, {136, 138}, {140, 141}, {143, 143},
                   {145, 146}, {149, 151}, {157, 157}, {162, 164}, {166, 166}, {168, 169}, {195, 195}, {220, 223},
                   {225, 226}, {241, 243}, {247, 247}, {249, 251}}))
        return true;
    // These types depend on the grid: 119 and 135 count for grid 1, 120 for grid 2.
    if ((t == 119 || t == 135) && gridNumber == 1)
        return true;
    return t == 120 && gridNumber == 2;
}

bool IsCostPricedInBill(int t, bool costPricedItemOn)
{
    return costPricedItemOn
        && within(t, {{131, 131}, {134, 134}, {142, 142}, {144, 144}, {147, 148}, {165, 165}, {244, 244}, {248, 248},
                      {252, 252}});
}

bool IsTradeBillType(int t)
{
    return within(t, {{112, 113}, {115, 116}, {119, 122}, {137, 138}, {150, 153}, {155, 157}, {163, 163}, {166, 166},
                      {223, 227}, {245, 245}, {253, 253}});
}

bool IsStockChangeBillType(int t)
{
    return within(t, {{131, 134}, {136, 136}, {139, 149}, {154, 154}, {158, 158}, {161, 162}, {164, 165},
                      {167, 170}, {195, 195}, {222, 222}, {231, 232}, {243, 244}, {247, 248}, {251, 252}});
}

bool IsMoneyBill(int t)
{
    // 179 is left out between the two ranges, so it is no money type.
    return within(t, {{171, 178}, {180, 194}, {228, 229}, {246, 246}, {254, 255}});
}

bool IsSaleOutBill(int t)
{
    return within(t, {{115, 118}, {121, 121}, {226, 227}});
}

} // namespace billtypes
