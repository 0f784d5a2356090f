#pragma once
// The grid as tests see it, without its headers: the grid's column model and the client datasets
// each declare a TFieldType, so a test that uses datasets reaches the grid through these.
#include <QString>
#include <memory>

class TStringExGridCore;

namespace probe {

struct GridDeleter
{
    void operator()(TStringExGridCore* g) const;
};
using GridPtr = std::unique_ptr<TStringExGridCore, GridDeleter>;

GridPtr NewGrid(int cols = 2, int rows = 2);
int ColCount(TStringExGridCore* g);
int ColWidth(TStringExGridCore* g, int col);
QString Cell(TStringExGridCore* g, int col, int row);
void SetCell(TStringExGridCore* g, int col, int row, const QString& text);
QString Caption(TStringExGridCore* g, int col);
QString UpperCaption(TStringExGridCore* g, int col);
// Sets a column: caption (may hold "|"), identity, kind ("qty", "price", "sum" or text), flags.
void SetColumn(TStringExGridCore* g, int col, const QString& caption, int colId, const QString& kind, bool systemId,
               bool saveCustom);
bool RowSelected(TStringExGridCore* g, int row);
void SetRowSelected(TStringExGridCore* g, int row, bool on);
void SetCurrentRow(TStringExGridCore* g, int row);

} // namespace probe
