#include "uProductionInstall.h"
#include "uBill_ProdTemplet.h"
#include "uBill_Produce.h"
#include "uBillDispatch.h"
#include "uEditIniStockWare.h"
#include "uEntryProcs.h"
#include "uQueryIniDataImport.h"
#include "uQueryIniStockEntrust.h"
#include "uQueryStockWareInit.h"
#include "uQueryWareProdureTemplateList.h"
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
    // (module, mode: 1 may show every store, preset ware id): the opening stock list.
    SetEntryProc(QStringLiteral("ShowStockWareInit"), [](const QVariantList& a) {
        ShowStockWareInit(a.value(0, 407).toInt(), a.value(1, 1).toInt(), a.value(2).isNull() ? QString() : a.value(2).toString());
        return QVariant();
    });
    // The opening accounts (module, kind letter 'C', 'G' or 'Z', reserved) and the opening
    // consignment stock (module, kind 1 or 5, preset ware id).
    SetEntryProc(QStringLiteral("ShowIniDataImport"), [](const QVariantList& a) {
        const QString kind = a.value(1).toString().remove(QLatin1Char('\'')).trimmed();
        ShowIniDataImport(a.value(0, 407).toInt(), kind.isEmpty() ? QLatin1Char('Z') : kind.at(0), a.value(2).toInt());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowIniStockEntrust"), [](const QVariantList& a) {
        ShowIniStockEntrust(a.value(0, 407).toInt(), a.value(1, 1).toInt(), a.value(2).isNull() ? QString() : a.value(2).toString());
        return QVariant();
    });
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
