#include "uReportInstall.h"
#include "LxChartRenderer.h"
#include "LxCupsPrinter.h"
#include "LxPageOptions.h"
#include "LxPreviewForm.h"
#include "LxProgressForm.h"
#include "LxReport.h"
#include "LxSettings.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include <QFileDialog>

void InstallReport()
{
    LxShowWarningProc = [](const QString& caption, const QString& text) {
        ShowMsg(caption, text, QStringLiteral("myok"), QString(), QStringLiteral("warning"));
    };
    LxShowInfoProc = [](const QString& caption, const QString& text) {
        ShowMsg(caption, text, QStringLiteral("myok"), QString(), QStringLiteral("info"));
    };
    LxAskSaveNameProc = [](const QString& title, const QString& filter) {
        seam::ModalRequest req{QStringLiteral("SaveFile"), title, QString(), QString(), QString(),
                               {{QStringLiteral("filter"), filter}}};
        return seam::askModal(req, [&] {
                   return QVariant(QFileDialog::getSaveFileName(nullptr, title, QString(),
                                                                QStringLiteral("LxReport报表文件 (*.apt);;所有文件(*.*) (*)")));
               }).toString();
    };
    LxInstallSystemPrinters();
    LxInstallChartRenderer();
    LxProgressFactory = LxNewProgressWindow;
    LxClearTempPages();
    LxPageOptionsProc = LxExecutePageOptions;
}
