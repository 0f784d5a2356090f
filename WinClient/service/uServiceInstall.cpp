#include "uServiceInstall.h"
#include "uEntryProcs.h"
#include "uPopupSystemMessage.h"
#include "uSetHttpSmsCenter.h"
#include "uSmsSend.h"

void InstallService()
{
    SetEntryProc(QStringLiteral("LoadSmsSettings"), [](const QVariantList&) {
        LoadSmsSettings();
        return QVariant(true);
    });
    SetEntryProc(QStringLiteral("ShowPopupSystemMessage"), [](const QVariantList& a) {
        ShowPopupSystemMessage(a.value(0).toString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowSmsCenterSetup"), [](const QVariantList&) { return QVariant(ShowSmsCenterSetup()); });
}
