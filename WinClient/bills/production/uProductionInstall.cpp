#include "uProductionInstall.h"
#include "uEditIniStockWare.h"
#include "uEntryProcs.h"
#include "uQueryStockWareInit.h"
#include "uQueryWareCustomerPrice.h"

void InstallProduction()
{
    InputIniStockWareProc = InputIniStockWare;
    // (module, mode: 1 may show every store, preset ware id): the opening stock list.
    SetEntryProc(QStringLiteral("ShowStockWareInit"), [](const QVariantList& a) {
        ShowStockWareInit(a.value(0, 407).toInt(), a.value(1, 1).toInt(), a.value(2).isNull() ? QString() : a.value(2).toString());
        return QVariant();
    });
}
