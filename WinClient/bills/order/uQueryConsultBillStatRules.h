#pragma once
// The rules of the price-inquiry comparison ("询价单比价") without widgets: which supplier a ware
// is bought from (the cheapest quote, the most recent purchase first on a tie), what a choice puts
// in the row, which rows make which bill, and the values each generated plan or order bill and its
// rows are stored with.
#include <QList>
#include <QString>
#include <QVariantList>

namespace consultrules {

// One supplier column of a row as the server gave it.
struct TQuote
{
    QString Name, ID;
    double Price = 0, Quantity = 0;
};

// The choice: 0 the most recent supplier (at RecentPrice), k supplier k. A price of 0 is no
// candidate; a later candidate wins only when strictly cheaper; none at all gives 0.
int FindCheapestSupplier(double RecentPrice, const QList<double>& QuotedPrices);

// What a choice puts in the row: supplier, price and quantity. The most recent supplier is
// bought from at the recent price in supplier 1's quantity.
struct TChoice
{
    int Index = 0;
    QString SupplierID;
    double Price = 0, Quantity = 0;
};
TChoice SupplierChoice(int Index, const QString& RecentID, double RecentPrice, const QList<TQuote>& Quotes);

// The supplier a double click on visible column Col chooses: (Col − 9) div 2 when the column is
// 9 or higher and the supplier's name and price cells are neither empty nor "0"; −1 otherwise.
int ClickedSupplier(int Col, const QString& NameCell, const QString& PriceCell);

// A grid row as the generation sees it.
struct TGenRow
{
    bool Numbered = false, Ticked = false;
    QString SupplierID;
};
// The bills a run makes, each a list of row indexes into Rows in grid order: one bill per chosen
// supplier in the order of its first ticked row, holding every ticked row with a supplier.
QList<QList<int>> GroupBills(const QList<TGenRow>& Rows);

// Numbering (configuration item 13 and the server settings BillNumberNewBill, BillNumberEffect):
// whether a generated bill takes the counter's number, and whether the counter is advanced after
// the bill is stored. Under BillNumberEffect 1 and 2 the number query does not move the counter,
// so each bill that took a number advances it, or the next bill would get the same one.
bool TakesCounterNumber(bool Item13, int NumberNewBill, int NumberEffect);
bool AdvancesCounter(bool Item13, int NumberEffect, bool TookNumber);

// The values every generated bill of a run shares, and its supplier and number.
struct TGenBill
{
    QString OperatorID, CompanyID, BillDate, Number, SupplierID, PersonID, ShopID, StockGoodsAccount;
    int Period = 0;
    int BillType = 111;
};
// The person: the operator, or nobody for the administrator.
QString GenerationPerson(const QString& OperatorID);
// The master save (SaveBillMaster, 54 values): a stored order bill (state 0, kind "F").
QVariantList MasterArgs(const TGenBill& B);
// A row save (SaveBillDetail, 68 values): the ware at the chosen price and quantity, discount 1,
// the amounts their product unrounded.
QVariantList RowArgs(const TGenBill& B, int BillID, const QString& WareID, double Price, double Quantity);
// "生成计划单" (type 106) or "生成订货单" (type 111).
QString GenerationTitle(int BillType);

} // namespace consultrules
