#pragma once
// The till's tenders without a window: how a stored-value card's payment is split between the
// card and cash, which receipt rows the pay grid stores, what the payment library is asked to
// charge, the update that clears a refunded pay id, and whether a member card is still valid on
// the bill's date. The form asks these and does what they answer; tests read them directly.
#include <QList>
#include <QString>

namespace retail {

// The receiving accounts of the pay buttons.
inline const char* kAlipayAccountID = "000010000400501";
inline const char* kWeChatPayAccountID = "000010000400502";
inline const char* kPayLibraryAccountID = "000010000400503";

// The split of the net receipt (FactText, the text of the net-receipt label) between the card's
// row and the cash row. Change false: leave both rows as they are.
struct TStoredValueSplit
{
    bool Change = false;
    QString Cash, Stored;
};
// BillType 117 sale, 118 return; CardInUse: a stored-value card is in use; CardNoGiven: the card
// number field is not empty; TakeBalance: the card gives what it has and cash the rest (the
// option is on and the cashier agreed).
TStoredValueSplit SplitStoredValue(int BillType, bool CardInUse, bool CardNoGiven, bool EditMode, bool TakeBalance,
                                   const QString& FactText, double Available);

// One receipt row of the pay grid as it is stored.
struct TPayReceipt
{
    QString Account;
    double Amount = 0;
};
struct TPayGridRow
{
    QString Account;   // the linked account id (trimmed when read)
    QString Amount;    // the amount cell's text
};
// The rows the save stores: rows without an account or with a zero amount are left out; the cash
// row (CashIndex into Rows, -1 none) gives the change back when it holds more than 0.
QList<TPayReceipt> PayReceipts(const QList<TPayGridRow>& Rows, int CashIndex, double Change);

// What the payment library is asked to charge: the due amount, in multi-account mode less what
// the other rows already hold.
double LibraryChargeAmount(double Due, bool MultiPayMode, double OtherRows);

// Whether an amount text holds money (blank and zero do not).
bool HoldsMoney(const QString& AmountText);

// The update that clears a stored bill's pay id after a refund, the memo quoted as a literal.
QString ClearNetPayNumberSql(int BillID, int BillType, const QString& Memo);

// A card is refused when its valid-until day is before the bill's day (both compared as days).
bool MemberCardExpired(const QString& ValidDate, const QString& BillDate);

} // namespace retail
