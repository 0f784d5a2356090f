/*
 * Prints a report after a modal request whose answer is a map holding the page range, the copies
 * and, when the system dialog gave it, the printer. One entry point prepares the report and hands
 * over to the other, which takes the pages as they stand. Both give up when the wrapper's
 * VirtualIndex is 0. The chosen printer is set on the report just for the print call, then the
 * report's own choice is put back.
 */
#include "LxPrintDialog.h"
#include "LxPrinterWrapper.h"
#include "LxReport.h"
#include "uSeams.h"
#include <QPrintDialog>
#include <QPrinter>

void LxPrintWithDialog(TLxReport& report)
{
    // Tested before Prepare so that no preparation is spent when nothing can be printed.
    if (LxPrinter().VirtualIndex == 0) {
        if (LxShowWarningProc)
            LxShowWarningProc(QStringLiteral("警告"), QStringLiteral("未安装打印机"));
        return;
    }
    report.Prepare();
    LxPrintPreparedWithDialog(report);
}

void LxPrintPreparedWithDialog(TLxReport& report)
{
    if (LxPrinter().VirtualIndex == 0) {
        if (LxShowWarningProc)
            LxShowWarningProc(QStringLiteral("警告"), QStringLiteral("未安装打印机"));
        return;
    }
    const int count = report.PageCount();
    if (count == 0)
        return;
    seam::ModalRequest req{QStringLiteral("PrintDialog"), QStringLiteral("打印"), QString(), QString(), QString(),
                           {{QStringLiteral("from"), 1}, {QStringLiteral("to"), count}, {QStringLiteral("copies"), 1}}};
    // An invalid QVariant stands for a cancelled dialog and ends the job below.
    const QVariant answer = seam::askModal(req, [&]() -> QVariant {
        QPrinter printer;
        printer.setFromTo(1, count);
        printer.setCopyCount(1);
        QPrintDialog dlg(&printer);
        dlg.setMinMax(1, count);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dlg.exec() != QDialog::Accepted)
            return QVariant();
        // The dialog's page numbers count only when a page range was picked; otherwise the range
        // is 1 to count.
        const bool range = printer.printRange() == QPrinter::PageRange;
        // Printing to a file in the dialog is the PDF-file printer.
        const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
        return QVariantMap{{QStringLiteral("from"), range ? printer.fromPage() : 1},
                           {QStringLiteral("to"), range ? printer.toPage() : count},
                           {QStringLiteral("copies"), printer.copyCount()},
                           {QStringLiteral("printer"), toFile ? QStringLiteral("PDF文件") : printer.printerName()}};
    });
    if (!answer.isValid())
        return;
    const QVariantMap m = answer.toMap();
    // The pages go to the printer chosen in the dialog; the report keeps its own choice for the
    // next time.
    const QString chosen = m.value(QStringLiteral("printer")).toString();
    const QString keptName = report.PrinterName;
    const bool keptDefault = report.UseDefaultPrinter;
    // A missing name, or one the wrapper doesn't list, leaves the report's printer settings as
    // they were.
    if (!chosen.isEmpty() && LxPrinter().PrinterNames.contains(chosen)) {
        report.PrinterName = chosen;
        report.UseDefaultPrinter = false;
    }
    struct Restore
    {
        TLxReport& r;
        QString name;
        bool def;
        // Being a destructor, this puts the settings back even if PrintPages throws.
        ~Restore() { r.PrinterName = name, r.UseDefaultPrinter = def; }
    } restore{report, keptName, keptDefault};
    // Answers count pages from 1 and PrintPages from 0, so 3 to 5 is passed as 2 to 4.
    report.PrintPages(m.value(QStringLiteral("from"), 1).toInt() - 1, m.value(QStringLiteral("to"), count).toInt() - 1,
                      m.value(QStringLiteral("copies"), 1).toInt());
}
