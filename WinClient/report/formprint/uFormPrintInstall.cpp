#include "uFormPrintInstall.h"
#include "uBaseBillForm.h"
#include "ClientDataSet.h"
#include "uBasicInfoList.h"
#include "uDataModule.h"
#include "uFormPrint.h"
#include "uEntryProcs.h"
#include "uPrintMenu.h"
#include "uPrintServer.h"
#include "uSysIdentity.h"
#include "uWareBarcodePrint.h"
#include <QTimer>

void InstallFormPrint()
{
    CreatePrintMenuProc = [](QWidget* owner, TFormMode mode) -> TPrintPopupMenu* {
        return owner ? new TFormPrintMenu(owner, mode) : nullptr;
    };
    // A bill form whose print menu is not the form printer's (made before this installer ran)
    // still prints through it: the same actions, styles and templates as the menu's own items.
    BillFormServices.PrintBill = [](TfrmBaseBillForm* Form, const TPrintIDInfo& Info, int Action) {
        static const char* const kItems[] = {"MenuPrint", "MenuPreview", "MenuDesign", "MenuResume"};
        if (!Form || Action < 0 || Action > 3)
            return;
        TFormPrintMenu menu(Form, fmBill);
        menu.PrintIDInfo = Info;
        menu.RebuildStyleMenu();
        menu.MenuClick(menu.findChild<QAction*>(QString::fromLatin1(kItems[Action])));
    };
    // The ware list's labels: printed at once in the label menu's current style, from the
    // list's "条码打印" templates (the default one draws "商品条码").
    PrintBarcodeLabelsProc = [](TfrmBaseQueryForm* Form, TClientDataSet* Labels) {
        if (!Form || !Labels)
            return;
        const std::unique_ptr<TClientDataSet> data = LabelDataWithBarcode(Labels);
        TFormPrintMenu menu(Form, fmBarCode);
        menu.PrintIDInfo.OperatorName = DataModule1 ? DataModule1->OperatorName.left(25) : QString();
        menu.PrintDataSets = {TPrintDataSet{data.get(), QStringLiteral("商品条码打印")}};
        menu.RebuildStyleMenu();
        menu.MenuClick(nullptr);
    };
    SetEntryProc(QStringLiteral("ShowWareBarcodePrint"), [](const QVariantList& a) -> QVariant {
        ShowWareBarcodePrint(a.value(0, 308).toInt(), a.value(1).toString());
        return {};
    });
    // From the status bar (the right was checked there) or at session start, which needs the
    // right as well. Started at session start it answers whether it now runs (0) or not (1), so
    // that the status bar's picture tells the truth; -1 when the user may not run it.
    SetEntryProc(QStringLiteral("ShowPrintServerSet"), [](const QVariantList& a) -> QVariant {
        const bool show = a.value(0).toBool();
        if (!show && !CheckRight(592, 1, false))
            return -1;
        const int r = ShowPrintServerSet(show);
        if (!show && PrintServerDialog())
            return PrintServerDialog()->TimerAutoPrint->isActive() ? 0 : 1;
        return r;
    });
}
