/*
 * Finds a column by its identity and either overwrites its cells with one text or looks for a
 * value in them. Both writing functions share a helper that resolves the column, makes it plain
 * text and then fills the rows.
 */
#include "uGridRights.h"
#include "uStringExGridCore.h"

namespace {

void fillColumn(TStringExGridCore& grid, int colId, int fromRow, const QString& text)
{
    const int index = grid.IndexOfColID(colId);
    if (index < 0)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(colId));
    TGridCol* col = grid.GridCols()->Items(index);
    col->SetControlType(ctDefault);
    col->SetDataTypePro(dpString);
    // A negative FromRow starts at row 0; one past the last row changes just the column's type.
    for (int row = qMax(fromRow, 0); row < grid.RowCount(); ++row)
        grid.SetCellByColID(colId, row, text);
}

} // namespace

void MaskGridColumn(TStringExGridCore& Grid, int ColID, int FromRow)
{
    fillColumn(Grid, ColID, FromRow, QStringLiteral("..."));
}

void ClearGridColumn(TStringExGridCore& Grid, int ColID, int FromRow)
{
    fillColumn(Grid, ColID, FromRow, QString());
}

bool GridColHasData(const TStringExGridCore& Grid, int ColID)
{
    // Row 0 is left out, so a heading alone does not count as data.
    for (int row = 1; row < Grid.RowCount(); ++row)
        if (!Grid.GetCellByColID(ColID, row).trimmed().isEmpty())
            return true;
    return false;
}
