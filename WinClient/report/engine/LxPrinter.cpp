/*
 * Runs print jobs: the page loop opens a job on the first page's paper, then paints page after
 * page through the report onto the device's painter. A device holds its painter from BeginJob
 * until EndJob or AbortJob, so Painter() is to be used only after a successful BeginJob. The
 * virtual printer paints each sheet onto an image; the PDF printer fills one ".part" file that
 * gets its final name in EndJob.
 */
#include "LxPrinter.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPdfWriter>

std::function<void(const QString& file)> LxPdfWrittenProc;

bool TLxVirtualPrinter::BeginJob(const QString&, const TLxReport& page)
{
    ++Jobs;
    return NewPage(page);
}

// Completes the open sheet, if there is one; without a painter nothing is counted, so a repeated
// call does no harm. The painter must be gone before NewPage replaces the image it paints on.
void TLxVirtualPrinter::flush()
{
    if (!m_painter)
        return;
    m_painter->end();
    m_painter.reset();
    ++SheetCount;
    if (KeepSheets)
        Sheets << m_image;
}

bool TLxVirtualPrinter::NewPage(const TLxReport& page)
{
    flush();
    // At least one pixel each way, because a painter cannot begin on an empty image.
    m_image = QImage(std::max(1, page.PageWidthPx), std::max(1, page.PageHeightPx), QImage::Format_RGB32);
    // An inch is 0.0254 m, so 96 dots per inch give 3779.5, rounded to 3780 dots per metre.
    m_image.setDotsPerMeterX(int(kLxDpi / 0.0254 + 0.5));
    m_image.setDotsPerMeterY(int(kLxDpi / 0.0254 + 0.5));
    m_image.fill(Qt::white);
    m_painter = std::make_unique<QPainter>(&m_image);
    return true;
}

void TLxVirtualPrinter::EndJob()
{
    flush();
}

// Drops the open sheet without counting or keeping it; sheets already completed stay.
void TLxVirtualPrinter::AbortJob()
{
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    ++Aborted;
}

bool TLxPdfFilePrinter::BeginJob(const QString& title, const TLxReport& page)
{
    QDir().mkpath(m_folder);
    m_file = !NextFileName.isEmpty()
                 ? QDir(m_folder).filePath(NextFileName)
                 : QDir(m_folder).filePath(QStringLiteral("%1-%2.pdf").arg(title, QDateTime::currentDateTime().toString(
                                                                                       QStringLiteral("yyyyMMdd-HHmmsszzz"))));
    // Cleared at once, so the name serves one job even if that job fails to begin.
    NextFileName.clear();
    auto* w = new QPdfWriter(m_file + QStringLiteral(".part"));
    m_writer.reset(w);
    w->setTitle(title);
    w->setCreator(QStringLiteral("Merxdesk"));
    w->setResolution(300);
    w->setPageMargins(QMarginsF(0, 0, 0, 0));
    // Pixels become millimetres: 794 px / 96 * 25.4 is about 210 mm, the width of A4. Set before
    // the painter begins, since that opens the first page.
    w->setPageSize(QPageSize(QSizeF(page.PageWidthPx / double(kLxDpi) * 25.4, page.PageHeightPx / double(kLxDpi) * 25.4),
                             QPageSize::Millimeter));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(w)) {
        m_painter.reset();
        m_writer.reset();
        return false;
    }
    return true;
}

bool TLxPdfFilePrinter::NewPage(const TLxReport& page)
{
    if (!m_writer)
        return false;
    // The size applies from the next page on, so it is set before newPage.
    m_writer->setPageSize(QPageSize(QSizeF(page.PageWidthPx / double(kLxDpi) * 25.4, page.PageHeightPx / double(kLxDpi) * 25.4),
                                    QPageSize::Millimeter));
    return static_cast<QPdfWriter*>(m_writer.get())->newPage();
}

QRectF TLxPdfFilePrinter::PageRect() const
{
    if (!m_writer)
        return QRectF();
    return QRectF(0, 0, m_writer->width(), m_writer->height());
}

void TLxPdfFilePrinter::EndJob()
{
    // The order matters: the painter ends while its writer still exists, and destroying the writer
    // closes the file before it is renamed. The old file is removed first because QFile::rename
    // does not overwrite.
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    QFile::remove(m_file);
    if (!QFile::rename(m_file + QStringLiteral(".part"), m_file))
        throw ELxStreamError(QStringLiteral("无法写入PDF文件 %1").arg(m_file), 0);
    LastFile = m_file;
}

void TLxPdfFilePrinter::AbortJob()
{
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    QFile::remove(m_file + QStringLiteral(".part"));
}

void LxPaintPage(const TLxReport& report, int index, QPainter& p, const QRectF& deviceRect)
{
    report.PaintPage(index, p, deviceRect);
}

void LxPrintPages(TLxReport& report, TLxPrintDevice& printer, int first, int last, int copies)
{
    if (report.Pages.empty())
        return;
    // Clamps the range: -1 to 99 in a report of 3 pages becomes 0 to 2. An empty range returns
    // before BeforePrint is called.
    first = std::max(first, 0);
    last = std::min(last, report.PageCount() - 1);
    if (first > last)
        return;
    if (report.BeforePrint)
        report.BeforePrint(&report);
    TLxReport firstPage;
    report.LoadPage(first, firstPage);
    if (!printer.BeginJob(QStringLiteral("澄屿图策"), firstPage))
        throw ELxStreamError(QStringLiteral("无法开始打印: %1").arg(printer.Name()), 0);
    // The last page of the report, not of the requested range, since that is the page whose paper
    // Prepare shrinks.
    const int lastPage = report.PageCount() - 1;
    bool pageOpen = true;   // the job begins with its first page
    // Copies come out collated: pages 0 to 2 twice print as 0, 1, 2, 0, 1, 2.
    for (int copy = 1; copy <= std::max(1, copies); ++copy) {
        for (int j = first; j <= last; ++j) {
            if (report.AutoPaperHeight && j == lastPage) {
                // the shrunk last page is a job of its own on paper of its own size
                TLxReport page;
                report.LoadPage(j, page);
                if (j > 0 && !(j == first && copy == 1))
                    printer.EndJob();
                else
                    printer.AbortJob();
                if (!printer.BeginJob(QStringLiteral("澄屿图策"), page))
                    throw ELxStreamError(QStringLiteral("无法开始打印: %1").arg(printer.Name()), 0);
            } else if (!pageOpen) {
                TLxReport page;
                report.LoadPage(j, page);
                printer.NewPage(page);
            }
            pageOpen = false;
            // Looked at before each page is painted. The flag is reset so that it does not stop
            // the next print, and AfterPrint is not called for a cancelled run.
            if (report.CancelPrint) {
                report.CancelPrint = false;
                printer.AbortJob();
                return;
            }
            report.PaintPage(j, *printer.Painter(), printer.PageRect());
            printer.PagePrinted(j);
            // Handles pending events between pages, which gives the user interface a chance to set
            // CancelPrint.
            if (QCoreApplication::instance())
                QCoreApplication::processEvents();
        }
    }
    printer.EndJob();
    if (report.AfterPrint)
        report.AfterPrint(&report);
}
