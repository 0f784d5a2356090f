/*
 * Implements the probe functions as thin forwards to the real grid. The grid's headers are
 * included here and not in GridProbe.h, so tests handle the grid only as a pointer to an
 * incomplete type.
 */
#include "GridProbe.h"
#include "uGridCol.h"
#include "uStringExGridCore.h"

namespace probe {

// Defined where the class is complete, because deleting through an incomplete type would not run
// the destructor properly.
void GridDeleter::operator()(TStringExGridCore* g) const { delete g; }

GridPtr NewGrid(int cols, int rows)
{
    GridPtr g(new TStringExGridCore);
    g->SetColCount(cols);
    g->SetRowCount(rows);
    return g;
}
int ColCount(TStringExGridCore* g) { return g->ColCount(); }
int ColWidth(TStringExGridCore* g, int col) { return g->ColWidths(col); }
QString Cell(TStringExGridCore* g, int col, int row) { return g->Cells(col, row); }
void SetCell(TStringExGridCore* g, int col, int row, const QString& text) { g->SetCells(col, row, text); }
QString Caption(TStringExGridCore* g, int col) { return g->GridCols()->Items(col)->GetCaptionText(QString()); }
QString UpperCaption(TStringExGridCore* g, int col) { return g->GridCols()->Items(col)->GetUpperCaptionText(QString()); }

void SetColumn(TStringExGridCore* g, int col, const QString& caption, int colId, const QString& kind, bool systemId, bool saveCustom)
{
    TGridCol* c = g->GridCols()->Items(col);
    c->SetCaption(caption);
    c->ColIndex = colId;
    // The comparison is exact, and any other kind becomes text: "qty" gives dpQuantity, but "Qty"
    // or a misspelling gives dpString without an error.
    c->SetDataTypePro(kind == QLatin1String("qty") ? dpQuantity
                          : kind == QLatin1String("price") ? dpPrice
                          : kind == QLatin1String("sum") ? dpCurrency
                                                         : dpString);
    c->IsSystemID = systemId;
    c->SaveColCustom = saveCustom;
}
bool RowSelected(TStringExGridCore* g, int row) { return g->GetRowSelected(row); }
void SetRowSelected(TStringExGridCore* g, int row, bool on) { g->SetRowSelected(row, on); }
void SetCurrentRow(TStringExGridCore* g, int row) { g->SetRow(row); }

} // namespace probe
