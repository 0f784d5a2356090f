#include "uOrderBillsInstall.h"
#include "uBill_OrderForm.h"
#include "uBillDispatch.h"

void InstallOrderBills()
{
    // Each form of this library sets its opener here as it is built.
    OpenOrderBillProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback) {
        OpenOrderBill(BillType, BillID, Mode, SubMode, Callback);
    };
}
