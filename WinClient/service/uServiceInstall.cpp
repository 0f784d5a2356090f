#include "uServiceInstall.h"
#include "uEntryProcs.h"
#include "uSetHttpSmsCenter.h"
#include "uSmsSend.h"

void InstallService()
{
    SetEntryProc(QStringLiteral("LoadSmsSettings"), [](const QVariantList&) {
        LoadSmsSettings();
        return QVariant(true);
    });
    SetEntryProc(QStringLiteral("ShowSmsCenterSetup"), [](const QVariantList&) { return QVariant(ShowSmsCenterSetup()); });
}
