#include "uPickerInstall.h"
#include "uEntryProcs.h"
#include "uSelectBasic.h"

void InstallPicker()
{
    InstallSelectBasic();
    // The remembered positions belong to the account set they were taken in.
    SetEntryProc(QStringLiteral("ResetSelectBasicCache"), [](const QVariantList&) {
        ResetSelectBasicCache();
        return QVariant();
    });
}
