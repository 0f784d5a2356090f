/*
 * Supplies the print tests with one fake printer. Its device copies the page list to g_printed in
 * its destructor, so a test can read the pages once the job has let go of the device that
 * OpenDevice handed over.
 */
#include "helper_printers.h"

namespace lxtest {
std::vector<int> g_printed;

namespace {
class RecordingDevice : public TLxVirtualPrinter
{
public:
    ~RecordingDevice() override { g_printed = Printed; }
};
}

QStringList OnePrinter::PrinterNames() const { return {QStringLiteral("测试打印机")}; }

TLxPrinterCaps OnePrinter::Caps(int, qint16 code, qint32 w, qint32 h, bool landscape, qint16 bin) const
{
    TLxPrinterCaps c;
    c.Papers = {{9, QStringLiteral("A4"), 2100, 2970}};
    c.PaperCode = code;
    c.PaperWidth = code == 9 ? 2100 : w;
    c.PaperHeight = code == 9 ? 2970 : h;
    c.Landscape = landscape;
    c.Bin = bin;
    return c;
}

std::unique_ptr<TLxPrintDevice> OnePrinter::OpenDevice(int, const TLxPrinterCaps&) const
{
    return std::make_unique<RecordingDevice>();
}
}
