#include "uFormPrintInstall.h"
#include "uPrintMenu.h"

void InstallFormPrint()
{
    CreatePrintMenuProc = [](QWidget* owner, TFormMode mode) -> TPrintPopupMenu* {
        return owner ? new TFormPrintMenu(owner, mode) : nullptr;
    };
}
