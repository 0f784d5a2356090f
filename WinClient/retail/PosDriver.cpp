/*
 * Drives the till's pole display, receipt printer and cash drawer by sending byte commands to
 * ports named in the settings file. TPortBase reads a section, opens the port and writes, and the
 * device classes build on it. The drawer mostly works through another device: TCashBox reads its
 * connection kind and passes the kick to a printer, a display, a raw print job or a vendor
 * library. It borrows the global LineDisplay when there is one, so the display is created before
 * the drawer and the drawer is deleted before the display.
 */
#include "PosDriver.h"
#include "uLocalSettings.h"
#include "uPortMap.h"
#include "uPosPrinter.h"
#include "uSysHelpers.h"
#include "uVendorLibrary.h"

#include "CodePage.h"
#include "uIniFile.h"

// These texts are compared with the stored `Port` value, so changing one makes existing settings
// match no kind, and the drawer then reports failure.
const QString kDrawerByPortPrinter = QStringLiteral("通过端口打印机连接");
const QString kDrawerByDisplay = QStringLiteral("通过顾客显示屏连接");
const QString kDrawerByHostCard = QStringLiteral("通过主机连接卡连接");
const QString kDrawerByUniversal = QStringLiteral("通过万能打印机连接");

// Both are null until CreatePosDevices runs. RecreatePosDevices replaces the objects, so do not
// keep copies of these pointers across it.
TLineDisplay* LineDisplay = nullptr;
TCashBox* CashBox = nullptr;

// The length is given because the command contains a zero byte; without it the array would end
// after two bytes.
QByteArray DrawerCommand() { return QByteArray("\x1b\x70\x00\x3c\xff\x0d", 6); }
QByteArray CutCommand() { return QByteArray("\x1b\x69", 2); }

QString PosSettingsFile() { return ClientIniFile(); }

// A value that is missing, not a number, zero or negative gives 2000.
int PosWriteTimeoutMs()
{
    bool ok = false;
    const int ms = ReadClientIni(QStringLiteral("PosWriteTimeoutMs"), QStringLiteral("2000"), QStringLiteral("ClientConfig")).toInt(&ok);
    return ok && ms > 0 ? ms : 2000;
}

// ---- TPortBase ---------------------------------------------------------------------------

TPortBase::~TPortBase() { Close(); }

// Fills the fields only. A port that is already open keeps its old line until it is closed and
// opened again.
bool TPortBase::ReadSettings(const QString& Section)
{
    const TIniFile ini(PosSettingsFile());
    Type = ini.ReadString(Section, QStringLiteral("Type"), QString());
    Port = ini.ReadString(Section, QStringLiteral("Port"), QString());
    Baud = ini.ReadString(Section, QStringLiteral("Baud"), QString());
    Parity = ini.ReadString(Section, QStringLiteral("Parity"), QStringLiteral("0"));
    return true;
}

bool TPortBase::Open()
{
    if (m_port.IsOpen())
        return true;
    const QString port = Port.trimmed();
    if (port.isEmpty())
        return false;
    const QString path = MapPortPath(port, PosSettingsFile(), GetExeDir());
    // Only serial ports need line settings. For them a missing Baud makes Open fail, while a
    // missing Parity was read as "0" and passes.
    if (!IsSerialLinePort(port))
        return m_port.Open(path, nullptr);
    bool okBaud = false, okParity = false;
    TDevicePort::TLine line;
    line.Baud = Baud.trimmed().toInt(&okBaud);
    line.Parity = Parity.trimmed().toInt(&okParity);
    if (!okBaud || !okParity)
        return false;
    return m_port.Open(path, &line);
}

bool TPortBase::Close()
{
    m_port.Close();
    return true;
}

bool TPortBase::Write(const QByteArray& Text)
{
    if (!m_port.IsOpen() && !Open())
        return false;
    return m_port.Write(Text, PosWriteTimeoutMs());
}

// ---- TLineDisplay ------------------------------------------------------------------------

TLineDisplay::TLineDisplay()
{
    LoadDisplaySettings();
    // The result is not needed here: if the port cannot be opened now, the next Write tries again.
    Open();
}

TLineDisplay::~TLineDisplay()
{
    // Without this test Write would open a closed port just to clear it. The base destructor
    // closes the port afterwards.
    if (IsOpen())
        ClearDisplay();
}

bool TLineDisplay::ClearDisplay() { return Write(QByteArray(1, '\x0c')); }

// Sends the text first and the lamp second, and leaves the lamp alone if the text failed. Lamp
// goes out as decimal digits, so 2 is sent as the character "2".
bool TLineDisplay::ShowValue(const QString& Text, int Lamp)
{
    if (!Write(QByteArray("\x1bQA") + EncodeGbk(Text) + '\x0d'))
        return false;
    return Write(QByteArray("\x1bs") + QByteArray::number(Lamp));
}

bool TLineDisplay::KickDrawerByDisplay() { return Write(QByteArray("\x02M")); }

// ---- TPrinter ----------------------------------------------------------------------------

TPrinter::TPrinter()
{
    LoadPrinterSettings();
    Open();
}

// Closes the port after each kick, whether or not the write succeeded, so it is not held between
// kicks.
bool TPrinter::KickDrawerByPrinter()
{
    if (!Open())
        return false;
    const bool ok = Write(DrawerCommand());
    Close();
    return ok;
}

// ---- TCashBox ----------------------------------------------------------------------------

TCashBox::TCashBox() { LoadCashBoxSettings(); }

// Deletes only the links this object created; a borrowed LineDisplay stays with its owner.
TCashBox::~TCashBox()
{
    if (m_ownPrinter)
        delete PrinterLink;
    if (m_ownDisplay)
        delete DisplayLink;
}

bool TCashBox::LoadCashBoxSettings()
{
    // For the drawer, `Port` holds one of the connection kinds, not the name of a port.
    ReadSettings(QStringLiteral("CashBox"));
    Library = TIniFile(PosSettingsFile()).ReadString(QStringLiteral("CashBox"), QStringLiteral("Library"), QString()).trimmed();
    const QString kind = Port.trimmed();
    if (kind == kDrawerByPortPrinter) {
        if (!PrinterLink) {
            PrinterLink = new TPrinter;
            m_ownPrinter = true;
        }
    } else if (kind == kDrawerByDisplay) {
        // Prefers the program's display, since a second one would read the same section and open
        // the same port. A display made here earlier is deleted before the switch.
        if (LineDisplay) {
            if (m_ownDisplay)
                delete DisplayLink;
            m_ownDisplay = false;
            DisplayLink = LineDisplay;
        } else if (!DisplayLink) {
            DisplayLink = new TLineDisplay;
            m_ownDisplay = true;
        } else {
            DisplayLink->LoadDisplaySettings();
        }
    }
    return true;
}

// True means the command was passed on, or that the host card needs none; it does not prove that
// the drawer moved.
bool TCashBox::OpenCashBox()
{
    const QString kind = Port.trimmed();
    if (kind == kDrawerByUniversal) {
        const QString printer = ReadClientIni(QStringLiteral("RETAIL_PosPrInterPort_ID"), QString(), QStringLiteral("RetailConfig"));
        return PrintRawToPrinter(printer, DrawerCommand());
    }
    if (kind == kDrawerByPortPrinter)
        return PrinterLink && PrinterLink->KickDrawerByPrinter();
    if (kind == kDrawerByDisplay)
        return DisplayLink && DisplayLink->KickDrawerByDisplay();
    if (kind == kDrawerByHostCard) {
        // The card opens the drawer itself; a card that comes with a library is told to.
        if (Library.isEmpty())
            return true;
        TVendorLibrary lib(GetExeDir(), Library);
        if (!lib.load())
            return false;
        using TOpen = int (*)();
        const auto open = reinterpret_cast<TOpen>(lib.resolve("OpenCashBox"));
        // A library without this entry point counts as a failure, and so does a return value of 0.
        return open && open() != 0;
    }
    // No kind or one this program does not know: nothing was opened.
    return false;
}

// ---- the program's devices ---------------------------------------------------------------

void CreatePosDevices()
{
    if (!LineDisplay) {
        LineDisplay = new TLineDisplay;
        LineDisplay->ClearDisplay();
    }
    // Has to follow the display: the TCashBox constructor looks at LineDisplay and would otherwise
    // make its own.
    if (!CashBox)
        CashBox = new TCashBox;
}

void FreePosDevices()
{
    delete CashBox;
    CashBox = nullptr;
    delete LineDisplay;
    LineDisplay = nullptr;
}

// Rebuilds just the devices that existed, so new settings take effect without adding a display or
// drawer that was not there.
void RecreatePosDevices()
{
    const bool hadDisplay = LineDisplay != nullptr;
    const bool hadDrawer = CashBox != nullptr;
    // The drawer goes first because its DisplayLink may point to the display deleted next.
    delete CashBox;
    CashBox = nullptr;
    if (hadDisplay) {
        delete LineDisplay;
        LineDisplay = new TLineDisplay;
    }
    if (hadDrawer)
        CashBox = new TCashBox;
}
