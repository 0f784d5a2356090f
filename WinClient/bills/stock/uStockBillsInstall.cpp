#include "uStockBillsInstall.h"
#include "uBill_StockChange.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQuerySerialNo.h"
#include "uQueryStockCheckedBill.h"
#include "uQueryWareStockReplace.h"
#include "uQueryWareOrderNumber.h"
#include "uStockCheckProfitLoss.h"
#include "uStockCheckTerminal.h"
#include "uStoragePositionsInstall.h"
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
    // The serial-number queries (Module, Mode, WareID): the menus and the bills' linked queries
    // check right 454 first.
    SetEntryProc(QStringLiteral("ShowWareSerialNoQuery"), [](const QVariantList& a) {
        ShowWareSerialNoQuery(a.value(0, 454).toInt(), a.value(1, 2).toInt(), a.value(2).toString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowSerialNoQuery"), [](const QVariantList& a) {
        ShowSerialNoQuery(a.value(0, 454).toInt(), a.value(1, 1).toInt(), a.value(2).toString());
        return QVariant();
    });
    // One posted bill's supervision codes to the platform (BillID, BillType): [result, message].
    SetEntryProc(QStringLiteral("UploadBillSuperviseCodes"), [](const QVariantList& a) {
        QString message;
        const int result = DataModule1 ? UploadBillSuperviseCodes(DataModule1->QueryDataSet, a.value(0).toInt(), a.value(1).toInt(), message)
                                       : -1;
        return QVariant(QVariantList{result, message});
    });
    // Storage positions and the stores' shelf layouts.
    InstallStoragePositions();
    // The tool store (RightModule; the menus check the view right of 581 first).
    SetEntryProc(QStringLiteral("ShowToolStockMaintain"), [](const QVariantList& a) {
        ShowToolStockMaintain(a.value(0, 581).toInt());
        return QVariant();
    });
    // The opening off-book stock (RightModule; the menus check right 407 first).
    SetEntryProc(QStringLiteral("ShowWareStockReplace"), [](const QVariantList& a) {
        ShowWareStockReplace(a.value(0, 407).toInt());
        return QVariant();
    });
}
