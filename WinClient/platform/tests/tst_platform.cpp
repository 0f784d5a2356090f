// The device layer's platform pieces on real Linux devices: port names mapped to paths, a
// serial line on a pseudo-terminal with its line settings, a plain device opened exclusively,
// writes bounded by their time-out when the device is unplugged or nobody reads, and raw print
// jobs through a stand-in lp.
#include "FakeLp.h"
#include "PtyPair.h"
#include "TempHome.h"
#include "uDevicePort.h"
#include "uPortMap.h"
#include "uRawPrint.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <termios.h>

TEST(PortMap, MappedUnmappedAbsoluteAndAnyCase)
{
    testkit::TempHome home;
    const QString ini = home.write(QStringLiteral("Merxdesk.dat"), "[PortMap]\nCOM3=/dev/pts/77\nlpt1=/tmp/lp-file\nUSB=/dev/ttyACM0\n");
    const struct { const char* port; QString want; } cases[] = {
        {"Com3", QStringLiteral("/dev/pts/77")},  {"com3", QStringLiteral("/dev/pts/77")},
        {"LPT1", QStringLiteral("/tmp/lp-file")}, {"usb", QStringLiteral("/dev/ttyACM0")},
        {"Com2", QStringLiteral("/dev/ttyS1")},   {"LPT2", QStringLiteral("/dev/usb/lp1")},
        {"/dev/x", QStringLiteral("/dev/x")},     {"Print.txt", home.file(QStringLiteral("Print.txt"))},
        {"  ", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapPortPath(QString::fromUtf8(c.port), ini, home.path()), c.want) << c.port;
    EXPECT_TRUE(IsSerialLinePort(QStringLiteral("Com1")));
    EXPECT_FALSE(IsSerialLinePort(QStringLiteral("COM1")));
    EXPECT_FALSE(IsSerialLinePort(QStringLiteral("LPT1")));
}

TEST(DevicePort, SerialLineTakesBaudParityEightDataOneStop)
{
    testkit::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    TDevicePort port;
    // Odd parity: the pty driver keeps PARODD but drops PARENB (it holds every pty at 8 bits
    // without parity), so odd is the parity a pty can show.
    const TDevicePort::TLine line{2400, 1};
    ASSERT_TRUE(port.Open(pty.slavePath(), &line)) << port.ErrorString().toStdString();
    termios t{};
    ASSERT_TRUE(pty.lineSettings(t));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B2400));
    EXPECT_TRUE(t.c_cflag & PARODD);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    ASSERT_TRUE(port.Write(QByteArray("\x0c", 1), 2000));
    EXPECT_EQ(pty.read(1), QByteArray("\x0c", 1));
}

TEST(DevicePort, PlainDeviceKeepsItsLineAndIsExclusive)
{
    testkit::PtyPair pty;
    termios before{};
    ASSERT_TRUE(pty.lineSettings(before));
    TDevicePort port, second;
    ASSERT_TRUE(port.Open(pty.slavePath(), nullptr));
    EXPECT_FALSE(second.Open(pty.slavePath(), nullptr));
    termios after{};
    ASSERT_TRUE(pty.lineSettings(after));
    EXPECT_EQ(cfgetospeed(&before), cfgetospeed(&after));
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    EXPECT_FALSE(port.Open(QStringLiteral("/nonexistent/device"), nullptr));
}

// A port named as the retail settings offer it ("COM1", "USB") opens as a plain device; a real
// port starts with the terminal's line discipline, which would add a CR to every line feed and
// echo: the device gets exactly the bytes sent, and its line settings stay.
TEST(DevicePort, PlainTerminalIsRawWhateverItsName)
{
    testkit::PtyPair pty(false);
    ASSERT_TRUE(pty.ok());
    termios before{};
    ASSERT_TRUE(pty.lineSettings(before));
    ASSERT_TRUE(before.c_oflag & OPOST);   // cooked, as a real port starts
    TDevicePort port;
    ASSERT_TRUE(port.Open(pty.slavePath(), nullptr)) << port.ErrorString().toStdString();
    const QByteArray receipt("line 1\nline 2\n\x1b\x40\x0a", 17);
    ASSERT_TRUE(port.Write(receipt, 2000));
    EXPECT_EQ(pty.read(int(receipt.size()) + 4, 500), receipt);
    termios after{};
    ASSERT_TRUE(pty.lineSettings(after));
    EXPECT_FALSE(after.c_oflag & OPOST);
    EXPECT_FALSE(after.c_lflag & (ECHO | ICANON));
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    EXPECT_EQ(cfgetospeed(&before), cfgetospeed(&after));
}

TEST(DevicePort, UnpluggedOrUnreadDeviceFailsWithinTheTimeOut)
{
    for (const bool serial : {false, true}) {
        testkit::PtyPair pty;
        TDevicePort port;
        const TDevicePort::TLine line{9600, 0};
        ASSERT_TRUE(port.Open(pty.slavePath(), serial ? &line : nullptr));
        QElapsedTimer t;
        t.start();
        // Nobody reads: the pty's buffer fills and the write gives up.
        bool ok = true;
        for (int i = 0; i < 64 && ok; ++i)
            ok = port.Write(QByteArray(16384, 'x'), 300);
        EXPECT_FALSE(ok) << serial;
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_FALSE(port.IsOpen());
        // Reopened and unplugged mid-write.
        ASSERT_TRUE(port.Open(pty.slavePath(), serial ? &line : nullptr));
        pty.closeMaster();
        t.restart();
        EXPECT_FALSE(port.Write(QByteArray(100000, 'y'), 300)) << serial;
        EXPECT_LT(t.elapsed(), 2000);
    }
}

TEST(RawPrint, OneJobThroughLpAndItsFailure)
{
    testkit::FakeLp lp;
    QString error;
    ASSERT_TRUE(RawPrintJob(QStringLiteral("POS58"), QStringLiteral("零售单打印"), QByteArray("\x1bp\x00<\xff\r", 6), 5000, error));
    ASSERT_EQ(lp.jobs().size(), 1);
    EXPECT_EQ(lp.jobs()[0].args, (QStringList{"-d", "POS58", "-o", "raw", "-t", QStringLiteral("零售单打印")}));
    EXPECT_EQ(lp.jobs()[0].data, QByteArray("\x1bp\x00<\xff\r", 6));
    lp.failWith(1, QStringLiteral("lp: The printer or class does not exist."));
    EXPECT_FALSE(RawPrintJob(QStringLiteral("nope"), QStringLiteral("t"), "x", 5000, error));
    EXPECT_EQ(error, QStringLiteral("1 lp: The printer or class does not exist."));
    lp.succeed();
    lp.hang(true);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(RawPrintJob(QStringLiteral("POS58"), QStringLiteral("t"), "x", 500, error));
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(error.startsWith(QStringLiteral("-2"))) << error.toStdString();
}
