#include "uReportInstall.h"
#include "LxChartRenderer.h"
#include "LxCupsPrinter.h"
#include "LxReport.h"
#include "LxSettings.h"
#include "uShowMsg.h"

void InstallReport()
{
    LxShowWarningProc = [](const QString& caption, const QString& text) {
        ShowMsg(caption, text, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
    };
    LxShowInfoProc = [](const QString& caption, const QString& text) {
        ShowMsg(caption, text, QStringLiteral("myok"), QString(), QStringLiteral("info"));
    };
    LxInstallSystemPrinters();
    LxInstallChartRenderer();
    LxClearTempPages();
}
