#pragma once
// Printers behind one interface: a job of pages painted through one page painter onto any paged
// paint device. The virtual printer records what it was given (tests, page counts); the PDF-file
// printer writes each job as one PDF into a chosen folder.
#include "LxReport.h"
#include <QPagedPaintDevice>
#include <QPainter>
#include <functional>
#include <memory>

class TLxPrintDevice
{
public:
    virtual ~TLxPrintDevice() = default;
    virtual QString Name() const = 0;
    // A job on paper of the page's size (page pixels at 96 per inch); false when it cannot begin.
    virtual bool BeginJob(const QString& title, const TLxReport& page) = 0;
    virtual bool NewPage(const TLxReport& page) = 0;
    virtual QPainter* Painter() = 0;
    // The area of the device a page's pixels are scaled onto (device units).
    virtual QRectF PageRect() const = 0;
    virtual void EndJob() = 0;
    virtual void AbortJob() = 0;
    // Called for each page painted (its index in the prepared report).
    virtual void PagePrinted(int index) { Q_UNUSED(index); }
};

class TLxVirtualPrinter : public TLxPrintDevice
{
public:
    QString Name() const override { return QStringLiteral("虚拟打印机"); }
    bool BeginJob(const QString& title, const TLxReport& page) override;
    bool NewPage(const TLxReport& page) override;
    QPainter* Painter() override { return m_painter.get(); }
    QRectF PageRect() const override { return QRectF(0, 0, m_image.width(), m_image.height()); }
    void EndJob() override;
    void AbortJob() override;
    void PagePrinted(int index) override { Printed.push_back(index); }

    std::vector<int> Printed;       // page indices in print order
    int Jobs = 0, Aborted = 0, SheetCount = 0;
    QList<QImage> Sheets;            // the painted sheets (kept when KeepSheets)
    bool KeepSheets = false;

private:
    void flush();
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

class TLxPdfFilePrinter : public TLxPrintDevice
{
public:
    explicit TLxPdfFilePrinter(const QString& folder) : m_folder(folder) {}
    QString Name() const override { return QStringLiteral("PDF文件"); }
    bool BeginJob(const QString& title, const TLxReport& page) override;
    bool NewPage(const TLxReport& page) override;
    QPainter* Painter() override { return m_painter.get(); }
    QRectF PageRect() const override;
    void EndJob() override;
    void AbortJob() override;
    // The file of the last job; a fixed name for the next job when set.
    QString LastFile;
    QString NextFileName;

private:
    QString m_folder;
    std::unique_ptr<QPagedPaintDevice> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QString m_file;
};

// Told the file a PDF-file printer job wrote (the installer tells the user where it went).
extern std::function<void(const QString& file)> LxPdfWrittenProc;

// Prints pages first..last (0-based) `copies` times in one job, as the document's PrintPages does.
void LxPrintPages(TLxReport& report, TLxPrintDevice& printer, int first, int last, int copies);
// Paints one prepared page onto a painter whose device area is `deviceRect`.
void LxPaintPage(const TLxReport& report, int index, QPainter& p, const QRectF& deviceRect);
