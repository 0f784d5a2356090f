/*
 * Works out the amounts for a retail bill's payment: how the sum divides between stored value and
 * cash, which pay rows become receipts and what is left to charge; it also tests a member card's
 * date. The functions keep no state between calls. Amounts and dates arrive as text, so they share
 * the small parsing and rounding helpers at the top.
 */
#include "uRetailTenderRules.h"
#include "uMathPublic.h"
#include "uServiceCalls.h"
#include <QDate>
#include <algorithm>
#include <cmath>

namespace retail {

namespace {
double amountOf(const QString& Text) { return StrToFloatDef0(Text.trimmed()); }
QString money(double V) { return RoundToKindStr(3, V); }
QDate dayOf(const QString& Text)
{
    // Ten characters are read, so a time after the date is dropped. 2024/05/01 passes on the
    // second try, while 2024/5/1 stays invalid.
    const QString t = Text.trimmed();
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t.left(10).replace(QLatin1Char('/'), QLatin1Char('-')), QStringLiteral("yyyy-MM-dd"));
    return d;
}
} // namespace

TStoredValueSplit SplitStoredValue(int BillType, bool CardInUse, bool CardNoGiven, bool EditMode, bool TakeBalance,
                                   const QString& FactText, double Available)
{
    TStoredValueSplit s;
    const double f = amountOf(FactText);
    if (BillType == 118) {
        s.Change = true;
        // A return paid back onto the card puts the whole net amount on the card.
        if (CardNoGiven && CardInUse) {
            s.Stored = FactText;
            s.Cash = QStringLiteral("0");
        } else {
            s.Stored = QStringLiteral("0");
            s.Cash = FactText;
        }
        return s;
    }
    if (BillType != 117)
        return s;
    s.Change = true;
    if (CardInUse && EditMode) {
        if (TakeBalance) {
            // The card gives no more than Available: with 50 on it, 80 splits into 50 stored and
            // 30 cash, and 30 into 30 and 0.
            const double card = std::min(Available, f);
            s.Cash = money(f - card);
            s.Stored = money(card);
        } else {
            s.Stored = FactText;
            s.Cash = QStringLiteral("0");
        }
        return s;
    }
    s.Cash = money(f - Available);
    s.Stored = money(Available);
    return s;
}

QList<TPayReceipt> PayReceipts(const QList<TPayGridRow>& Rows, int CashIndex, double Change)
{
    QList<TPayReceipt> out;
    double cash = CashIndex >= 0 && CashIndex < Rows.size() ? amountOf(Rows[CashIndex].Amount) : 0;
    // Change comes out of the cash row alone: 100 taken with 20 change is booked as 80.
    if (cash > 0)
        cash -= Change;
    for (int i = 0; i < Rows.size(); ++i) {
        const QString account = Rows[i].Account.trimmed();
        if (account.isEmpty())
            continue;
        const double amount = RoundToKind(3, i == CashIndex ? cash : amountOf(Rows[i].Amount));
        // Drops rows that come to nothing; negative amounts stay.
        if (std::fabs(amount) < 0.005)
            continue;
        out.append({account, amount});
    }
    return out;
}

double LibraryChargeAmount(double Due, bool MultiPayMode, double OtherRows)
{
    // With 100 due and 30 in other rows, multi-pay charges 70, otherwise 100.
    return RoundToKind(3, MultiPayMode ? Due - OtherRows : Due);
}

bool HoldsMoney(const QString& AmountText) { return std::fabs(amountOf(AmountText)) >= 0.005; }

QString ClearNetPayNumberSql(int BillID, int BillType, const QString& Memo)
{
    return QStringLiteral("UPDATE AAAAABK SET NetPayNumber = '', summary = %1 WHERE BillID = %2 AND BillType = %3")
        .arg(services::Lit(Memo))
        .arg(BillID)
        .arg(BillType);
}

bool MemberCardExpired(const QString& ValidDate, const QString& BillDate)
{
    const QDate valid = dayOf(ValidDate), bill = dayOf(BillDate);
    // A missing or unreadable date counts as not expired; the last valid day itself still passes.
    if (!valid.isValid() || !bill.isValid())
        return false;
    return valid < bill;
}

} // namespace retail
