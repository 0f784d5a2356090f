#include "uOrderBillsInstall.h"
#include "uBill_MoneyExes.h"

void InstallOrderBills()
{
    // Each form of this library sets its opener here as it is built.
    OpenMoneyBillProc = [](int Type, int ID, QChar Mode, QChar Sub, const TBillCallback& Callback) { OpenMoneyBill(Type, ID, Sub, Mode, Callback); };
}
