// The production form's rules without a display: the raw-material cost allocation (the worked
// example and its edge cases in one table), the automatic total, which grid leaves stock per
// type, and the exchange difference.
#include "uBill_ProduceRules.h"
#include <functional>
#include <gtest/gtest.h>

using produce::GridRow;

namespace {

// Rows from "ware:quantity:price:amount" texts; an empty ware part is a row without a ware.
QList<GridRow> rows(std::initializer_list<const char*> specs)
{
    QList<GridRow> out;
    for (const char* spec : specs) {
        // The split keeps empty parts, so "P:3::" still yields four fields with a blank price and
        // amount; value() gives an empty string where a part is absent.
        const QStringList p = QString::fromUtf8(spec).split(QLatin1Char(':'));
        out << GridRow{!p.value(0).isEmpty(), p.value(1), p.value(2), p.value(3)};
    }
    return out;
}

// Joins the rows as "price/amount" texts, so one string comparison covers the whole grid; a row
// with both cells blank shows as "/".
QString cells(const QList<GridRow>& rs)
{
    QStringList out;
    for (const GridRow& r : rs)
        out << r.price + QLatin1Char('/') + r.amount;
    return out.join(QLatin1Char(' '));
}

// Prices and sums round to two places, and the expected texts depend on it: 100 / 6 has to come
// out as 16.67.
TKindDecimals twoDecimals()
{
    TKindDecimals d;
    d.Price = 2;
    d.Sum = 2;
    return d;
}

} // namespace

TEST(ProduceRules, CostAllocationSpreadsTheMaterialsAtOnePrice)
{
    struct Case
    {
        const char* what;
        QList<GridRow> materials, products;
        const char* expected;
    };
    // First case: 60 + 40 over 3 + 3 rounds to 16.67, the first product takes 3 * 16.67 = 50.01,
    // the last takes the remaining 49.99, and its price is worked back as 49.99 / 3 = 16.66, so
    // the amounts still add up to 100. A single product is also the last, hence 100 and not 7 *
    // 14.29 = 100.03. The 10 kept by the quantity-0 row leaves 90 for the other: 90 / 4 = 22.5.
    const QList<Case> cases = {
        {"the worked example: 100 over 3 and 3", rows({"A:1:0:60", "B:1:0:40"}), rows({"P:3::", "Q:3::"}), "16.67/50.01 16.66/49.99"},
        {"one product takes it all", rows({"A:1:0:100"}), rows({"P:7::"}), "14.29/100"},
        {"all quantities 0 change nothing", rows({"A:1:0:100"}), rows({"P:0:1:2", "Q:0:3:4"}), "1/2 3/4"},
        {"a product of quantity 0 keeps its cells and counts in the remainder", rows({"A:1:0:100"}),
         rows({"P:0:1:10", "Q:4::"}), "1/10 22.5/90"},
        {"rows without a ware are left alone and not counted", rows({"A:1:0:100", ":5:0:999"}),
         rows({"P:2::", ":9:8:7", "Q:2::"}), "25/50 8/7 25/50"},
        {"no products", rows({"A:1:0:100"}), rows({":1:2:3"}), "2/3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The allocation writes into the list it is given and the case is const, so it works on a
        // copy.
        QList<GridRow> products = k.products;
        produce::AllocateMaterialCost(k.materials, products, twoDecimals());
        EXPECT_EQ(cells(products), QLatin1String(k.expected));
    }
}

// P has quantity 0 and is passed over, Q takes 30 + 20 = 50 at 50 / 4 = 12.5, and R stays blank.
// When no product has a quantity the result is false and the cells stay as they were.
TEST(ProduceRules, AutoTotalGivesTheFirstProductTheWhole)
{
    QList<GridRow> products = rows({"P:0:1:1", "Q:4::", "R:2::"});
    EXPECT_TRUE(produce::AutoTotal(rows({"A:1:0:30", "B:1:0:20"}), products, twoDecimals()));
    EXPECT_EQ(cells(products), QStringLiteral("1/1 12.5/50 /"));
    QList<GridRow> none = rows({"P:0::"});
    EXPECT_FALSE(produce::AutoTotal(rows({"A:1:0:30"}), none, twoDecimals()));
    EXPECT_EQ(cells(none), QStringLiteral("/"));
}

TEST(ProduceRules, GridsAndTheDifference)
{
    struct Case
    {
        int type;
        bool firstOut, secondOut;
    };
    // Type 120 mirrors the other two: its second grid gives up stock, not its first.
    for (const Case& k : QList<Case>{{135, true, false}, {119, true, false}, {120, false, true}}) {
        EXPECT_EQ(produce::GridLeavesStock(k.type, 1), k.firstOut) << k.type;
        EXPECT_EQ(produce::GridLeavesStock(k.type, 2), k.secondOut) << k.type;
    }
    EXPECT_EQ(produce::GridOrientation(1), 1001);
    EXPECT_EQ(produce::GridOrientation(2), 1002);
    // The first argument is taken from the second: 20.004, which the two decimals for sums bring
    // to 20.
    EXPECT_DOUBLE_EQ(produce::ExchangeDifference(100, 120.004, twoDecimals()), 20);
}

TEST(ProduceRules, NextEntryColumnAfterAPick)
{
    // Columns by position: 1 code, 2 name, 4 out position, 5 in position, 6 colour/size, 8 the
    // auxiliary quantity, 9 the quantity after it, 12 production date, 13 batch.
    auto columns = [](int current) {
        produce::TEntryColumns c;
        c.current = current;
        c.colorSize = 6;
        c.afterAuxQuantity = 9;
        c.quantity = 9;
        return c;
    };
    struct Case
    {
        const char* what;
        std::function<void(produce::TEntryColumns&)> set;
        int expected;
    };
    // A position column is a stop while it is editable, unfilled and ahead of the cursor. Colours
    // as columns start right after column 6, hence 7; a cursor at 10 is past that and goes back to
    // the quantity at 9. With -1 for the quantity, the date and batch are tried: from 11 the date
    // at 12 is near, from 12 the batch at 13, but from 2 neither is, so column 3 follows.
    const QList<Case> cases = {
        {"after the name: the quantity", [](auto&) {}, 9},
        {"a position to choose: the left position column first", [](auto& c) { c.positOut = 4, c.positIn = 5, c.positOutEditable = true; }, 4},
        {"from the left position: the right one", [](auto& c) { c.current = 4, c.positOut = 4, c.positIn = 5, c.positOutEditable = true; }, 5},
        {"from the right position: the next column", [](auto& c) { c.current = 5, c.positOut = 4, c.positIn = 5, c.positOutEditable = true; }, 6},
        {"the row has its position: the quantity", [](auto& c) { c.positOut = 4, c.positOutEditable = true, c.rowHasPosition = true; }, 9},
        {"a read-only position: the quantity", [](auto& c) { c.positOut = 4; }, 9},
        {"positions behind: the quantity", [](auto& c) { c.current = 6, c.positOut = 4, c.positIn = 5, c.positOutEditable = true; }, 9},
        {"colours as columns: the first colour", [](auto& c) { c.gridInputMode = 2; }, 7},
        {"sizes as columns, already past them: the quantity", [](auto& c) { c.gridInputMode = 3, c.current = 10; }, 9},
        {"on the quantity: it stays", [](auto& c) { c.current = 9; }, 9},
        {"no quantity shown: the production date within reach",
         [](auto& c) { c.afterAuxQuantity = c.quantity = -1, c.current = 11, c.produceDate = 12, c.blockNumber = 13; }, 12},
        {"the batch when the date is where the cursor is",
         [](auto& c) { c.afterAuxQuantity = c.quantity = -1, c.current = 12, c.produceDate = 12, c.blockNumber = 13; }, 13},
        {"nothing within reach: the next column",
         [](auto& c) { c.afterAuxQuantity = c.quantity = -1, c.current = 2, c.produceDate = 12, c.blockNumber = 13; }, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh record on the name column for each case, so nothing one lambda sets reaches the
        // next.
        produce::TEntryColumns c = columns(2);
        k.set(c);
        EXPECT_EQ(produce::NextEntryColumn(c), k.expected);
    }
}
