/*
 * Holds the chosen printer, paper and bin, and hides whether a printer system or the built-in
 * virtual printer stands behind them. Choosing a printer or new paper ends in applyPaper, which
 * refills the name and code lists from the fixed paper table (virtual) or from the capabilities
 * the system returns. Those capabilities also overwrite the requested paper, so callers should
 * read the fields back after a change. Metrics and opened devices are then derived from this
 * state.
 */
#include "LxPrinterWrapper.h"
#include <cmath>

// A local static exists as soon as it is first asked for. The TLxPrinter constructor asks for it,
// so it is complete before the shared printer is and is destroyed after it. It stays null until a
// system is set, which leaves only the virtual printer.
static std::unique_ptr<TLxPrinterSystem>& printerSystem()
{
    static std::unique_ptr<TLxPrinterSystem> s;
    return s;
}

void LxSetPrinterSystem(std::unique_ptr<TLxPrinterSystem> system)
{
    // Stored before LxPrinter() is called, because attaching reads the printer names from it.
    // Attaching again also drops the old selection, whose index belonged to the previous list.
    printerSystem() = std::move(system);
    LxPrinter().AttachPrinter();
}

TLxPrinter& LxPrinter()
{
    static TLxPrinter p;
    return p;
}

const std::vector<TLxPaperEntry>& TLxPrinter::PaperInfoTable()
{
    static const std::vector<TLxPaperEntry> t = [] {
        // Sizes are in tenths of a millimetre, upright: A4 is 2100 by 2970. The custom entry, code
        // 256, has no size of its own and must stay last, because PaperIndex and IsKnownPaper look
        // at the end of the list.
        struct R { int code; const char* name; int w, h; };
        static const R rows[] = {
            {1, "Letter, 8 1/2 x 11", 2159, 2794}, {2, "Letter small, 8 1/2 x 11", 2159, 2794},
            {3, "Tabloid, 11 x 17", 2794, 4318}, {4, "Ledger, 17 x 11", 4318, 2794},
            {5, "Legal, 8 1/2 x 14", 2159, 3556}, {6, "Statement, 5 1/2 x 8 1/2", 1397, 2159},
            {7, "Executive, 7 1/4 x 10 1/2", 1842, 2667}, {8, "A3 297 x 420 mm", 2970, 4200},
            {9, "A4 210 x 297 mm", 2100, 2970}, {10, "A4 small sheet, 210 x 297 mm", 2100, 2970},
            {11, "A5 148 x 210 mm", 1480, 2100}, {12, "B4 250 x 354 mm", 2500, 3540},
            {13, "B5 182 x 257 mm", 1820, 2570}, {14, "Folio, 8 1/2 x 13", 2159, 3302},
            {15, "Quarto Sheet, 215 x 275 mm", 2150, 2750}, {16, "10 x 14", 2540, 3556},
            {17, "11 x 17", 2794, 4318}, {18, "Note, 8 1/2 x 11", 2159, 2794},
            {19, "9 Envelope, 3 7/8 x 8 7/8", 984, 2254}, {20, "#10 Envelope, 4 1/8  x 9 1/2", 1048, 2413},
            {21, "#11 Envelope, 4 1/2 x 10 3/8", 1143, 2635}, {22, "#12 Envelope, 4 3/4 x 11", 1207, 2794},
            {23, "#14 Envelope, 5 x 11 1/2", 1270, 2921}, {24, "C Sheet, 17 x 22", 4318, 5588},
            {25, "D Sheet, 22 x 34", 5588, 8636}, {26, "E Sheet, 34 x 44", 8636, 11176},
            {27, "DL Envelope, 110 x 220 mm", 1100, 2200}, {28, "C5 Envelope, 162 x 229 mm", 1620, 2290},
            {29, "C3 Envelope,  324 x 458 mm", 3240, 4580}, {30, "C4 Envelope,  229 x 324 mm", 2290, 3240},
            {31, "C6 Envelope,  114 x 162 mm", 1140, 1620}, {32, "C65 Envelope, 114 x 229 mm", 1140, 2290},
            {33, "B4 Envelope,  250 x 353 mm", 2500, 3530}, {34, "B5 Envelope,  176 x 250 mm", 1760, 2500},
            {35, "B6 Envelope,  176 x 125 mm", 1760, 1250}, {36, "Italy Envelope, 110 x 230 mm", 1100, 2300},
            {37, "Monarch Envelope, 3 7/8 x 7 1/2", 984, 1905}, {38, "6 3/4 Envelope, 3 5/8 x 6 1/2", 920, 1651},
            {39, "US Std Fanfold, 14 7/8 x 11", 3778, 2794}, {40, "German Std Fanfold, 8 1/2 x 12", 2159, 3048},
            {41, "German Legal Fanfold, 8 1/2 x 13", 2159, 3302}, {42, "B4 (ISO) 250 x 353 mm", 2500, 3530},
            {43, "Japanese Postcard 100 x 148 mm", 1000, 1480}, {44, "9 x 11", 2286, 2794},
            {45, "10 x 11", 2540, 2794}, {46, "15 x 11", 3810, 2794}, {47, "Envelope Invite 220 x 220 mm", 2200, 2200},
            {50, "Letter Extra 9/275 x 12", 2355, 3048}, {51, "Legal Extra 9/275 x 15", 2355, 3810},
            {52, "Tabloid Extra 11.69 x 18", 2969, 4572}, {53, "A4 Extra 9.27 x 12.69", 2354, 3223},
            {54, "Letter Transverse 8/275 x 11", 2101, 2794}, {55, "A4 Transverse 210 x 297 mm", 2100, 2970},
            {56, "Letter Extra Transverse 9/275 x 12", 2355, 3048}, {57, "SuperASuperAA4 227 x 356 mm", 2270, 3560},
            {58, "SuperBSuperBA3 305 x 487 mm", 3050, 4870}, {59, "Letter Plus 8.5 x 12.69", 2159, 3223},
            {60, "A4 Plus 210 x 330 mm", 2100, 3300}, {61, "A5 Transverse 148 x 210 mm", 1480, 2100},
            {62, "B5 (JIS) Transverse 182 x 257 mm", 1820, 2570}, {63, "A3 Extra 322 x 445 mm", 3220, 4450},
            {64, "A5 Extra 174 x 235 mm", 1740, 2350}, {65, "B5 (ISO) Extra 201 x 276 mm", 2010, 2760},
            {66, "A2 420 x 594 mm", 4200, 5940}, {67, "A3 Transverse 297 x 420 mm", 2970, 4200},
            {68, "A3 Extra Transverse 322 x 445 mm", 3220, 4450}, {256, "自定义", 0, 0}};
        std::vector<TLxPaperEntry> v;
        for (const R& r : rows)
            v.push_back({qint16(r.code), QString::fromUtf8(r.name), r.w, r.h});
        return v;
    }();
    return t;
}

TLxPrinter::TLxPrinter()
{
    AttachPrinter();
}

// The virtual printer is appended after the system's printers, so a system printer's list position
// is also its index in the system and can be passed on unchanged. With two system printers the
// virtual one has index 2.
void TLxPrinter::AttachPrinter()
{
    PrinterNames.clear();
    PrinterIndex = 0;
    if (const auto& sys = printerSystem()) {
        PrinterNames = sys->PrinterNames();
        // A negative default index is raised to 0, the first printer.
        PrinterIndex = std::max(0, sys->DefaultIndex());
    }
    PrinterNames << QStringLiteral("虚拟打印机");
    VirtualIndex = int(PrinterNames.size()) - 1;
    // The system listed no printers, so whatever default it gave, the only valid choice is the
    // virtual printer at 0.
    if (VirtualIndex == 0)
        PrinterIndex = 0;
    applyPaper();
}

void TLxPrinter::SetPrinterIndex(int index)
{
    // Checked before anything changes, so a bad index leaves the current printer and paper as they
    // were.
    if (index < 0 || index >= PrinterNames.size())
        throw ELxStreamError(QStringLiteral("打印机设置错误!"), 0);
    PrinterIndex = index;
    applyPaper();
}

bool TLxPrinter::SamePaper(qint16 code, qint32 width, bool landscape, qint16 bin, qint32 height) const
{
    if (code != PaperCode)
        return false;
    // Custom paper is compared by size with a tolerance of 0.1 mm, and the bin is ignored: 2100
    // and 2101 match, 2102 does not. For other codes the size is ignored, and bin -1 matches
    // whatever bin is set.
    if (code == 256)
        return std::abs(width - PaperWidth) <= 1 && std::abs(height - PaperHeight) <= 1 && landscape == Landscape;
    return landscape == Landscape && (bin == Bin || bin == -1);
}

void TLxPrinter::SetPaper(qint16 code, qint32 width, bool force, bool landscape, qint16 bin, qint32 height)
{
    // While Printing is set the paper stays fixed, even with force. Otherwise force skips the
    // comparison and applies the same paper again.
    if (Printing || (!force && SamePaper(code, width, landscape, bin, height)))
        return;
    PaperCode = code;
    PaperWidth = width;
    PaperHeight = height;
    Landscape = landscape;
    Bin = bin;
    applyPaper();
}

// An unlisted code gives the last entry, which is the custom paper, or -1 when the list is empty.
int TLxPrinter::PaperIndex(qint16 code) const
{
    for (size_t i = 0; i < PaperCodes.size(); ++i)
        if (PaperCodes[i] == code)
            return int(i);
    return int(PaperCodes.size()) - 1;
}

int TLxPrinter::BinIndex(qint16 code) const
{
    for (size_t i = 0; i < BinCodes.size(); ++i)
        if (BinCodes[i] == code)
            return int(i);
    // An unlisted bin falls back to the first entry, the default one with code -1.
    return 0;
}

bool TLxPrinter::IsKnownPaper(qint16 code) const
{
    // True for 4096 and for the last listed code, which is the custom entry that applyPaper and
    // readCaps put at the end; ordinary codes such as A4 give false.
    return code == 4096 || (!PaperCodes.empty() && code == PaperCodes.back());
}

void TLxPrinter::applyPaper()
{
    if (IsVirtual()) {
        PaperNames.clear();
        PaperCodes.clear();
        for (const TLxPaperEntry& e : PaperInfoTable()) {
            PaperNames << e.Name;
            PaperCodes.push_back(e.Code);
            // A listed paper takes its size from the table, swapped for landscape: A4 becomes 2970
            // by 2100. Custom paper keeps the size the caller set, as its table row holds zeros.
            if (PaperCode != 256 && e.Code == PaperCode) {
                PaperWidth = Landscape ? e.Height : e.Width;
                PaperHeight = Landscape ? e.Width : e.Height;
            }
        }
        BinNames = QStringList{QStringLiteral("默认方式")};
        BinCodes = {-1};
        return;
    }
    readCaps(printerSystem()->Caps(PrinterIndex, PaperCode, PaperWidth, PaperHeight, Landscape, Bin));
}

void TLxPrinter::readCaps(const TLxPrinterCaps& caps)
{
    m_caps = caps;
    // What the system reports replaces what was asked for, so the fields describe the paper in
    // effect.
    PaperCode = caps.PaperCode;
    PaperWidth = caps.PaperWidth;
    PaperHeight = caps.PaperHeight;
    PaperNames.clear();
    PaperCodes.clear();
    bool has256 = false;
    for (const TLxPaperEntry& e : caps.Papers) {
        // At most 256 papers are taken from the system; the custom entry comes on top of them.
        if (PaperCodes.size() >= 256)
            break;
        PaperNames << e.Name;
        PaperCodes.push_back(e.Code);
        has256 |= e.Code == 256;
    }
    PaperNames << QStringLiteral("自定义纸张");
    // Custom paper normally has code 256. If the system already lists a paper with that code, 4096
    // is used instead, so that a lookup by code can tell the two apart.
    PaperCodes.push_back(has256 ? 4096 : 256);
    Bin = caps.Bin;
    BinNames = QStringList{QStringLiteral("默认方式")};
    BinCodes = {-1};
    for (int i = 0; i < caps.BinNames.size() && i < 63; ++i) {
        BinNames << caps.BinNames[i];
        // Names and codes must stay parallel. A name without a code gets its position counted from
        // 1, so the third gets 3. With the default entry there are at most 64 bins.
        BinCodes.push_back(i < int(caps.BinCodes.size()) ? caps.BinCodes[size_t(i)] : qint16(i + 1));
    }
    Landscape = caps.Landscape;
}

// Entries come in x, y pairs: 0 to 3 hold the sheet size, 4 to 7 the offset of the printable area
// and 8 to 11 its size, each first in device pixels and then in report units. The virtual printer
// has no device pixels and fills only the report-unit entries.
void TLxPrinter::GetPrinterMetrics(qint32 m[12]) const
{
    const double k = kReportUnitsPerInch;
    if (IsVirtual()) {
        // A margin of 50 tenths, or 5 mm, on each side; 254 tenths make an inch. A4 is left with
        // about 200 mm of its 210 mm width.
        const double off = 50 * k / 254;
        m[2] = qint32(std::lround(PaperWidth * k / 254));
        m[3] = qint32(std::lround(PaperHeight * k / 254));
        m[6] = m[7] = qint32(std::lround(off));
        m[10] = m[2] - 2 * m[6];
        m[11] = m[3] - 2 * m[7];
        return;
    }
    const TLxPrinterCaps& c = m_caps;
    // Pixels / DPI * units per inch, so 600 px at 300 DPI come to two inches. The lower bound of 1
    // prevents a division by zero when no resolution was reported.
    auto ux = [&](int px) { return qint32(std::lround(px * k / std::max(1, c.DpiX))); };
    auto uy = [&](int px) { return qint32(std::lround(px * k / std::max(1, c.DpiY))); };
    m[0] = c.PhysWidth; m[1] = c.PhysHeight; m[2] = ux(c.PhysWidth); m[3] = uy(c.PhysHeight);
    m[4] = c.OffsetX; m[5] = c.OffsetY; m[6] = ux(c.OffsetX); m[7] = uy(c.OffsetY);
    m[8] = c.PrintWidth; m[9] = c.PrintHeight; m[10] = ux(c.PrintWidth); m[11] = uy(c.PrintHeight);
}

std::unique_ptr<TLxPrintDevice> TLxPrinter::OpenDevice() const
{
    if (IsVirtual() || !printerSystem())
        return std::make_unique<TLxVirtualPrinter>();
    // Passes on the capabilities last read, so the device opens with the paper and bin that
    // applyPaper settled.
    return printerSystem()->OpenDevice(PrinterIndex, m_caps);
}
