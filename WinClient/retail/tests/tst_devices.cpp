// The till's display, drawer and port printer over pseudo-terminals, byte for byte: the show
// and lamp commands, every drawer kind (through the display, a port printer, the universal
// printer's raw job, a host card with and without its library), the line settings of "Com"
// ports and "COM" left alone, unplugged devices, and rebuilding the devices from new settings.
#include "FakeLp.h"
#include "PosDriver.h"
#include "PtyPair.h"
#include "TempHome.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSysHelpers.h"

#include "uEntryProcs.h"
#include "uIniFile.h"
#include "uRetailInstall.h"
#include "uSetupElectronicScale.h"

#include <QFile>
#include <gtest/gtest.h>
#include <termios.h>

namespace {

// Keeps one test's settings in a temporary program folder and has the message boxes scripted. A
// test writes its settings first and creates the devices afterwards; a setting changed later is
// followed by RecreatePosDevices.
struct Till
{
    testkit::TempHome home;
    Till()
    {
        SetExeDir(home.path());
        seam::scriptModal(true);
    }
    // The display and drawer are globals, so they are freed here before the next test. Locals
    // declared after the Till are destroyed before this runs, so a test that checks the bytes sent
    // on freeing must free the devices itself while its pseudo-terminal still exists.
    ~Till()
    {
        FreePosDevices();
        seam::scriptModal(false);
    }
    void set(const QString& section, const QString& key, const QString& value)
    {
        TIniFile ini(ClientIniFile());
        ini.WriteString(section, key, value);
    }
    // Points a port name from the settings at a real path, which may be a pseudo-terminal or, as
    // for the port printer below, a plain file.
    void map(const QString& port, const QString& path) { set(QStringLiteral("PortMap"), port, path); }
    // Writes all three keys each time, so a section set up earlier in the test keeps no old baud
    // or parity.
    void device(const QString& section, const QString& port, const QString& baud = QString(), const QString& parity = QStringLiteral("0"))
    {
        set(section, QStringLiteral("Port"), port);
        set(section, QStringLiteral("Baud"), baud);
        set(section, QStringLiteral("Parity"), parity);
    }
};

// Takes the length explicitly, so the comparison does not depend on a terminator.
QByteArray bytes(const char* s, int n) { return QByteArray(s, n); }

} // namespace

// The settings 2400 and parity "1" must reach the terminal as B2400 with odd parity, with 8 data
// bits and one stop bit.
TEST(Display, ShowValueThenLampAndTheSerialLine)
{
    Till t;
    testkit::PtyPair pty;
    t.map(QStringLiteral("Com2"), pty.slavePath());
    t.device(QStringLiteral("LineDisplay"), QStringLiteral("Com2"), QStringLiteral("2400"), QStringLiteral("1"));
    CreatePosDevices();
    ASSERT_TRUE(LineDisplay->IsOpen());
    EXPECT_EQ(pty.read(1), bytes("\x0c", 1)); // cleared when created
    termios tio{};
    ASSERT_TRUE(pty.lineSettings(tio));
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B2400));
    EXPECT_TRUE(tio.c_cflag & PARODD);
    // CSIZE is a mask over several bits, so the masked value is compared whole instead of being
    // tested for non-zero.
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(tio.c_cflag & CSTOPB);

    ASSERT_TRUE(LineDisplay->ShowValue(QStringLiteral("12.50"), 3));
    // Twelve bytes: ESC Q A (3), the text 12.50 (5), CR (1), then ESC s and the lamp digit (3).
    EXPECT_EQ(pty.read(12), QByteArray("\x1bQA12.50\x0d\x1bs3"));
    FreePosDevices();
    EXPECT_EQ(pty.read(1), bytes("\x0c", 1)); // and when destroyed
}

// Same settings as the test above, but the name is written "COM1": the port opens and 2400 with
// parity "1" is not applied.
TEST(Display, CapitalComIsOpenedButKeepsItsLineSettings)
{
    Till t;
    testkit::PtyPair pty;
    termios before{};
    // Must be read before the display is constructed, since this is the state the port has to
    // keep.
    ASSERT_TRUE(pty.lineSettings(before));
    t.map(QStringLiteral("COM1"), pty.slavePath());
    t.device(QStringLiteral("LineDisplay"), QStringLiteral("COM1"), QStringLiteral("2400"), QStringLiteral("1"));
    // A local display instead of the global one. It opens its port on construction, so the mapping
    // and the section have to be written before this line.
    TLineDisplay d;
    ASSERT_TRUE(d.IsOpen());
    termios after{};
    ASSERT_TRUE(pty.lineSettings(after));
    EXPECT_EQ(cfgetospeed(&before), cfgetospeed(&after));
    EXPECT_EQ(before.c_cflag, after.c_cflag);
}

TEST(Display, MissingOrUnpluggedPortFailsSilentlyAndReopensLater)
{
    Till t;
    // Com5 has no mapping and the baud is not a number; constructing the display must still
    // succeed and simply leave it closed.
    t.device(QStringLiteral("LineDisplay"), QStringLiteral("Com5"), QStringLiteral("bad"));
    {
        TLineDisplay d;
        EXPECT_FALSE(d.IsOpen());
        EXPECT_FALSE(d.ShowValue(QStringLiteral("1.00"), 2));
    }
    testkit::PtyPair pty;
    t.map(QStringLiteral("LPT2"), pty.slavePath());
    t.device(QStringLiteral("LineDisplay"), QStringLiteral("LPT2"));
    TLineDisplay d;
    ASSERT_TRUE(d.ShowValue(QStringLiteral("1.00"), 2));
    // Drops the clear byte and the first value before the other end goes away.
    pty.readAll();
    // Closing the master side stands for pulling the cable: the display still holds its
    // descriptor, but writes to it can no longer succeed.
    pty.closeMaster();
    // The value is far longer than one price, so the write cannot pass as sent merely by fitting
    // into a buffer.
    EXPECT_FALSE(d.ShowValue(QString(20000, QLatin1Char('9')), 2));
    // Covers both failures above: each is reported by the return value alone, with no message box.
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

// Runs the drawer kinds one after another on the same Till. Each step writes CashBox/Port and
// rebuilds the devices, because the existing drawer was made from the earlier setting.
TEST(Drawer, EveryKindSendsItsBytesOrJob)
{
    Till t;
    testkit::FakeLp lp;
    testkit::PtyPair display, printer;
    t.map(QStringLiteral("Com1"), display.slavePath());
    // A plain file instead of a terminal, so everything sent to LPT1 stays there and can be read
    // back after both kicks.
    const QString lptFile = t.home.write(QStringLiteral("lpt1.out"), QByteArray());
    t.map(QStringLiteral("LPT1"), lptFile);
    t.device(QStringLiteral("LineDisplay"), QStringLiteral("Com1"), QStringLiteral("9600"));
    t.device(QStringLiteral("Printer"), QStringLiteral("LPT1"));

    t.set(QStringLiteral("CashBox"), QStringLiteral("Port"), kDrawerByDisplay);
    CreatePosDevices();
    // Throws away the byte that clears the new display, so the next two bytes read are the drawer
    // command.
    display.readAll();
    EXPECT_TRUE(CashBox->OpenCashBox());
    EXPECT_EQ(display.read(2), QByteArray("\x02M"));

    t.set(QStringLiteral("CashBox"), QStringLiteral("Port"), kDrawerByPortPrinter);
    RecreatePosDevices();
    // Rebuilding clears the display twice, once as the old one goes and once as the new one is
    // made; neither byte belongs to the drawer.
    display.readAll();
    EXPECT_TRUE(CashBox->OpenCashBox());
    EXPECT_TRUE(CashBox->OpenCashBox());
    QFile f(lptFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), DrawerCommand() + DrawerCommand()); // the port is closed after each kick

    t.set(QStringLiteral("CashBox"), QStringLiteral("Port"), kDrawerByUniversal);
    // The universal kind takes its printer name from this retail setting, not from the Printer
    // section; it comes back below as the "-d" argument.
    t.set(QStringLiteral("RetailConfig"), QStringLiteral("RETAIL_PosPrInterPort_ID"), QStringLiteral("POS58"));
    RecreatePosDevices();
    EXPECT_TRUE(CashBox->OpenCashBox());
    ASSERT_EQ(lp.jobs().size(), 1);
    EXPECT_EQ(lp.jobs()[0].data, DrawerCommand());
    EXPECT_EQ(lp.jobs()[0].args.mid(0, 2), (QStringList{"-d", "POS58"}));
    // A failed job is a drawer that did not open, and says why.
    lp.failWith(1, QStringLiteral("lp: The printer or class does not exist."));
    // Queued before the call, because the failure message is raised inside OpenCashBox and needs
    // its answer waiting.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(CashBox->OpenCashBox());
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("API打印出错，错误代码:1 lp: The printer or class does not exist."));

    t.set(QStringLiteral("CashBox"), QStringLiteral("Port"), kDrawerByHostCard);
    RecreatePosDevices();
    display.readAll();
    // With no Library setting the host card kind reports success, and nothing goes to the display.
    EXPECT_TRUE(CashBox->OpenCashBox());
    EXPECT_TRUE(display.readAll().isEmpty());

    // Neither value is one of the four kinds above, so opening reports false.
    for (const QString& kind : {QString(), QStringLiteral("串口")}) {
        t.set(QStringLiteral("CashBox"), QStringLiteral("Port"), kind);
        RecreatePosDevices();
        EXPECT_FALSE(CashBox->OpenCashBox()) << kind.toStdString();
    }
}

// Com7 is not mapped, so the display stays closed and the drawer that depends on it must report
// the failure.
TEST(Drawer, ThroughTheDisplayWithoutADisplayFails)
{
    Till t;
    t.device(QStringLiteral("LineDisplay"), QStringLiteral("Com7"), QStringLiteral("9600"));
    t.set(QStringLiteral("CashBox"), QStringLiteral("Port"), kDrawerByDisplay);
    CreatePosDevices();
    EXPECT_FALSE(CashBox->OpenCashBox());
}

#ifdef MERX_CARD_LIBRARY
TEST(Drawer, HostCardWithItsLibraryIsToldToOpen)
{
    Till t;
    // The setting below says CashCard.dll while the file is libCashCard.so: the Windows name is
    // translated to the platform's own library name.
    QFile::copy(QStringLiteral(MERX_CARD_LIBRARY), t.home.file(QStringLiteral("libCashCard.so")));
    const QString stateFile = t.home.file(QStringLiteral("card.state"));
    qputenv("MERX_CARD_STATE", QFile::encodeName(stateFile));
    t.set(QStringLiteral("CashBox"), QStringLiteral("Port"), kDrawerByHostCard);
    t.set(QStringLiteral("CashBox"), QStringLiteral("Library"), QStringLiteral("CashCard.dll"));
    CreatePosDevices();
    EXPECT_TRUE(CashBox->OpenCashBox());
    QFile f(stateFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line exactly, so the export was called once.
    EXPECT_EQ(f.readAll(), QByteArray("open\n"));
    // A library that is named but cannot be loaded is a failure, unlike the host card without a
    // Library setting, which reports success.
    t.set(QStringLiteral("CashBox"), QStringLiteral("Library"), QStringLiteral("Missing.dll"));
    RecreatePosDevices();
    EXPECT_FALSE(CashBox->OpenCashBox());
}
#endif

// Goes through the procedures registered by InstallRetail and called by name, instead of calling
// the device functions directly.
TEST(Display, TheMainWindowsHooksMakeAndFreeTheDevices)
{
    Till t;
    testkit::PtyPair pty;
    t.map(QStringLiteral("LPT1"), pty.slavePath());
    t.device(QStringLiteral("LineDisplay"), QStringLiteral("LPT1"));
    t.set(QStringLiteral("CashBox"), QStringLiteral("Port"), kDrawerByDisplay);
    t.set(QStringLiteral("ClientConfig"), QStringLiteral("OpenElectronicScale"), QStringLiteral("True"));
    t.set(QStringLiteral("ClientConfig"), QStringLiteral("ElectronicScaleType"), QStringLiteral("7"));
    InstallRetail();
    // Reset first, so the 7 checked below can only come from this run reading the settings.
    ScaleType = 0;
    RunEntryProc(QStringLiteral("CreatePosDevices"), {}, QString());
    ASSERT_NE(LineDisplay, nullptr);
    ASSERT_NE(CashBox, nullptr);
    EXPECT_EQ(ScaleType, 7); // the scale was initialised with the window
    EXPECT_EQ(pty.read(1), bytes("\x0c", 1));
    EXPECT_TRUE(CashBox->OpenCashBox());
    EXPECT_EQ(pty.read(2), QByteArray("\x02M"));
    RunEntryProc(QStringLiteral("FreePosDevices"), {}, QString());
    EXPECT_EQ(LineDisplay, nullptr);
    EXPECT_EQ(CashBox, nullptr);
    // The terminal is still open here, so the clearing byte sent on freeing can be seen.
    EXPECT_EQ(pty.read(1), bytes("\x0c", 1));
    // The registered procedures are global and would otherwise stay for later tests.
    ClearEntryProcs();
}
