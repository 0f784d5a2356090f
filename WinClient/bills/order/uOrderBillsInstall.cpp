#include "uOrderBillsInstall.h"
#include "uBillDispatch.h"
#include "uBill_AccountVoucher.h"
#include "uBill_MoneyExes.h"
#include "uBill_OrderForm.h"

void InstallOrderBills()
{
    // Each form of this library sets its opener here as it is built.
    OpenAccountVoucherProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback) {
        OpenAccountVoucher(BillType, BillID, SubMode, Mode, Callback);
    };
    OpenMoneyBillProc = [](int Type, int ID, QChar Mode, QChar Sub, const TBillCallback& Callback) { OpenMoneyBill(Type, ID, Sub, Mode, Callback); };
    OpenOrderBillProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback) {
        OpenOrderBill(BillType, BillID, Mode, SubMode, Callback);
    };
}
