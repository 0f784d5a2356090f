#include "uStockBillsInstall.h"
#include "uBill_StockChange.h"
#include "uBillDispatch.h"
#include "uEntryProcs.h"
#include "uQueryStockCheckedBill.h"
#include "uStockCheckProfitLoss.h"
#include "uStockCheckTerminal.h"
#include "uToolStockMaintain.h"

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
    // The terminal files (the menus check right 573 first).
    SetEntryProc(QStringLiteral("ShowExportWareToCheck"), [](const QVariantList&) {
        ShowExportWareToCheck();
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowImportCheckToWare"), [](const QVariantList&) {
        ShowImportCheckToWare();
        return QVariant();
    });
    // Preparation, the count-bill lists (RightModule, Preset, Mode) and the summary.
    SetEntryProc(QStringLiteral("ShowStockCheckPrepare"), [](const QVariantList&) {
        ShowStockCheckPrepare();
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowAutoCheckProfitLoss"), [](const QVariantList& a) {
        ShowAutoCheckProfitLoss(a.value(0, 490).toInt(), a.value(1).toString(), a.value(2).toInt());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowCheckProfitLossStat"), [](const QVariantList& a) {
        ShowCheckProfitLossStat(a.value(0, 492).toInt(), a.value(1).toString());
        return QVariant();
    });
    // The tool store (RightModule; the menus check the view right of 581 first).
    SetEntryProc(QStringLiteral("ShowToolStockMaintain"), [](const QVariantList& a) {
        ShowToolStockMaintain(a.value(0, 581).toInt());
        return QVariant();
    });
}
