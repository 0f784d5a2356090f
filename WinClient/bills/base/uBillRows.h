#pragma once
// Operations on all rows of a bill at once: a row's amounts from quantity, price, discount and tax
// rate; merging rows that describe the same goods; a new store, a discount or a quantity factor
// for every row; the bill's supplier written back to its wares; and small row queries and copies.
// Grid row i and record i describe the same row; a row is in use when it holds a ware.
#include "uBillGrid.h"
#include <QString>

class TStringExGridCore;

void RecalcRowAmounts(TStringExGridCore* Grid, int Row);
// "合并相同行": rows of the same ware, store, position, price, discount, tax and batch become one.
void MergeEqualRows(TStringExGridCore* Grid, TBillRows& Rows);
// Folds row Row into an equal other row (the till after a scan); nothing when there is none.
void MergeDuplicateRow(TStringExGridCore* Grid, TBillRows& Rows, int Row);
void ChangeAllRowsStock(TStringExGridCore* Grid, TBillRows& Rows, int StockColID, const QString& StockID,
                        const QString& StockName);
void ApplyDiscountToRows(TStringExGridCore* Grid, TBillRows& Rows, double DefaultDiscount, double CardRate);
// Factor > 0 multiplies, < 0 divides by |Factor|, 0 changes nothing.
void ScaleRowQuantities(TStringExGridCore* Grid, TBillRows& Rows, double Factor);
// The supplier question before a purchase is posted: false stops the post; Consent says whether
// the supplier is to be written back.
bool AskWriteBackSupplier(const QString& ClientID, TStringExGridCore* Grid, TBillRows& Rows, bool& Consent);
void WriteBackWareSupplier(const QString& ClientID, TStringExGridCore* Grid, TBillRows& Rows);
bool HasBillRows(TStringExGridCore* Grid, const TBillRows& Rows);
int FindBillRowByWare(TStringExGridCore* Grid, const TBillRows& Rows, const QString& WareID);
double SumGridColumnForWare(TStringExGridCore* Grid, const TBillRows& Rows, const QString& WareID, int ColID);
// Every field but the colour and size ids.
void CopyRowRecord(TBillRows& Dest, const TBillRows& Source, int DestRow, int SourceRow);
bool AcceptBillRows(TStringExGridCore* Grid);
void LayoutSizeColorColumns(TStringExGridCore* Grid, TBillRows& Rows, int Mode);
bool SumSizeColumnsToQty(TStringExGridCore* Grid, int Row, int ColID);
int BillQtySign(int BillType);
