#pragma once
// What online payment on receipts and payments decides without a window: the money account each
// channel books into, which grid row a charge lands in, what the row then holds, and when a
// payment-library charge may be refunded.
#include <QString>
#include <QStringList>

namespace moneypay {

enum TChannel { AliPay = 0, WeiXinPay = 1, CodePay = 2 };

// The channel's money account, a child of the bank account.
QString ChannelAccount(TChannel Channel);

// Whether an account of the account tree may take a channel's row: it exists, is not deleted and
// is no class (NodeSum 0). NodeSum is the account's value as read, empty when there is none.
bool ChannelAccountUsable(const QString& NodeSum, const QString& Deleted);

// The row a charge through `Account` lands in, from the accounts of the grid's data rows (index 0
// is row 1): the row already holding the channel's account, else the first free row, else a new
// row when the grid may grow to `Capacity` data rows; 0 when there is none (the grid is full).
int ChargeTargetRow(const QStringList& RowAccounts, const QString& Account, int Capacity);

// What a channel's row holds after a charge: the sum of the bill's charges through the channel
// (a typed amount in that row is replaced by the first charge).
double ChannelRowAmount(double ChargedBefore, double Charge);

// Whether a payment-library refund is allowed: a bill never stored, a draft, or either bill of a
// reversed pair.
bool RefundAllowed(qint64 BillID, QChar SubMode, bool ReversedPair);

// The memo after a charge and after a refund.
QString ChargeMemo(const QString& PayID);
QString RefundMemo(const QString& PayID);

} // namespace moneypay
