#include "uRetailInstall.h"
#include "PosDriver.h"
#include "uBill_Retail.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEditAliBaPay.h"
#include "uEditRetailConfigDlg.h"
#include "uEditWeiXinPay.h"
#include "uEntryProcs.h"
#include "uPayBinding.h"
#include "uQueryLoadRetailBill.h"
#include "uQueryRetailAfterMergeInvoice.h"
#include "uQueryRetailAfterStat.h"
#include "uQueryWareSaleQtyLimit.h"
#include "uLocalSettings.h"
#include "uSetupElectronicScale.h"
#include "uSysConfigServices.h"
#include "uBaseBillForm.h"

namespace {
// The drawer of the main window's devices; a form opened without them (no main window) uses one
// made from the settings for this kick.
bool kickDrawer()
{
    if (CashBox)
        return CashBox->OpenCashBox();
    TCashBox box;
    return box.OpenCashBox();
}
} // namespace

void InstallRetail()
{
    // The till, for the retail sale (117) and return (118).
    OpenRetailBillProc = OpenRetailBill;
    // The till's picker of hung-up and stored retail bills.
    LoadRetailDraftProc = LoadRetailDraft;
    ShowAliPay = ShowAliPayDialog;
    ShowWeiXinPay = ShowWeiXinPayDialog;
    CodeBarPayProc = CallCodeBarPay;
    CancelPayProc = CallCancelPay;
    ParseScaleFrameProc = ParseScaleFrame;
    ExportDataSetToExcelProc = WriteDataSetToXls;
    // The bill forms' scale and drawer items.
    BillFormServices.ShowScaleSetup = [] { ShowScaleSetup(); };
    BillFormServices.ReadScale = ReadScaleQuietly;
    BillFormServices.ReopenElectronicScale = ReopenScale;
    BillFormServices.OpenCashBox = kickDrawer;
    SetEntryProc(QStringLiteral("ShowRetailConfig"), [](const QVariantList&) { return QVariant(ShowRetailConfig()); });
    SetEntryProc(QStringLiteral("ShowScaleSetup"), [](const QVariantList&) {
        ShowScaleSetup();
        return QVariant(true);
    });
    // The retail statistics (right id, mode, first and last date, filter value) and the retail
    // closing or the retail bill query (mode).
    SetEntryProc(QStringLiteral("ShowRetailAfterStat"), [](const QVariantList& a) {
        const QString mode = a.value(1).toString().trimmed();
        ShowRetailAfterStat(a.value(0, 543).toInt(), mode.isEmpty() ? QLatin1Char('P') : mode.at(0), a.value(2).toString(),
                            a.value(3).toString(), a.value(4).toString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowRetailClosing"), [](const QVariantList& a) {
        const QString mode = a.value(0).toString().trimmed();
        ShowRetailClosing(mode.isEmpty() ? QLatin1Char('J') : mode.at(0).toUpper());
        return QVariant();
    });
    // The wares' sales quantity limits (right id, caption).
    SetEntryProc(QStringLiteral("ShowWareSaleQtyLimit"), [](const QVariantList& a) {
        ShowWareSaleQtyLimit(a.value(0, 532).toInt(), a.value(1).toString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowPosParamSet"), [](const QVariantList&) { return QVariant(ShowPosParamSet()); });
    // The main window's device hooks: created with the window, freed with it.
    SetEntryProc(QStringLiteral("CreatePosDevices"), [](const QVariantList&) {
        CreatePosDevices();
        if (ScaleStartsWithProgram())
            InitScale();
        return QVariant(true);
    });
    SetEntryProc(QStringLiteral("FreePosDevices"), [](const QVariantList&) {
        FreePosDevices();
        if (ScaleStartsWithProgram()) {
            CloseScale();
            DoneScale();
        }
        return QVariant(true);
    });
}
