#include "uBill_ProduceRules.h"
#include "uMathPublic.h"
#include <algorithm>

namespace produce {

namespace {

double number(const QString& text) { return StrToFloatDef0(text); }

double sumOfAmounts(const QList<GridRow>& rows)
{
    double s = 0;
    for (const GridRow& r : rows)
        if (r.hasWare)
            s += number(r.amount);
    return s;
}

} // namespace

bool GridLeavesStock(int billType, int grid)
{
    if (billType == 120)
        return grid == 2;
    return (billType == 119 || billType == 135) && grid == 1;
}

int GridOrientation(int grid) { return grid == 2 ? 1002 : 1001; }

void AllocateMaterialCost(const QList<GridRow>& materials, QList<GridRow>& products, const TKindDecimals& decimals)
{
    const double s = sumOfAmounts(materials);
    double q = 0;
    for (const GridRow& r : products)
        if (r.hasWare)
            q += number(r.quantity);
    // One common unit price: each product's share of the quantity takes that share of the value.
    for (GridRow& r : products) {
        const double n = number(r.quantity);
        if (!r.hasWare || q == 0 || n == 0)
            continue;
        r.price = RoundToKindStr(decimals, vkPrice, ((n / q) * s) / n);
        r.amount = RoundToKindStr(decimals, vkSum, number(r.price) * n);
    }
    // The last product row takes what the others leave, so the amounts add up to the materials'.
    int last = -1;
    for (int i = 0; i < products.size(); ++i)
        if (products[i].hasWare)
            last = i;
    if (last < 0)
        return;
    const double n = number(products[last].quantity);
    if (n == 0)
        return;
    double others = 0;
    for (int i = 0; i < products.size(); ++i)
        if (i != last && products[i].hasWare)
            others += number(products[i].amount);
    products[last].price = RoundToKindStr(decimals, vkPrice, (s - others) / n);
    products[last].amount = RoundToKindStr(decimals, vkSum, s - others);
}

bool AutoTotal(const QList<GridRow>& materials, QList<GridRow>& products, const TKindDecimals& decimals)
{
    const double s = sumOfAmounts(materials);
    for (GridRow& r : products) {
        const double n = number(r.quantity);
        if (!r.hasWare || n == 0)
            continue;
        r.price = RoundToKindStr(decimals, vkPrice, s / n);
        r.amount = RoundToKindStr(decimals, vkSum, s);
        return true;
    }
    return false;
}

double ExchangeDifference(double firstGridTotal, double secondGridTotal, const TKindDecimals& decimals)
{
    return RoundToKind(decimals, vkSum, secondGridTotal - firstGridTotal);
}

int NextEntryColumn(const TEntryColumns& c)
{
    const int target = c.current + 1;
    // 1. A position to choose, while the position columns lie ahead: the left one first, then
    // the right one.
    if (c.positOut >= 0 && c.positOutEditable && !c.rowHasPosition) {
        const int left = c.positIn >= 0 ? std::min(c.positOut, c.positIn) : c.positOut;
        const int right = std::max(c.positOut, c.positIn);
        if (right >= c.current) {
            if (c.current < left)
                return left;
            if (c.current == left && right != left)
                return right;
            return target;
        }
    }
    // 2. Colours or sizes as columns: the first of them.
    if ((c.gridInputMode == 2 || c.gridInputMode == 3) && c.colorSize >= 0 && c.colorSize + 1 > c.current)
        return c.colorSize + 1;
    // 3. The quantity (the column after the auxiliary quantity).
    if (c.afterAuxQuantity >= 0 && c.afterAuxQuantity != c.current)
        return c.afterAuxQuantity;
    if (c.quantity >= 0)
        return c.quantity;
    // 4. The production date, or else the batch, no further right than the next column.
    for (int batch : {c.produceDate, c.blockNumber})
        if (batch >= 0 && batch != c.current && batch <= target)
            return batch;
    return target;
}

} // namespace produce
