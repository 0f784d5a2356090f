#include "uStockBillsInstall.h"
#include "uBill_StockChange.h"
#include "uBillDispatch.h"
#include "uEntryProcs.h"
#include "uQueryStockCheckedBill.h"

void InstallBillsStock()
{
    OpenStockChangeBillProc = [](int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback) {
        OpenStockChangeBill(BillType, BillID, Mode, SubMode, Callback);
    };
    // The stock-count sheet (RightID, Mode, Preset): the menus check right 424 first.
    SetEntryProc(QStringLiteral("ShowStockCheckBill"), [](const QVariantList& a) {
        ShowStockCheckBill(a.value(0, 424).toInt(), a.value(1).toInt(), a.value(2).toString());
        return QVariant();
    });
}
