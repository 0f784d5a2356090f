#pragma once
// The order bill form's rules without a window: what each of the eight order types shows, which
// default price a new row takes, the checks a save or a template save runs (header, then row by
// row), the header's Enter chain and the values the two save paths send that differ.
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

struct TBaseRecord;

namespace orderbill {

// Header layouts.
enum : int { LayoutStandard = 0, LayoutShopRequest = 1, LayoutStockCount = 3 };

struct TOrderType
{
    int Type = 0;
    QString Caption;          // window caption and lblCaption
    QString ClientLabel;      // Panel9 (empty: no client, the stock count)
    QString StoreLabel;       // Panel14 (empty: the design caption stays)
    QString DeptLabel;        // Label13
    QString AccountLabel;     // Panel16
    QString AmountLabel;      // panel17
    QString ReceiveLabel;     // lblReceive (empty: unchanged)
    QString PreReceiveLabel;  // lblPreReceive
    int Layout = LayoutStandard;
    bool Strip = false;       // cbxCheckOver, account and amount with their labels
    QString Hint;             // lblMoneyHint; empty: hidden
    QStringList ImportItems;  // the source-import items made visible (tbInputBill among them)
};

// The eight order types in their table order, and one of them; null for another type.
const QList<TOrderType>& OrderTypes();
const TOrderType* OrderTypeOf(int Type);
bool IsOrderBillType(int Type);
// Sale side (107, 114, 220) and purchase side (105, 106, 111); 221 and 300 are neither.
bool IsOrderSaleSide(int Type);
bool IsOrderBuySide(int Type);
// The grid columns a type keeps hidden (column ids), besides what the session's items hide.
QList<int> OrderHiddenColumns(int Type);
// The types whose finished source bills are marked after a save (106, 111, 114).
bool MarksSourceBills(int Type);

// The default price of a new row of Ware: purchase side (item 1) the purchase price, else the
// standard price; sale side (item 2) by the client's price mode, modes 0 and 2 and unknown ones
// taking SalePrice (the sale price mode's price). 0: none (221, 300 and sides without their item).
double DefaultOrderPrice(int Type, bool Item1, bool Item2, int ClientPriceMode, const TBaseRecord& Ware, double SalePrice);
// The client price query's results that apply (item 8 the price, item 47 the discount); a value
// not written is returned as 0.
struct TClientPrices
{
    double Price = 0;
    double Discount = 0;
};
TClientPrices ClientPricesFor(int Type, bool Item8, bool Item47, bool DiscountColumn, double P1, double P2, double P3, double P4);

// A picked quantity, price and amount rounded each with its own kind (1, 2, 3).
struct TPickedFigures
{
    QString Quantity, Price, SumTo;
};
TPickedFigures PickedFigures(double Quantity, double Price, double SumTo);

// The stock warning: whether the stock breaks the type's limit (purchase side and shop request
// the upper, sale side the lower; never the stock count; a limit of 0 never) and that limit.
struct TStockWarning
{
    bool Warn = false;
    double Limit = 0;
};
TStockWarning StockWarningFor(int Type, double WarningUp, double WarningDown, double Stock);
QString StockWarningText(const QString& WareName, double Limit, double Stock);

// ---- the checks ---------------------------------------------------------------------------------
// A failed check: the message (empty: passed), the row it names (0 for the header) and whether a
// beep comes before it.
struct TCheckFailure
{
    QString Text;
    int Row = 0;
    bool Beep = false;
    bool Failed() const { return !Text.isEmpty(); }
};

struct THeadCheck
{
    QChar Mode = QLatin1Char('A');   // 'A' save, 'P' template
    int Type = 0;
    int Layout = LayoutStandard;
    QString BillDate, ToDate;
    bool HasClient = false, HasStore = false, HasDept = false;
    double Money = 0;
    bool Item89 = false;
    bool AnyWareRow = false;
};
TCheckFailure CheckOrderHead(const THeadCheck& c);

struct TRowCheckEnv
{
    int Type = 0;
    bool Item156 = false, Item160 = false, Item175 = false;
    bool ProduceDateColumn = false;   // its number below 99
    bool ExpiryVisible = false;
    bool DiscountColumn = false;      // its number below 99
    bool TaxColumn = false;           // its number below 99
    bool CanEditGrid = true;
    QDateTime Now;
    QString SerialWord = QStringLiteral("序列号");
};
struct TRowCheck
{
    bool HasWare = false;
    QString ProduceDate, OverdueDate, DiscountCell, TaxCell;
    double Quantity = 0, ReferQuantity = 0, VirtualStock = 0;
    double Tax = 0, Discount = 1;     // the record's, after the grid was copied
    int StrictReferQty = 0, StrictSerial = 0, WareNumber = 0, CostingMode = 0;
};
// One row; Counted tells whether it counts as a valid row.
TCheckFailure CheckOrderRow(const TRowCheckEnv& Env, const TRowCheck& Row, int RowNumber, bool& Counted);
// The tax cell as the check reads it: a number (blank 0); a text that is no number counts as 0.
double TaxCellValue(const QString& Cell);

// ---- the header's Enter chain ---------------------------------------------------------------------
struct TFocusView
{
    int Type = 0;
    int Layout = LayoutStandard;
    bool Item41NonAdmin = false;   // item 41 and an operator other than the administrator
    bool Item89 = false;
    std::function<bool(const QString& Name)> Visible;
};
struct TFocusLink
{
    QString Prev;
    QChar Picker;
    QString Next;
    bool Known() const { return !Next.isEmpty() || !Prev.isEmpty(); }
};
// By the controls' object names; Next/Prev "MainGrid" is the grid, "bbSave"/"bbExit" the bottom
// buttons. A name the chain does not know gives an empty link. Never names a hidden control.
TFocusLink OrderFocusLink(const QString& Control, const TFocusView& View);

// ---- what the two save paths send ---------------------------------------------------------------
struct TOrderSaveValues
{
    int ReplaceID = 0;      // master position 3
    QString IfCheck;        // position 14
    int State = 0;          // position 19 (8: template)
    QString Kind;           // position 20
    QString Auditor;        // position 31
    int RowFlag = 1;        // row position 32
};
TOrderSaveValues OrderSaveValues(bool Template, int BillID, QChar SubMode, const QString& LoadedIfCheck, const QString& Auditor);
// Whether the prepayment strip becomes a money row: a save only for an amount above 0.00001, a
// template whenever an account is set.
bool SendsMoneyRow(bool Template, bool HasAccount, double Amount);

} // namespace orderbill
