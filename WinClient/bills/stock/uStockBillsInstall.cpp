#include "uStockBillsInstall.h"
#include "uBill_StockChange.h"
#include "uBillDispatch.h"

void InstallBillsStock()
{
    OpenStockChangeBillProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback) {
        OpenStockChangeBill(BillType, BillID, Mode, SubMode, Callback);
    };
}
