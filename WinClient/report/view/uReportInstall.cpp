/*
 * Connects the report tool to the program by filling its hook variables with functions that show
 * warnings, notices and the save dialog in the program's own way, and by setting its folder,
 * printers, chart renderer, progress window and page options.
 */
#include "uReportInstall.h"
#include "LxChartRenderer.h"
#include "LxCupsPrinter.h"
#include "LxPageOptions.h"
#include "LxPreviewForm.h"
#include "LxPrinter.h"
#include "LxProgressForm.h"
#include "LxReport.h"
#include "LxSettings.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include <QDir>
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
        // The dialog is handed over as a callback and not opened here, so askModal stands between
        // the report tool and the real window. A cancelled dialog yields an empty name.
        return seam::askModal(req, [&] {
                   return QVariant(QFileDialog::getSaveFileName(nullptr, title, QString(),
                                                                QStringLiteral("LxReport报表文件 (*.apt);;所有文件(*.*) (*)")));
               }).toString();
    };
    // The tool's settings, page files and PDF output live in the program folder (the one the
    // command line names), which is writable, not beside the executable, which need not be.
    LxSetProgramFolder(GetExeDir());
    LxPdfWrittenProc = [](const QString& file) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("已打印到PDF文件：\n%1").arg(QDir::toNativeSeparators(file)),
                QStringLiteral("myok"), QString(), QStringLiteral("info"));
    };
    LxInstallSystemPrinters();
    LxInstallChartRenderer();
    LxProgressFactory = LxNewProgressWindow;
    // The page files live in the program folder, so this has to come after LxSetProgramFolder.
    LxClearTempPages();
    LxPageOptionsProc = LxExecutePageOptions;
}
