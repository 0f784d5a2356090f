#pragma once
// The till's rules without a window: the open modes, when the till may close, the weighing label,
// the rounding-off, the price a client's price column gives, the member discount, the row and
// entry-line figures, the key map and the shortcut list. The form (uBill_Retail) asks these and
// does what they answer; tests read them directly.
#include <QChar>
#include <QString>
#include <QStringList>
#include <Qt>

struct TBaseRecord;

namespace retail {

// ---- modes and closing ---------------------------------------------------------------------------
// 'I', 'D' and 'T' stand; every other letter opens the till editable ('E').
QChar NormalizeRetailMode(QChar Mode);

// What a close asks for, in order: a viewed bill closes at once; a sale paid by mobile payment
// stays open until it is saved or hung up; a bill with rows asks whether to save; otherwise the
// hung-up bills are offered.
enum class TCloseStep { Close, RefuseMobilePaid, AskSave, OfferHungUp };
TCloseStep RetailCloseStep(QChar Mode, int BillType, const QString& NetPayNumber, bool HasRows);
inline const char* kMobilePaidCloseText = "手机支付成功，请先保存单据或挂单再退出！";

// ---- weighing labels -----------------------------------------------------------------------------
struct TScaleLabelConfig
{
    QString Head;          // POS_BAR_CODE_HEAD
    int IdentCheck = 0;    // POS_IDENT_CHECK
    int WareBar = 5;       // POS_WareinfoBAR
    int Weight = 0;        // POS_WareinfoWeight
    int Total = 5;         // POS_WareinfoTotal
    int Decimals = 2;      // POS_TotalDecimals
    int BarType = 5;       // POS_WareinfoBarType: 0 amount, 1 weight
};
// The divisor of the label's number: decimals 0 -> 1, 1 -> 10, 3 -> 1000, 4 -> 10000, else 100.
int ScaleDivisor(int Decimals);
int ScaleLabelLength(const TScaleLabelConfig& Config);
// A text the entry treats as a label: a head is set and the text starts with it.
bool IsScaleLabel(const TScaleLabelConfig& Config, const QString& Text);
enum class TLabelResult { Ok, WrongLength, BadNumber, Incomplete };
// The ware code and the number (amount or weight by BarType, divided, four decimals) of a label.
// A bar type other than 0 or 1 gives Incomplete; a number field holding anything but digits
// gives BadNumber.
TLabelResult SplitScaleBarcode(const TScaleLabelConfig& Config, const QString& Text, QString& WareCode, double& Number);
inline const char* kLabelIncompleteText = "称重条码设置不完整";

// ---- rounding-off --------------------------------------------------------------------------------
// The waived change of a due amount m: Mode 0 cut, 1 round half up; Dec 2 the fen, 1 jiao and fen,
// 0 the ones of the yuan. Applies is false (and 0 returned) for other values.
double RasureOff(int Mode, int Dec, double Due, bool* Applies = nullptr);

// ---- prices --------------------------------------------------------------------------------------
// The price a client's price column gives a ware: 1 PriceRetail, 3..7 PrepPrice2..6; 0, 2 and other
// values the operator's retail price column (OperatorRetail) when item 2 is on. Written says whether
// the price is to be written at all (mode 1 or more, or item 2 on).
double ClientModePrice(int Mode, const TBaseRecord& Ware, bool Item2, double OperatorRetail, bool& Written);
// The row discount once a member card is in use: MemberDiscount the member type's discount as a
// fraction (1 none), VipPercent the card's own discount in percent (0 none). A special-price row
// and a member discount of 1 keep RowDiscount; with item 39 the member discount multiplies it,
// otherwise the smaller non-zero of the promotion discount and the member discount.
double MemberRowDiscount(double RowDiscount, double PromotionDiscount, double MemberDiscount, double VipPercent, bool Item39,
                         bool SpecialPrice);

// ---- row and entry-line figures ------------------------------------------------------------------
struct TRetailRowIn
{
    double Qty = 0, Price = 0, Discount = 1, TaxPercent = 0, DiscountPrice = 0, RetailPrice = 0;
    bool HasDiscount = true, HasTax = true, FromDiscountPrice = false;
};
struct TRetailRowOut
{
    bool Clear = false;    // quantity 0: the row goes
    double Price = 0, SumTo = 0, TaxPrice = 0, TaxSumTo = 0, TaxAtion = 0, Discount = 1, DiscountPrice = 0,
           DiscountSumTo = 0, RetailSumTo = 0;
};
// A discount read as 0 counts as 0.01; the price counts without its sign.
TRetailRowOut CalcRetailRowFigures(const TRetailRowIn& In);
// The discounted price the entry line shows for price and discount percent, and whether it is to
// be rewritten (it differs from the one shown by more than 0.01).
bool EntryDisPriceChanges(double Price, double DiscountPercent, double Shown, double& NewValue);
// The entry line's sum: quantity x price x discount percent / 100.
double EntryLineSum(double Qty, double Price, double DiscountPercent);
// "code | name", the code part at most 33 characters with the separator, the whole at most 133.
QString EntryNameText(const QString& Code, const QString& Name);
// The range every typed number must keep.
bool NumberInRange(double Value);

// ---- keys ----------------------------------------------------------------------------------------
enum class TTillCmd {
    None,
    // toolbar and menu shortcuts
    Promotion, RecallBill, HangUp, Save, Exit, MemberPoints, ReadScale,
    // the key handler
    RowUp, RowDown, PayRowUp, PayRowDown, FocusHandler, FocusClient, FocusStore, ReturnBill, AliPay, WeiXinPay, LibraryPay,
    UnlockPrice, UnlockDiscount, MemberCardPassword, LockPrices, FocusRasure, ChangeUnit, NewBill, MultiPay, PowerOff,
    DeleteRow, QtyPlus, QtyMinus, MemberCard, StoredValueCard, CashBox, TogglePrint, Print, PortPrint, FocusName, FocusQty,
    FocusBillDiscount, FocusMoney
};
struct TTillKeyContext
{
    bool FocusInPayGrid = false;
    bool FocusInEntryNumber = false;   // EditQuantity, EditPrice, EditDiscount or EditDisPrice
    bool Option112 = false;            // enhanced keypad
};
// The first row of the one key table that matches. Keys written with Ctrl or Alt want exactly that
// modifier (the keypad flag aside); keys written bare match whatever is held.
TTillCmd MatchTillKey(int Key, Qt::KeyboardModifiers Mods, const TTillKeyContext& Context);
// The command's caption, as "not available" names it.
QString TillCommandCaption(TTillCmd Cmd);
// Whether a command changes rows, quantities or prices (refused while a mobile payment locks the bill).
bool ChangesRows(TTillCmd Cmd);

// ---- the shortcut list ---------------------------------------------------------------------------
// The 31 lines: label padded with spaces to 17 bytes (a Chinese character two), then the key.
QStringList RetailShortcutLines();
// The text's width in GBK bytes.
int GbkWidth(const QString& Text);

} // namespace retail
