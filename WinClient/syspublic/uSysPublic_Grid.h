#pragma once
// The grid side of the service helpers. Kept in its own unit: the grid's column model and the
// client datasets each declare a TFieldType of their own, so no unit includes both; the helpers
// that read datasets hand plain values to these functions.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class TStringExGridCore;

namespace gridpart {

// Gives the grid firstCol + names.size() columns; column firstCol + k gets the caption
// prefix + names[k] (a two-line header when prefix ends in '|') and the width. Repaints are
// held back meanwhile.
void SetNamedColumns(TStringExGridCore* grid, int firstCol, const QString& prefix, const QStringList& names, int width);

// One row of a tree or a figure source, read by field name (a missing field reads as invalid).
using RowReader = std::function<QVariant(const QString& field)>;

// Lays a class tree into the grid and sums the figures up the tree (see FillTreeSumGrid).
// treeRows and dataRows are walked through their readers; maxIndexID sizes the row map.
struct TreeSumSpec
{
    QChar kind;
    int maxIndexID = 0;
    int treeRowCount = 0;
    int sumCount = 0;
    QStringList sumFields;
    int staffFilter = 0;
    bool skipServiceWares = false;
    bool dataHasBasicWage = false;
};
void FillTreeSum(TStringExGridCore* grid, const TreeSumSpec& spec,
                 const std::function<bool(RowReader&)>& nextTreeRow,
                 const std::function<bool(RowReader&)>& nextDataRow);

// A column as CreateDataSetFromGrid sees it.
struct GridField
{
    QString name;
    bool currency = false;   // else a string of 100 characters
};
std::vector<GridField> DataSetFieldsOfGrid(TStringExGridCore* grid);

// The payment-account rows of a payment grid: (account name, amount) for every row with an
// account id (column ID 1) and a non-zero amount (column ID 2).
std::vector<std::pair<QString, double>> PayAccountRows(TStringExGridCore* grid);

} // namespace gridpart

// Over the data columns, 1 + the number of columns before the one captioned `caption` whose
// upper caption is `upperCaption` (1 + all of them when none is captioned so).
int GetSameNameColumnNo(TStringExGridCore* grid, const QString& upperCaption, const QString& caption);
// The number of marked data rows; with none, the current row is marked and 1 returned.
int GetMarkedRowCount(TStringExGridCore* grid);
