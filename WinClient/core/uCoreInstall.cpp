/*
 * Wires the core up at program start. The application object must exist before InstallCore runs,
 * since InstallChineseStandardTexts returns without installing anything when there is none.
 */
#include "uCoreInstall.h"
#include "uClientApplication.h"
#include "uEntryProcs.h"
#include "uReadablePalette.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"

void InstallCore()
{
    InstallChineseStandardTexts();
    ApplyReadablePalette();
    InstallServerHelpers();
    SetEntryProc(QStringLiteral("ShowHelpTopic"), [](const QVariantList& a) {
        ShowHelpTopic(a.value(0).toString());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("RunCalculator"), [](const QVariantList&) {
        RunCalculator();
        return QVariant();
    });
}
