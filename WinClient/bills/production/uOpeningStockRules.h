#pragma once
// The rules of the opening-stock entry that need no window: the stock box's recalculations and
// its confirmation, the receivable box's confirmation, the bill-style grid's cell states, a row's
// validity before it is stored and the words for the server's answers.
#include <QString>

namespace openingstock {

// The stock box's three figures as typed (blank texts stay blank until a rule fills them).
struct TStockBoxTexts
{
    QString Quantity, Price, Amount;
};
// Leaving the quantity, the reference quantity or the price: the quantity and the price are shown
// rounded; a price gives the amount (price x quantity), else an amount gives the price (amount /
// quantity, the amount itself for no quantity); with both blank nothing changes.
void LeaveQuantityOrPrice(TStockBoxTexts& t);
// Leaving the amount: it is shown rounded; an amount gives the price, else a price gives the amount.
void LeaveAmount(TStockBoxTexts& t);
// The amount the box hands back: the typed one, or price x quantity when it is blank.
double BoxAmount(const TStockBoxTexts& t);
// The stock box's confirmation: empty when accepted, else the refusal. A quantity of 0 with an
// amount is refused as well: the books could not be opened on it.
QString CheckStockBox(double Quantity, double Amount, bool ZeroCostAllowed);
// The receivable box's confirmation (receivable, payable, advance received, advance paid). A
// caller that nets each pair to one side itself (`BothSidesNetted`) takes a pair with both sides
// above 0; negative amounts are refused either way.
QString CheckReceivableBox(double Receivable, double Payable, double AdvanceIn, double AdvanceOut, bool BothSidesNetted = false);
// The price tracking box's confirmation ('C'): empty when accepted; discounts lie strictly
// between 0 and 10, prices are not negative.
inline const char* const kDiscountOutOfRange = "折扣应该为数字，并且在0—10之间(不包含0和10)！";
QString CheckPriceTracking(double BuyPrice, double SalePrice, double BuyDiscount, double SaleDiscount);

// ---- the bill-style entry's grid
enum TColumn : int { cRowNo = 0, cCode = 1, cName = 2, cArea = 3, cCosting = 4, cQuantity = 5, cReferQty = 6, cAmount = 7, cColumns = 8 };
// A cell the grid may not be typed into while it is selected.
bool CellReadOnly(int Col);
// The code and name cells run the ware picker.
inline bool PicksWare(int Col) { return Col == cCode || Col == cName; }
// The picker's mode for Enter in a code or name cell: '0' without text, '1' by code, '2' by name.
QChar PickMode(int Col, const QString& Text);
// A weighted-average row stores quantity and amount together: both above zero or both zero.
bool RowFiguresValid(double Quantity, double Amount);
inline const char* const kRowInvalid = "数量或金额不合法，不允许只有一个为零！";
// Where Enter goes after a figure cell: the next column, or column 1 of the next row after the
// last one (Grow: that row is to be appended first).
struct TNextCell
{
    int Col = cCode, Row = 1;
    bool Grow = false;
};
TNextCell NextCell(int Col, int Row, int LastCol, int RowCount);

// What a refused row store says: title, text and icon.
struct TRowMessage
{
    QString Title, Text, Icon;
};
TRowMessage RowSaveMessage(int Code, const QString& SerialWord);

} // namespace openingstock
