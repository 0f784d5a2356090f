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
