/*
 * Binds an entry name to a handler that ignores its arguments and returns an empty QVariant.
 */
#include "uSysConfigInstall.h"
#include "uEntryProcs.h"
#include "uSystemConfig.h"

void InstallSysConfig()
{
    SetEntryProc(QStringLiteral("ShowSystemConfig"), [](const QVariantList&) {
        ShowSystemConfig(ShowMdiChild);
        return QVariant();
    });
}
