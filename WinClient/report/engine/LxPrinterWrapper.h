#pragma once
// The report tool's one view of the printer: the installed printers plus the virtual printer
// "虚拟打印机" with its own paper table, the current paper, orientation and source, and the page
// metrics in report units. The installed printers come from a printer system (CUPS in the
// program, none in tests); without one only the virtual printer is offered.
#include "LxPrinter.h"
#include <QStringList>
#include <memory>
#include <vector>

struct TLxPaperEntry
{
    qint16 Code = 0;
    QString Name;
    qint32 Width = 0, Height = 0;   // 0.1 mm
};

// What an installed printer reports about itself and its current settings.
struct TLxPrinterCaps
{
    std::vector<TLxPaperEntry> Papers;
    QStringList BinNames;
    std::vector<qint16> BinCodes;
    qint16 PaperCode = 9;
    qint32 PaperWidth = 2100, PaperHeight = 2970;
    qint16 Bin = -1;
    bool Landscape = false;
    int DpiX = 600, DpiY = 600;
    // device pixels: physical size, offsets of the printable area, printable size
    int PhysWidth = 0, PhysHeight = 0, OffsetX = 0, OffsetY = 0, PrintWidth = 0, PrintHeight = 0;
};

class TLxPrinterSystem
{
public:
    virtual ~TLxPrinterSystem() = default;
    virtual QStringList PrinterNames() const = 0;
    virtual int DefaultIndex() const = 0;
    // The printer's caps with the given paper applied (code 256 or 4096: a custom size).
    virtual TLxPrinterCaps Caps(int index, qint16 code, qint32 width, qint32 height, bool landscape, qint16 bin) const = 0;
    virtual std::unique_ptr<TLxPrintDevice> OpenDevice(int index, const TLxPrinterCaps& caps) const = 0;
};
void LxSetPrinterSystem(std::unique_ptr<TLxPrinterSystem> system);

class TLxPrinter
{
public:
    TLxPrinter();
    static const std::vector<TLxPaperEntry>& PaperInfoTable();
    // A report unit is 1/91.6256157635468 inch.
    static constexpr double kReportUnitsPerInch = 93 / 1.015;

    QStringList PrinterNames, PaperNames, BinNames;
    std::vector<qint16> PaperCodes, BinCodes;
    int PrinterIndex = 0, VirtualIndex = 0;
    bool Landscape = false;
    qint16 PaperCode = 9;
    qint32 PaperWidth = 2100, PaperHeight = 2970;
    qint16 Bin = -1;
    bool Printing = false;

    void AttachPrinter();
    bool IsVirtual() const { return PrinterIndex == VirtualIndex; }
    void SetPrinterIndex(int index);
    void SetPaper(qint16 code, qint32 width, bool force, bool landscape, qint16 bin, qint32 height);
    bool SamePaper(qint16 code, qint32 width, bool landscape, qint16 bin, qint32 height) const;
    int PaperIndex(qint16 code) const;
    int BinIndex(qint16 code) const;
    bool IsKnownPaper(qint16 code) const;
    // Twelve values: physical width, height (device pixels, report units), offsets x, y (device
    // pixels, report units), printable width, height (device pixels, report units).
    void GetPrinterMetrics(qint32 metrics[12]) const;
    // A print device for the selected printer (the virtual printer prints nowhere but counts).
    std::unique_ptr<TLxPrintDevice> OpenDevice() const;

private:
    void applyPaper();
    void readCaps(const TLxPrinterCaps& caps);
    TLxPrinterCaps m_caps;
};

TLxPrinter& LxPrinter();
