#pragma once
// Hiding a grid column's values from an operator without the right to see them (prices, costs,
// balances), and asking whether a column holds anything. Columns are addressed by identity; one
// that no column has raises the grid's list-index error.
class TStringExGridCore;

// The column becomes plain text and its cells from FromRow to the last row read "...".
void MaskGridColumn(TStringExGridCore& Grid, int ColID, int FromRow);
// The same, emptying the cells.
void ClearGridColumn(TStringExGridCore& Grid, int ColID, int FromRow);
// True when a data row (1 .. last) has a non-blank cell in the column.
bool GridColHasData(const TStringExGridCore& Grid, int ColID);
