#pragma once
// The rules of the stock queries without widgets: the price bases of the stock status report, its
// red rows and the refusals of its batch button; the level steps of the spreads; which buttons the
// batch picker offers and what a chosen row hands back.
#include <QString>

// ---- stock status report ---------------------------------------------------------------------
struct TPriceBasis
{
    QString Item;        // the dialog's item ("&1.库存成本价")
    QString Caption;     // the price column's caption
    QString PriceField;
    QString AmountField;
    bool Masked = true;  // shown as "..." to a user without right (529, 1)
};
constexpr int kPriceBases = 6;
// Bases 1-6; any other value: an empty caption on the cost price and its amount, masked.
TPriceBasis PriceBasisOf(int Basis);

// The display filter's base filter for item 0 (quantity 0), 1 (not 0) or 2 (all).
QString StockDisplayFilter(int Item);

// A row is red when its lower stock limit is set and above its quantity.
bool IsBelowStockLimit(double WarningDown, double Quantity);

// Why the batch button opens nothing for the current ware row (the caller ignores a blank row);
// empty when it may open the picker. RowNo: the row number cell (" ↓" marks a class).
QString BatchButtonRefusal(const QString& StoreFilter, const QString& RowNo, int CostingMode);

// ---- spreads -----------------------------------------------------------------------------------
// One level up from a node: the node without its last five characters; "00000" from a top-level
// node; empty at the root (nothing to do).
QString SpreadLevelUp(const QString& Node);

// ---- batch picker ------------------------------------------------------------------------------
struct TBatchButtons
{
    bool Select = false, Add = false, Edit = false, Delete = false;
};
// Kinds 'G' current, 'I' opening, 'D' collect-and-pay; modes 'S', 'A', 'W', 'R'.
TBatchButtons BatchButtonsOf(QChar Kind, QChar Mode);
// The server table of a kind's batches.
QString BatchTableOf(QChar Kind);
// Whether Select takes the current row: in mode 'S' any row, in the other modes a numbered one.
bool BatchRowSelectable(QChar Mode, const QString& FirstCell);
// The position a save sends: blank for "%" or "00000".
QString BatchSavePosition(const QString& PositionID);
