#pragma once
// The rules of the shelf cells without widgets: the cell grid of a store (size, place, names,
// hints and captions of the cells and their labels), the ware labels of the graphical stock view
// (which rows are shown on which cell, the "..." of a cell's further wares), the offsets of the
// stores drawn one below the other, the parsing of names and hints back into cells, the typed
// grid sizes, and the names and count of a batch of positions.
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace shelf {

// 60-pixel cells for a grid of at most 8 rows and 8 columns, 40 otherwise.
int CellSize(int Rows, int Columns);
// Column and row (from 1) of the k-th cell (from 0) of a grid `Columns` wide.
int CellColumn(int Index, int Columns);
int CellRow(int Index, int Columns);
// Where the k-th cell lies: rows of cells from the top, moved down by the block offset.
QRect CellRect(int Index, int Rows, int Columns, int BlockOffset = 0);

// The setup's cells: "pl" + number, hint "column,row", label "lb" + number "X3,Y2".
QString SetupCellName(int Index);
QString SetupCellHint(int Column, int Row);
QString SetupLabelName(int Index);
QString SetupLabelCaption(int Column, int Row);

// The stock view's cells: "pla" + number + "bc" + store + "d", hint "(column,row)".
QString ViewCellName(int Index, const QString& StoreID);
QString ViewCellHint(int Column, int Row);
// The first ware of a cell ("lWre1a") and the one "..." of its further wares ("lWre2a").
QString WareLabelName(bool First, int CellIndex, const QString& StoreID, int LabelNumber);

// Read back from a cell's or label's name and hint; nullopt when they do not hold one.
std::optional<int> IndexOfName(const QString& Name);     // the number between the first "a" and "b"
QString StoreOfName(const QString& Name);                // the text between the first "c" and "d"
std::optional<QPoint> CellOfHint(const QString& Hint);   // "(x,y..." -> (x, y)

// One stock row of the view: a ware on a position with that cell.
struct TWareRow
{
    int X = 0, Y = 0;
    QString WareName;
};
// One label to place: on cell `CellIndex`, the ware's name or, for further wares, "...".
struct TWareLabel
{
    bool First = true;
    int CellIndex = 0;
    QString Caption, Hint;
};
// The labels of a store's rows (sorted by cell), its first cell being `FirstCell`; rows off the
// grid or without a cell are left out; a cell takes one "..." however many wares it holds.
QList<TWareLabel> PlaceWareLabels(const QList<TWareRow>& Rows, int GridRows, int GridColumns, int FirstCell,
                                  const QString& MoreHint);
// The block offsets of stores drawn one below the other (rows, columns each); a store without a
// grid takes no room.
QList<int> BlockOffsets(const QList<QPair<int, int>>& Sizes);

// A typed grid size: a whole number 1-99, else nullopt.
std::optional<int> ParseGridSize(const QString& Text);
constexpr int MaxGridSize = 99;

// Batch creation of positions.
QString PadNumber(const QString& Text, int Width);
QString BatchName(QChar Area, QChar Shelf, int Floor, int FloorDigits, int Cell, int CellDigits);
struct TBatchRanges
{
    QChar AreaFrom = QLatin1Char('A'), AreaTo = QLatin1Char('A'), ShelfFrom = QLatin1Char('A'), ShelfTo = QLatin1Char('A');
    int FloorFrom = 1, FloorTo = 1, FloorDigits = 1, CellFrom = 1, CellTo = 1, CellDigits = 1;
};
// How many names the ranges give (an upper range below its lower gives none).
qint64 BatchCount(const TBatchRanges& R);
// All names in creation order: area, shelf, floor, cell, each ascending.
QStringList BatchNames(const TBatchRanges& R);
constexpr qint64 MaxBatchCount = 10000;

} // namespace shelf
