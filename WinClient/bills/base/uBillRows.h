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
// A row's colour and size: the ids into its record, the names into its colour/size cell (which
// tells rows of one ware in different colours apart when rows are merged or compared).
void SetRowColorSize(TStringExGridCore* Grid, TBillRows& Rows, int Row, const QString& ColorID, const QString& SizeID,
                     const QString& ColorName, const QString& SizeName);
// The same with the names looked up (none asked for an empty id).
void SetRowColorSize(TStringExGridCore* Grid, TBillRows& Rows, int Row, const QString& ColorID, const QString& SizeID);
bool AcceptBillRows(TStringExGridCore* Grid);
void LayoutSizeColorColumns(TStringExGridCore* Grid, TBillRows& Rows, int Mode);
bool SumSizeColumnsToQty(TStringExGridCore* Grid, int Row, int ColID);
int BillQtySign(int BillType);
