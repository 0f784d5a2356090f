#pragma once
// Row calculation of the goods bills: what an edited cell means, every value of the row that
// depends on it, in a fixed order with fixed rounding, written back into the grid as text; the
// bill totals; the stock-batch pick of a row. It works on the grid's cell store and the row
// records, without a window: the bill form hands in its state through TBillCalcEnv.
#include "uBillGrid.h"
#include "uStockBlockRecord.h"
#include <QChar>
#include <QString>
#include <functional>

class TStringExGridCore;


// What the row calculation reads besides the grid and the rows.
struct TBillCalcEnv
{
    // ---- the form
    int BillType = 0;
    int CurRow = 1;
    QChar EditMode = QLatin1Char('E');
    bool CalcSuspended = false;
    bool PricesHidden = false;
    QString OldCellText;
    bool Force = false;        // calculate even when the cell's text did not change
    QString StockID, StockID2;
    // ---- the session
    std::function<bool(int Item)> Item;
    std::function<bool(int Module, int Operation)> Right;
    int FigureMode = 0;        // server setting "BillFigureMode"
    int RasureMode = 0;        // 1: amounts are cut, not rounded
    double ZeroTolerance = 0.00001;
    // ---- services (empty: not available)
    // The ware's base unit from the wares table; false when the query failed or found nothing.
    std::function<bool(const QString& WareID, QString& UnitID, QString& UnitName0, double& UnitRate1)> BaseUnitOf;
    // The ware's quantity written in its units.
    std::function<QString(const QString& WareID, int UnitNo, double Qty)> MultiUnitText;
    // The stock cost per base unit of a row leaving at cost (Qty already negated); false when the
    // server gave no answer.
    std::function<bool(const TBillDetailRecord& Row, const QString& Store, double Qty, double& Cost)> WareCost;
    // The warning box (title, text).
    std::function<void(const QString& Title, const QString& Text)> Warn;
    // The bill totals after a change (the form's CalcTotals).
    std::function<void()> Totals;
    // Row removal for an emptied name (delete a filled row, clear an empty one).
    std::function<void(int Row)> DeleteRow;
    std::function<void(int Row)> ClearRow;
};

// The session's part of the environment: items, rights, figure and rasure modes, tolerance and
// the server services. The form fills in its own part.
TBillCalcEnv SessionBillCalcEnv();

// The lenient number reader of the calculation: unreadable or non-finite text counts as 0.
double CalcNum(const QString& Text);

// Recalculates the current row after an edit of column ColID.
void CalcBillRow(TStringExGridCore* Grid, TBillRows& Rows, int ColID, const TBillCalcEnv& Env);

// A row in another unit than the ware's base unit shows its quantity and prices in that unit,
// while the server keeps the quantity in base units and the prices per base unit (amounts are
// the same in both). These convert between the two; a base-unit row (or one without a rate)
// passes through unchanged.
double RowUnitRate(const TBillDetailRecord& Row);
// The same rate from a stored row's unit number and rate (readers of stored rows without a record).
double UnitRateOf(int UnitNo, double UnitRate);
// The stored figures of a grid row: base quantity and prices per base unit, and the row's
// amounts, discount, tax rate (a fraction) and tax as the grid shows them. A bill without the
// discount or tax columns stores discount 1 and no tax: its discounted and tax-inclusive figures
// are its price and amount.
struct TStoredRowFigures
{
    double Quantity = 0, Price = 0, DiscountPrice = 0, TaxPrice = 0;
    double SumTo = 0, Discount = 1, DiscountSumTo = 0, Tax = 0, TaxAtion = 0, TaxSumTo = 0;
};
TStoredRowFigures StoredRowFigures(TStringExGridCore* Grid, const TBillRows& Rows, int Row);
// The bill's total as its rows are stored: the sum of the ware rows' TaxSumTo (after discount,
// with tax), rounded as an amount; what a stored draft's master carries.
double StoredBillTotal(TStringExGridCore* Grid, const TBillRows& Rows);
// Only its base quantity (StoredRowFigures(...).Quantity without reading the price cells).
double StoredRowQuantity(TStringExGridCore* Grid, const TBillRows& Rows, int Row);
// The way back: a stored row's figures (signs dropped: a posted row carries the sign of its
// effect) shown in the row's own unit, in the cells and the record's mirrors. The record's unit
// must be set first.
void ShowStoredRowFigures(TStringExGridCore* Grid, TBillRows& Rows, int Row, const TStoredRowFigures& Stored);
// What a grid row shows, copied back into its record before a check or a save: quantities, the
// price columns when Prices (a bill without discount or tax columns keeps discount 1, no tax and
// its price and amount as the discounted and taxed ones), the dates, lot and, when CheckTexts, the
// inspection texts; the cost amount follows from the quantity and the record's cost price.
void ReadGridRowFigures(TStringExGridCore* Grid, int Row, TBillDetailRecord& r, bool Prices, bool DiscountShown, bool TaxShown,
                        bool CheckTexts);
// The shown quantity and price of a stored base quantity and base price.
double ShownQuantity(const TBillDetailRecord& Row, double BaseQuantity);
double ShownPrice(const TBillDetailRecord& Row, double BasePrice);
double ShownQuantity(double Rate, double BaseQuantity);
double ShownPrice(double Rate, double BasePrice);
// A price typed in the row's own unit, per base unit as stored.
double StoredPrice(double Rate, double ShownUnitPrice);

// The three bill totals over grid rows 1 .. row count - 1.
struct TBillTotals
{
    double SumTo = 0, DiscountSumTo = 0, TaxSumTo = 0;
};
TBillTotals SumBillTotals(TStringExGridCore* Grid);

// Puts a chosen batch into a row: the record's batch fields and the five batch cells; with
// UseBatchQty the batch quantity becomes the row quantity.
void ApplyStockBatch(TStringExGridCore* Grid, TBillRows& Rows, int Row, const TStockBlockRecord& Batch, bool UseBatchQty);
// The store a batch is picked from: the bill's second store on types 136, 137 and 223.
QString BatchStoreOf(int BillType, const QString& StockID, const QString& StockID2);
