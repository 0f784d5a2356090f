#include "uReportDesignerInstall.h"
#include "LxDesigner.h"
#include "LxPreviewForm.h"
#include "uPrintProcs.h"

void InstallReportDesigner()
{
    PreviewReportProc = [](TLxReport& report, QWidget* parent) { return LxPreviewReport(report, parent); };
    DesignReportProc = [](const QString& fileName, TLxReport* data, QWidget* parent) {
        return LxDesignReport(fileName, data, parent);
    };
}
