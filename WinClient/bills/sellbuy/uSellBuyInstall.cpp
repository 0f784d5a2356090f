#include "uSellBuyInstall.h"
#include "uBill_SellBuy.h"
#include "uBillDispatch.h"

void InstallSellBuy()
{
    OpenSellBuyBillProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const QString& Caption,
                             const TBillCallback& Callback) {
        OpenSellBuyBill(BillType, BillID, SubMode, Mode, Caption, Callback);
    };
}
