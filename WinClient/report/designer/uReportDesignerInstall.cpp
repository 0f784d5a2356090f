/*
 * Fills three procedure variables with lambdas that forward to the preview, the designer and the
 * expression editor, so code that calls through them need not name those functions.
 */
#include "uReportDesignerInstall.h"
#include "LxCellEditors.h"
#include "LxDesigner.h"
#include "LxExprForm.h"
#include "LxPreviewForm.h"
#include "uPrintProcs.h"

void InstallReportDesigner()
{
    PreviewReportProc = [](TLxReport& report, QWidget* parent) { return LxPreviewReport(report, parent); };
    DesignReportProc = [](const QString& fileName, TLxReport* data, QWidget* parent) {
        return LxDesignReport(fileName, data, parent);
    };
    LxExpressionEditorProc = [](const QString& text, TLxReport* report, QWidget* parent) {
        return LxEditExpression(text, report, parent);
    };
}
