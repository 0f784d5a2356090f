#pragma once
// What the money bill form (receipts, payments, expenses, income, transfers, staff loans, assets,
// deferrals, adjustments and wages) decides without a window: the layout of each of its 24 types,
// how an entered row's stored amount reads back, the amount cell, the totals, the checks before a
// post or a draft, and the values the save sends for the master and each row.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace moneybill {

// Which header blocks a type shows: the party (kinds 0 and 3) and the paying account with its
// amount (kinds 0 and 2).
enum HeaderKind { HeadPartyAndPay = 0, HeadNone = 1, HeadPay = 2, HeadParty = 3 };

struct TMoneyBillType
{
    int BillType = 0;
    const char16_t* Caption = u"";
    int HeaderKind = HeadNone;
    const QString* RootAccount = nullptr; // the account-id global under which rows are picked
    const char16_t* PartyCaption = u"";   // Panel3
    const char16_t* Col1 = u"";
    const char16_t* Col2 = u"";
    const char16_t* Col3 = u"";
    bool Settle = false;                   // the settlement panel, discount and prepay box
    const char16_t* ArApCaption = u"";     // lblArAp
    const char16_t* PrepareCaption = u"";  // cbxIsPrepare
    const char16_t* ReceiveCaption = u"";  // lblReceive
    const char16_t* PreReceiveCaption = u""; // lblPreReceive
    const char16_t* PayAccountCaption = u""; // Panel7
    const char16_t* PayAmountCaption = u"";  // panel8
    bool BalanceMode = false; // gbBalanceMode shown
    bool WebPay = false;      // the payment menu shown
    bool StaffHint = false;   // lblPersonLend shown, pnlClientBottom hidden
    bool Freight = false;     // the carrier shown (180)
    bool Wage = false;        // the wage year and month (193)
    bool FixedWageAccount = false; // 194: the paying account is the payable wages, not editable

    bool ShowsParty() const { return HeaderKind == HeadPartyAndPay || HeaderKind == HeadParty; }
    bool ShowsPayingAccount() const { return HeaderKind == HeadPartyAndPay || HeaderKind == HeadPay; }
};

// The 24 types in ascending order.
const QList<TMoneyBillType>& MoneyBillTypes();
// The row of one type; nullptr for a type the form does not serve.
const TMoneyBillType* MoneyBillTypeOf(int billType);

// A row of a posted bill as the form shows it: the stored line's SumTo read back through the side
// its orientation books on and its account's direction (a red copy's lines come back negated).
double PostedRowAmount(int billType, int orientation, const QString& accountId, double sumTo);

// Whether a type keeps a row amount of 0 or below (the receipts, payments and staff bills).
bool KeepsNonPositiveAmounts(int billType);
// The amount cell after typing: the flat expression's value rounded as an amount; nullopt when the
// cell is to be emptied (nothing typed, or 0 or below on a type that keeps only positive amounts).
std::optional<double> AmountOfCell(int billType, const QString& text);

// One grid row as the checks and the save see it.
struct TMoneyRow
{
    QString AccountID;
    double Amount = 0;
    QString Memo;
};

// The bill as the checks and the save see it.
struct TMoneyBill
{
    int BillType = 0;
    QString Date;
    QString Number;
    QString PartyID, PersonID, DepartmentID, FreightID;
    QString PayingAccount;
    double Paid = 0;       // money_edit
    double Discount = 0;   // Preferential_Edit (counted only on the types that show it)
    double WageTotal = 0;  // the month's wages (193)
    QList<TMoneyRow> Rows; // the grid rows in order, free rows included (empty account)
    QString Summary, Memo, MemoOne;
    int WageYear = 0, WageMonth = 0;
    bool Prepay = false;
    bool SettleByWare = false;
    QString ShopID, NumberPrefix, NetPayNumber;
};

// Rows plus the discount on the types that show it: the allocatable total and the bill total.
double BillTotal(const TMoneyBill& b);

// The configuration the checks read.
struct TMoneyCheckConfig
{
    bool HandlerRequired = false;    // item 7
    bool DepartmentRequired = false; // item 89
};

// A refused check: its message and the control that takes the focus ("" the bill date).
struct TMoneyRefusal
{
    QString Message;
    QString Focus;
};

// The checks after the base's, in their order; mode 'A' before a post, 'P' before a draft. The
// date's validity is the caller's (its message comes first).
std::optional<TMoneyRefusal> CheckMoneyBill(const TMoneyBill& b, QChar mode, const TMoneyCheckConfig& config);

// The values of one save call by position (1-based) beside the ones the caller fills (operator,
// company, ids): the master of a post ('A') or a draft ('P').
struct TSaveValue
{
    int Position;
    QVariant Value;
};
QList<TSaveValue> MasterSaveValues(const TMoneyBill& b, QChar mode, int replaceId, const QString& operatorId);

// The detail rows a save sends, in order: the account rows (1001), the paying-account row (1010)
// and the discount row (1011), each as its position values.
struct TMoneySaveRow
{
    int Orientation;
    QList<TSaveValue> Values;
};
QList<TMoneySaveRow> RowSaveValues(const TMoneyBill& b, QChar mode);

} // namespace moneybill
