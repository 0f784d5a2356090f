#include "uOrderBillsInstall.h"

void InstallOrderBills()
{
    // Each form of this library sets its opener here as it is built.
}
