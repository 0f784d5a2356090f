/*
 * Decides, without touching a window, where an online charge is booked and what its row and memo
 * then hold; nothing is kept between calls, so callers pass in the texts they have read.
 */
#include "uMoneyPayRules.h"
#include "uMathPublic.h"

namespace moneypay {

QString ChannelAccount(TChannel Channel)
{
    switch (Channel) {
    case AliPay: return QStringLiteral("000010000400501");
    case WeiXinPay: return QStringLiteral("000010000400502");
    case CodePay: return QStringLiteral("000010000400503");
    }
    return {};
}

bool ChannelAccountUsable(const QString& NodeSum, const QString& Deleted)
{
    if (NodeSum.trimmed().isEmpty())
        return false;
    return NodeSum.trimmed().toInt() == 0 && Deleted.trimmed().toInt() == 0;
}

int ChargeTargetRow(const QStringList& RowAccounts, const QString& Account, int Capacity)
{
    // Two passes, so a row already holding the account wins over an earlier blank one: accounts
    // {"", X} searched for X give 2, not 1. Rows count from 1, which leaves 0 free for a full
    // grid.
    for (int i = 0; i < RowAccounts.size(); ++i)
        if (RowAccounts[i].trimmed() == Account)
            return i + 1;
    for (int i = 0; i < RowAccounts.size(); ++i)
        if (RowAccounts[i].trimmed().isEmpty())
            return i + 1;
    return int(RowAccounts.size()) < Capacity ? int(RowAccounts.size()) + 1 : 0;
}

double ChannelRowAmount(double ChargedBefore, double Charge) { return RoundToKind(3, ChargedBefore + Charge); }

bool RefundAllowed(qint64 BillID, QChar SubMode, bool ReversedPair)
{
    return ReversedPair || BillID <= 0 || SubMode == QLatin1Char('B');
}

QString ChargeMemo(const QString& PayID) { return QStringLiteral("支付单号：") + PayID; }

QString RefundMemo(const QString& PayID) { return QStringLiteral("支付已退款，单号:") + PayID; }

} // namespace moneypay
