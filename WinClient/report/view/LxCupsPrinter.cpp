/*
 * Connects Qt's printer classes to the program's TLxPrinterSystem and TLxPrintDevice interfaces.
 * LxInstallSystemPrinters hands over one printer system, which takes its printer list once when
 * built, so the indexes used for names, default, capabilities and devices all refer to the same
 * list. Caps measures a paper on a temporary QPrinter; OpenDevice makes the device that draws a
 * job through a painter held open from BeginJob to EndJob or AbortJob.
 */
#include "LxCupsPrinter.h"
#include "LxPrinterWrapper.h"
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Lengths are in tenths of a millimetre, so 2100 by 2970 makes a 210 by 297 mm page. The measures
// are used for codes 256 and 4096 and for codes Qt has no named size for; other codes ignore them.
QPageSize pageSizeOf(const TLxPrinterCaps& c)
{
    const QPageSize::PageSizeId id = QPageSize::id(c.PaperCode);
    if (c.PaperCode != 256 && c.PaperCode != 4096 && id != QPageSize::Custom)
        return QPageSize(id);
    return QPageSize(QSizeF(c.PaperWidth / 10.0, c.PaperHeight / 10.0), QPageSize::Millimeter);
}

class TLxQPrinterDevice : public TLxPrintDevice
{
public:
    TLxQPrinterDevice(const QString& name, const TLxPrinterCaps& caps) : m_caps(caps)
    {
        m_printer.setPrinterName(name);
        m_printer.setFullPage(true);
        m_printer.setPageSize(pageSizeOf(caps));
        m_printer.setPageOrientation(caps.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // A bin outside 0 to 15 leaves the printer's own paper source in place.
        if (caps.Bin >= 0 && caps.Bin < 16)
            m_printer.setPaperSource(QPrinter::PaperSource(caps.Bin));
    }
    QString Name() const override { return m_printer.printerName(); }
    bool BeginJob(const QString& title, const TLxReport&) override
    {
        m_printer.setDocName(title);
        // Beginning the painter opens the first page as well, so NewPage is needed from the second
        // page on.
        return m_painter.begin(&m_printer);
    }
    bool NewPage(const TLxReport&) override { return m_printer.newPage(); }
    QPainter* Painter() override { return &m_painter; }
    QRectF PageRect() const override { return m_printer.pageLayout().paintRectPixels(m_printer.resolution()); }
    void EndJob() override { m_painter.end(); }
    void AbortJob() override
    {
        // The abort must come before the painter ends, because ending it normally completes the
        // job.
        m_printer.abort();
        m_painter.end();
    }

private:
    TLxPrinterCaps m_caps;
    QPrinter m_printer{QPrinter::HighResolution};
    QPainter m_painter;
};

class TLxQtPrinterSystem : public TLxPrinterSystem
{
public:
    TLxQtPrinterSystem() : m_infos(QPrinterInfo::availablePrinters()) {}
    QStringList PrinterNames() const override
    {
        QStringList names;
        for (const QPrinterInfo& i : m_infos)
            names << i.printerName();
        return names;
    }
    // An unknown default gives 0, and so does an empty list; Caps has its own range check for that
    // case.
    int DefaultIndex() const override
    {
        const QString def = QPrinterInfo::defaultPrinterName();
        for (int i = 0; i < m_infos.size(); ++i)
            if (m_infos[i].printerName() == def)
                return i;
        return 0;
    }
    TLxPrinterCaps Caps(int index, qint16 code, qint32 width, qint32 height, bool landscape, qint16 bin) const override
    {
        TLxPrinterCaps c;
        if (index < 0 || index >= m_infos.size())
            return c;
        const QPrinterInfo& info = m_infos[index];
        for (const QPageSize& ps : info.supportedPageSizes()) {
            const QSizeF mm = ps.size(QPageSize::Millimeter);
            // Adding 0.5 rounds to the nearest tenth: a width of 215.9 mm is stored as 2159.
            c.Papers.push_back({qint16(ps.windowsId()), ps.name(), qint32(mm.width() * 10 + 0.5), qint32(mm.height() * 10 + 0.5)});
        }
        c.PaperCode = code;
        c.Landscape = landscape;
        c.Bin = bin;
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setFullPage(true);
        // Landscape measures arrive as the sheet lies, but a page size is given upright: 2970 by
        // 2100 is swapped to 2100 by 2970, and the orientation set below turns it back.
        TLxPrinterCaps wanted = c;
        wanted.PaperWidth = landscape ? height : width;
        wanted.PaperHeight = landscape ? width : height;
        printer.setPageSize(pageSizeOf(wanted));
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QPageLayout layout = printer.pageLayout();
        // Points are 1/72 inch and whole numbers here, so a little precision is lost: A4's 595 by
        // 842 points come out as 2099 by 2970 tenths.
        const QSizeF mm = layout.fullRectPoints().size() / 72.0 * 25.4;
        c.PaperWidth = qint32(mm.width() * 10 + 0.5);
        c.PaperHeight = qint32(mm.height() * 10 + 0.5);
        c.DpiX = c.DpiY = printer.resolution();
        const QRect full = layout.fullRectPixels(printer.resolution());
        const QRect paint = layout.paintRectPixels(printer.resolution());
        c.PhysWidth = full.width();
        c.PhysHeight = full.height();
        c.OffsetX = paint.left();
        c.OffsetY = paint.top();
        c.PrintWidth = paint.width();
        c.PrintHeight = paint.height();
        return c;
    }
    std::unique_ptr<TLxPrintDevice> OpenDevice(int index, const TLxPrinterCaps& caps) const override
    {
        // value() gives an empty printer info for an index out of range instead of failing.
        return std::make_unique<TLxQPrinterDevice>(m_infos.value(index).printerName(), caps);
    }

private:
    QList<QPrinterInfo> m_infos;
};

} // namespace

void LxInstallSystemPrinters()
{
    LxSetPrinterSystem(std::make_unique<TLxQtPrinterSystem>());
}
