#include "uProductionInstall.h"
#include "uBill_ProdTemplet.h"
#include "uEditIniStockWare.h"
#include "uEntryProcs.h"
#include "uQueryWareProdureTemplateList.h"
#include "uQueryWareCustomerPrice.h"

void InstallProduction()
{
    InputIniStockWareProc = InputIniStockWare;
    // The production templates: the editor for a new template (mode letter) and the list
    // (right module, ware id).
    SetEntryProc(QStringLiteral("ShowProdTemplet"), [](const QVariantList& a) {
        const QString mode = a.value(0).toString().remove(QLatin1Char('\'')).trimmed();
        return QVariant(ShowProdTemplet(mode.isEmpty() ? QLatin1Char('A') : mode.at(0), QString(), TBillCallback(), nullptr) != nullptr);
    });
    SetEntryProc(QStringLiteral("ShowProdTemplateList"), [](const QVariantList& a) {
        ShowProdTemplateList(a.value(0).toInt(), a.value(1).toString());
        return QVariant();
    });
}
