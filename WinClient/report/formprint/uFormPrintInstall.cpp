#include "uFormPrintInstall.h"
#include "uEntryProcs.h"
#include "uPrintMenu.h"
#include "uWareBarcodePrint.h"

void InstallFormPrint()
{
    CreatePrintMenuProc = [](QWidget* owner, TFormMode mode) -> TPrintPopupMenu* {
        return owner ? new TFormPrintMenu(owner, mode) : nullptr;
    };
    SetEntryProc(QStringLiteral("ShowWareBarcodePrint"), [](const QVariantList& a) -> QVariant {
        ShowWareBarcodePrint(a.value(0, 308).toInt(), a.value(1).toString());
        return {};
    });
}
