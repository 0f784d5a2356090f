#include "uProductionInstall.h"
#include "uBill_Produce.h"
#include "uBillDispatch.h"
#include "uEditIniStockWare.h"
#include "uQueryWareCustomerPrice.h"

void InstallProduction()
{
    InputIniStockWareProc = InputIniStockWare;
    OpenProduceBillProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback) {
        OpenProduceBill(BillType, BillID, Mode, SubMode, Callback);
    };
    OpenBill_MV_ProduceProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback) {
        OpenBill_MV_Produce(BillType, BillID, Mode, SubMode, Callback);
    };
}
