#include "LxPrintDialog.h"
#include "LxPrinterWrapper.h"
#include "uSeams.h"
#include <QPrintDialog>
#include <QPrinter>

void LxPrintWithDialog(TLxReport& report)
{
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
    const QVariant answer = seam::askModal(req, [&]() -> QVariant {
        QPrinter printer;
        printer.setFromTo(1, count);
        printer.setCopyCount(1);
        QPrintDialog dlg(&printer);
        dlg.setMinMax(1, count);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dlg.exec() != QDialog::Accepted)
            return QVariant();
        const bool range = printer.printRange() == QPrinter::PageRange;
        return QVariantMap{{QStringLiteral("from"), range ? printer.fromPage() : 1},
                           {QStringLiteral("to"), range ? printer.toPage() : count},
                           {QStringLiteral("copies"), printer.copyCount()}};
    });
    if (!answer.isValid())
        return;
    const QVariantMap m = answer.toMap();
    report.PrintPages(m.value(QStringLiteral("from"), 1).toInt() - 1, m.value(QStringLiteral("to"), count).toInt() - 1,
                      m.value(QStringLiteral("copies"), 1).toInt());
}
