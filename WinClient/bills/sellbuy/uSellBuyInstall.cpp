#include "uSellBuyInstall.h"
#include "uBill_SellBuy.h"
#include "uBillDispatch.h"
#include "uEditBillNumberMode.h"
#include "uEditInitOver.h"
#include "uEntryProcs.h"

void InstallSellBuy()
{
    OpenSellBuyBillProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const QString& Caption,
                             const TBillCallback& Callback) {
        OpenSellBuyBill(BillType, BillID, SubMode, Mode, Caption, Callback);
    };
    // A bill for a partner: (type, id, sub-mode, mode, partner preset on a new bill).
    SetEntryProc(QStringLiteral("OpenSellBuyBill"), [](const QVariantList& a) {
        const QString sub = a.value(2).toString(), mode = a.value(3).toString();
        return QVariant(OpenSellBuyBill(a.value(0).toInt(), a.value(1).toInt(), sub.isEmpty() ? QLatin1Char('B') : sub.at(0),
                                        mode.isEmpty() ? QLatin1Char('E') : mode.at(0), QString(), TBillCallback(), a.value(4).toString())
                        != nullptr);
    });
    // The books are opened before the first purchase or sale can be posted.
    SetEntryProc(QStringLiteral("ShowInitOver"), [](const QVariantList&) {
        ShowInitOver();
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowBillNumberMode"), [](const QVariantList&) {
        ShowBillNumberMode();
        return QVariant();
    });
}
