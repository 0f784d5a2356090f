#pragma once
// The purchase, sale and stock change table without widgets: its 184 columns, the assembly of its
// hidden data grid from the ware list, the period's movements, the movements after it and the
// current stock, and which rows a view shows and how.
#include <QString>
#include <QStringList>
#include <vector>

class TStringExGridCore;

namespace changelist {

// Columns of the data grid (0-183 also those of the view).
enum : int {
    cOpen = 10,        // opening quantity, reference quantity, amount
    cFirstIn = 13,     // 27 in groups of three, then the in totals
    cInTotal = 94,
    cFirstOut = 97,    // 27 out groups of three, then the out totals
    cOutTotal = 178,
    cClose = 181,      // closing quantity, reference quantity, amount
    cColumns = 184,
    kParentID = 185, kSelfID = 186, kNodeSum = 187, kParentIndexID = 188, kParentRow = 189, kDataColumns = 190,
};

// The view's captions, "upper|lower" for the two-line ones.
const QStringList& Captions();
// A column's kind by its lower caption: 1 a quantity (also reference quantities), 3 an amount,
// 0 text.
int ColumnKind(int Col);
// Whether the column holds a reference quantity (hidden while configuration item 24 is off).
bool IsReferColumn(int Col);

struct Ware
{
    QString CodeName, LongName, Area, Unit, Standard, Type, Barcode, Brand, Memo, SelfID, ParentIndexID, ParentID;
    int NodeSum = 0, NodeIndex = 1;
};
struct Move
{
    QString WareID;
    int BillType = 0;
    double Quantity = 0, ReferQuantity = 0, SumTo = 0;
};
struct Stock
{
    QString WareID;
    double Quantity = 0, ReferQuantity = 0, SumTo = 0;
};

// Fills the data grid: a row per ware or class in the list's order, each figure of a ware added to
// the ware and every class above it; a movement of a type no group names goes to the "其它入库　"
// or "其它出库　" group by its sign; the closing stock is the current stock less what moved after
// the period, the opening the closing less the period's totals. Movement and stock rows must
// come in the list's order; those of wares not listed are dropped.
void BuildData(TStringExGridCore& Grid, const std::vector<Ware>& Wares, const std::vector<Move>& Moves,
               const std::vector<Stock>& After, const std::vector<Stock>& Current);

// The display choices, in the combo's order.
enum { dcAll = 0, dcNonZero = 1, dcChanged = 2 };
const QStringList& DisplayItems();

// The data rows a view shows: in the tree the rows under Node, in the list every ware (under Node
// unless it is "00000").
std::vector<int> ViewRows(const TStringExGridCore& Data, const QString& Node, bool List, int Display);
// The cell of data row `Row` as the view shows column `Col`: out groups and totals negated, blank
// for 0.
QString ViewCell(const TStringExGridCore& Data, int Row, int Col);
// Whether the user without the cost right sees "..." in the column: every amount column.
bool IsAmountColumn(int Col);

} // namespace changelist
