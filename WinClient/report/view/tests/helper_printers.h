#pragma once
// A system with one printer whose device records the pages it printed.
#include "LxPrinter.h"
#include "LxPrinterWrapper.h"
#include <vector>

namespace lxtest {
// The pages (0-based) the last finished job printed, in order.
extern std::vector<int> g_printed;

class OnePrinter : public TLxPrinterSystem
{
public:
    QStringList PrinterNames() const override;
    int DefaultIndex() const override { return 0; }
    TLxPrinterCaps Caps(int, qint16 code, qint32 w, qint32 h, bool landscape, qint16 bin) const override;
    std::unique_ptr<TLxPrintDevice> OpenDevice(int, const TLxPrinterCaps&) const override;
};
}
