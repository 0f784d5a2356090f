#include "uProductionInstall.h"
#include "uEditIniStockWare.h"
#include "uQueryWareCustomerPrice.h"

void InstallProduction()
{
    InputIniStockWareProc = InputIniStockWare;
}
