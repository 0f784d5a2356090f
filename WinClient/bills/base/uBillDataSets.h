#pragma once
// Datasets a bill hands to printing: the rows summed by one column, and one price-label record per
// unit of quantity with the ware's prices, custom fields and serial numbers; and the small grid
// helpers they use.
#include "uBillGrid.h"
#include <QString>
#include <memory>

class TClientDataSet;
class TStringExGridCore;

// The rows grouped by the column headed Caption with quantity, amount, discounted and tax-inclusive
// amounts summed; none when no column has that header.
std::unique_ptr<TClientDataSet> SummarizeGridByColumn(TStringExGridCore* Grid, const QString& Caption);
// One record per label. Above 10,000 labels in all the user is asked first; none when declined.
std::unique_ptr<TClientDataSet> BuildPriceLabelDataSet(TStringExGridCore* Grid, const TBillRows& Rows);
// Fills the current record's picture number, prices and custom fields from the ware; a failed query
// changes nothing.
void LoadWarePriceFieldsEx(TClientDataSet* DataSet, const QString& WareID);

// ---- grid helpers
void CopyGridToStringGrid(TStringExGridCore* Dest, TStringExGridCore* Source);
void SwapGridRows(TStringExGridCore* Grid, int A, int B);
void SortGridRows(TStringExGridCore* Grid, int Col, bool Ascending);
int FindGridColumnByCaption(TStringExGridCore* Grid, const QString& Caption);
int FindFirstEmptyRow(TStringExGridCore* Grid);
