#pragma once
// The sets of bill types the stock queries sort movements by: the colour groups of the batch
// tracking list and the movement groups of the purchase, sale and stock change table.
namespace billtypes {

// Batch tracking rows: the group of a bill type (0: none) and its background (a TColor value,
// -1: the system info-tip background, 0: unchanged). Groups 1 and 2 (purchases and purchase
// returns) hide their amounts from a user who may not see purchase prices.
int BatchTrackGroup(int billType);
int BatchTrackColor(int group);
bool BatchTrackHidesAmount(int group);

// The bill types whose movements go in or out by the sign of their quantity (transfers,
// exchanges, production, price changes, deliveries).
bool IsTwoWayStockType(int billType);

// The change table's groups: 27 in (0-26) and 27 out (0-26), in the order of its columns; some
// slots have no bill type. A movement of a bill type: in or out and which group, or group -1
// when the type belongs to none. A two-way type goes in for a quantity above 0, else out.
struct MovementGroup
{
    bool in = true;
    int group = -1;
};
constexpr int kMovementGroups = 27;
MovementGroup MovementGroupOf(int billType, double quantity);
// The first of the group's three columns (quantity, reference quantity, amount) in the table:
// in groups from column 13, out groups from column 97; the totals follow each side's groups.
int MovementGroupColumn(const MovementGroup& g);

} // namespace billtypes
