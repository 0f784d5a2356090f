// The electronic scale: 12-byte frames over a pseudo-terminal through the data module's scale
// port (decimals 0 to 5, a frame split over two writes, noise, bad digits keep the last good
// weight), the vendor library stand-in ("1,250kg" is 1.25), opens that fail are reported, the
// settings dialog's checks and keys, and the ware-list export against a real account set.
#include "ClientDataSet.h"
#include "helper_retail.h"
#include "ClientLogin.h"
#include "MasterDataFixture.h"
#include "PtyPair.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSetupElectronicScale.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"

#include "uIniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSerialPort>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Seven characters, a sign and six digits, then one character giving the number of decimals:
// "+001234" with '2' stands for 12.34.
QByteArray frame(const char* weight7, char d) { return retailtest::scaleFrame(weight7, d); }
using retailtest::waitFor;

struct Home : retailtest::Home
{
    // Puts the key in the ClientConfig section, so a test has to call it before InitScale for the
    // scale code to see the setting.
    void set(const QString& key, const QString& value) { WriteClientIni(key, value, QStringLiteral("ClientConfig")); }
};

} // namespace

TEST(ScaleFrames, DecodedByTheirDecimals)
{
    // The digits are divided by ten to the power of the decimals character: 1234 with '2' gives
    // 12.34, and -500 with '3' gives -0.5. A '5' leaves 1234 undivided, just as '0' does, while
    // 'x' or a letter among the digits rejects the frame. The last case is also twelve bytes long,
    // so the right length alone does not make a frame valid.
    const struct { QByteArray f; bool ok; double w; } cases[] = {
        {frame("+001234", '2'), true, 12.34}, {frame("+001234", '0'), true, 1234}, {frame("+001234", '5'), true, 1234},
        {frame("-000500", '3'), true, -0.5},  {frame("+00a234", '2'), false, 0},  {frame("+001234", 'x'), false, 0},
        {QByteArray("\x02+0012342xx\x04"), false, 0},
    };
    for (const auto& c : cases) {
        double w = 0;
        EXPECT_EQ(DecodeScaleFrame(c.f, w), c.ok) << c.f.toStdString();
        // The weight is compared only after a successful decode; the 0 in the rejected cases is
        // just a filler.
        if (c.ok)
            EXPECT_DOUBLE_EQ(w, c.w);
    }
}

TEST(ScaleFrames, OverAPseudoTerminalSplitNoisyAndBad)
{
    Home h;
    testkit::PtyPair pty;
    // The setting keeps a Windows port name, and the PortMap section turns COM2 into the slave end
    // of the pseudo-terminal. The test writes to the other end as if it were the scale.
    TIniFile(ClientIniFile()).WriteString(QStringLiteral("PortMap"), QStringLiteral("COM2"), pty.slavePath());
    h.set(QStringLiteral("ElectronicScaleType"), QStringLiteral("1"));
    h.set(QStringLiteral("ElectronicScalePort"), QStringLiteral("COM2"));
    // The serial port object belongs to the data module, so the module must exist before OpenScale
    // and outlive DoneScale.
    DataModule1 = new TDataModule1;
    ParseScaleFrameProc = ParseScaleFrame;
    InitScale();
    ASSERT_EQ(ScaleType, 1);
    ASSERT_TRUE(OpenScale()) << DataModule1->SP_Comm_A9->errorString().toStdString();
    EXPECT_EQ(GetScaleTotal(), 0);

    pty.write(frame("+001234", '2'));
    // The bytes arrive asynchronously, so the weight is waited for rather than read straight after
    // the write.
    EXPECT_TRUE(waitFor([] { return GetScaleWeight() == 12.34; }));
    TScaleReading r;
    ASSERT_TRUE(ReadScale(r)); // a serial scale sends no amount: amount and price 0
    EXPECT_EQ(r.Weight, 12.34);
    EXPECT_EQ(r.Total, 0);
    EXPECT_EQ(r.Price, 0);
    // Split over two writes: the weight does not drop to 0 in between.
    const QByteArray f = frame("+000250", '3');
    // Five of the twelve bytes go out now and the other seven below. Only the whole frame, 000250
    // with three decimals, may move the weight to 0.25.
    pty.write(f.left(5));
    // A condition that is never true makes waitFor use up its whole limit, which gives the partial
    // frame time to arrive before the old weight is checked.
    waitFor([] { return false; }, 150);
    EXPECT_EQ(GetScaleWeight(), 12.34);
    pty.write(f.mid(5));
    EXPECT_TRUE(waitFor([] { return GetScaleWeight() == 0.25; }));
    // Noise, a frame with bad digits, then a good one among noise.
    pty.write(QByteArray("zz\x03\x02\x02") + frame("+0a1000", '1'));
    waitFor([] { return false; }, 150);
    EXPECT_EQ(GetScaleWeight(), 0.25);
    // 000075 with one decimal is 7.5. The tail after it is the start of a frame that never
    // finishes, and it must not disturb the weight just read.
    pty.write(QByteArray("\x7f\x01") + frame("+000075", '1') + "\x02+00");
    EXPECT_TRUE(waitFor([] { return GetScaleWeight() == 7.5; }));

    CloseScale();
    // Closing clears the last weight, so a stale 7.5 cannot be taken for a live reading.
    EXPECT_EQ(GetScaleWeight(), 0);
    DoneScale();
    // The hook and the module pointer are globals that outlast the test, so both are reset for the
    // tests that follow.
    ParseScaleFrameProc = nullptr;
    delete DataModule1;
    DataModule1 = nullptr;
}

TEST(ScaleFrames, AnOpenThatFailsIsReportedForBothKinds)
{
    Home h;
    h.set(QStringLiteral("ElectronicScaleType"), QStringLiteral("1"));
    h.set(QStringLiteral("ElectronicScalePort"), QStringLiteral("/nonexistent/tty"));
    DataModule1 = new TDataModule1;
    InitScale();
    // The answer to a message box has to be queued before the call that raises it.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(OpenScale());
    EXPECT_EQ(h.shown(), QStringList{QStringLiteral("初始化电子称失败，请关闭设置直连电子称中的自动启动电子称!")});
    // The vendor kind without its library: reading says so.
    ScaleType = 0;
    TScaleReading r;
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(ReadScale(r));
    // One message is expected here, not two, because shown() hands back only what appeared since
    // it was last asked.
    EXPECT_EQ(h.shown(), QStringList{QStringLiteral("初始化电子称失败，请检查电子称是否正确连接!")});
    delete DataModule1;
    DataModule1 = nullptr;
}

TEST(ScaleVendor, StandInLibraryThroughTheLoader)
{
    Home h;
    // The library goes into the test's own home under the file name the loader looks for.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MERX_PS1DLL_LIBRARY), h.home.file(QStringLiteral("libPS1DLL.so"))));
    const QString state = h.home.file(QStringLiteral("scale.state"));
    qputenv("MERX_SCALE_STATE", QFile::encodeName(state));
    // The comma is read as the decimal sign and the unit is dropped, so the weight is 1.25 and the
    // total below is 12.5.
    qputenv("MERX_SCALE_WEIGHT", "1,250kg");
    qputenv("MERX_SCALE_TOTAL", "12,5");
    h.set(QStringLiteral("ElectronicScaleType"), QStringLiteral("abc")); // not a number: the vendor kind
    h.set(QStringLiteral("ElectronicScalePort"), QStringLiteral("USB"));
    InitScale();
    EXPECT_EQ(ScaleType, 0);
    EXPECT_TRUE(OpenScale());
    EXPECT_DOUBLE_EQ(GetScaleWeight(), 1.25);
    EXPECT_DOUBLE_EQ(GetScaleTotal(), 12.5);
    TScaleReading r;
    ASSERT_TRUE(ReadScale(r));
    // The price is worked out from the other two values, 12.5 / 1.25 = 10. A serial scale, which
    // sends no total, leaves it at 0.
    EXPECT_DOUBLE_EQ(r.Price, 10);
    qunsetenv("MERX_SCALE_WEIGHT");
    EXPECT_EQ(GetScaleWeight(), 0);
    qputenv("MERX_SCALE_REFUSE", "1");
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(OpenScale());
    qunsetenv("MERX_SCALE_REFUSE");
    CloseScale();
    DoneScale();
    QFile f(state);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The second openport is the refused attempt, which still reaches the library. The rate is
    // 9600 although no baud key was written. The last name must keep its spelling to match the
    // log.
    EXPECT_EQ(f.readAll(), QByteArray("CreateComm\nopenport USB 9600\nopenport USB 9600\ncloseport\ndestoryComm\n"));
}

TEST(ScaleSetup, ChecksThenWritesTheFiveKeys)
{
    Home h;
    TfrmSetupElectronicScale dlg;
    EXPECT_EQ(dlg.cbxFixBaud->text(), QStringLiteral("9600"));
    // The port is checked before the baud rate, so each click breaks one field and yields one
    // message: first a blank port, then a valid port with a blank baud.
    dlg.cbxFixPort->setCurrentText(QString());
    seam::queueAnswer(QStringLiteral("myok"));
    dlg.btnOKClick();
    dlg.cbxFixPort->setCurrentText(QStringLiteral("COM3"));
    dlg.cbxFixBaud->clear();
    seam::queueAnswer(QStringLiteral("myok"));
    dlg.btnOKClick();
    EXPECT_EQ(h.shown(), (QStringList{QStringLiteral("电子称端口输入不正确！"), QStringLiteral("电子称波特率输入不正确！")}));
    // A rejected click must write nothing. The file's existence is tested first because it may not
    // have been created yet.
    EXPECT_FALSE(QFile::exists(ClientIniFile()) && TIniFile(ClientIniFile()).ValueExists(QStringLiteral("ClientConfig"), QStringLiteral("ElectronicScalePort")));
    dlg.cbxFixAndType->setCurrentIndex(1);
    dlg.cbxFixBaud->setText(QStringLiteral("4800"));
    dlg.rbReadQty->setChecked(true);
    dlg.chbAutoOpen->setChecked(true);
    seam::queueAnswer(QStringLiteral("myok"));
    dlg.btnOKClick();
    EXPECT_EQ(h.shown(), QStringList{QStringLiteral("电子称端口设置成功！")});
    const QString c = QStringLiteral("ClientConfig");
    EXPECT_EQ(ReadClientIni(QStringLiteral("ElectronicScaleType"), QString(), c), QStringLiteral("1"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("ElectronicScalePort"), QString(), c), QStringLiteral("COM3"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("ElectronicScaleBaud"), QString(), c), QStringLiteral("4800"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("ElectronicScaleMode"), QString(), c), QStringLiteral("1"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("OpenElectronicScale"), QString(), c), QStringLiteral("True"));
}

// Enter in the baud field of the dialog on screen saves through 保存; it never runs 测试联机,
// which would try the port and report "打开串口失败!".
TEST(ScaleSetup, EnterInAFieldSavesNeverTestsTheLine)
{
    Home h;
    TfrmSetupElectronicScale dlg;
    // A port is filled in because saving refuses a blank one.
    dlg.cbxFixPort->setCurrentText(QStringLiteral("COM3"));
    dlg.show();
    // Lets the window come up before the field takes focus, so that the key press goes through the
    // dialog's normal Enter handling.
    QCoreApplication::processEvents();
    dlg.cbxFixBaud->setFocus();
    dlg.cbxFixBaud->setText(QStringLiteral("2400"));
    seam::queueAnswer(QStringLiteral("myok"));
    QTest::keyClick(dlg.cbxFixBaud, Qt::Key_Return);
    EXPECT_EQ(h.shown(), QStringList{QStringLiteral("电子称端口设置成功！")});
    EXPECT_EQ(ReadClientIni(QStringLiteral("ElectronicScaleBaud"), QString(), QStringLiteral("ClientConfig")), QStringLiteral("2400"));
}

TEST(ScaleWareList, LeafWaresOfARealAccountSet)
{
    testkit::TestServer server;
    Home h;
    ASSERT_TRUE(testkit::connectClient(server));
    testkit::buildMasterDataFixture(server, 6);
    // The switch lives in a shared cache, so its value is kept here and put back at the end.
    const bool was49 = SysConfigCache[49];

    SysConfigCache[49] = false;
    seam::queueAnswer(QStringLiteral("myok"));
    CreateElecBarFile();
    EXPECT_EQ(h.shown(), QStringList{QStringLiteral("开启系统配置中的使用电子称，才能使用该功能!")});

    SysConfigCache[49] = true;
    // With no writer installed the export stops at one message, hence the single queued answer.
    ExportDataSetToExcelProc = nullptr;
    seam::queueAnswer(QStringLiteral("myok"));
    CreateElecBarFile();
    EXPECT_EQ(h.shown(), QStringList{QStringLiteral("电子秤商品库导出功能暂不可用。")});

    QStringList fields;
    int rows = -1;
    QString target;
    // Stands in for the file writer: it records the columns, row count and path it is given, and
    // returns true to report success.
    ExportDataSetToExcelProc = [&](TClientDataSet* ds, const QString& file, QString&) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            fields << ds->Fields(i)->FieldName();
        rows = ds->RecordCount();
        target = file;
        return true;
    };
    // With a writer installed two boxes appear, and the second carries the result.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    CreateElecBarFile();
    const QStringList shown = h.shown();
    // Stops the test here if a message is missing, since shown[1] would then be out of range.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], QStringLiteral("文件产生成功，文件位置：") + target);
    EXPECT_TRUE(target.endsWith(QStringLiteral("/Data/电子秤商品库.xls")));
    EXPECT_EQ(fields, (QStringList{"CodeName", "LongName", "ShortName", "PriceRetail", "BarCode", "UsefulLifeDay"}));
    const int leaves = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE NodeSum = 0")).toInt();
    // Without a lower bound, an empty export would match an empty table and pass.
    EXPECT_GE(leaves, 6);
    EXPECT_EQ(rows, leaves);

    // The text a failing writer puts in its third argument ends up after the failure message.
    ExportDataSetToExcelProc = [](TClientDataSet*, const QString&, QString& e) {
        e = QStringLiteral("disk full");
        return false;
    };
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    CreateElecBarFile();
    EXPECT_EQ(h.shown().value(1), QStringLiteral("文件产生失败：disk full"));

    // The real writer: an Excel 97-2003 file that a reader finds the header and every leaf in.
    ExportDataSetToExcelProc = WriteDataSetToXls;
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    CreateElecBarFile();
    EXPECT_EQ(h.shown().value(1), QStringLiteral("文件产生成功，文件位置：") + target);
    QProcess xlrd;
    // The script prints three lines: the row count, the header cells joined by '|', and the
    // distinct types of the non-empty cells. The path is the one recorded by the earlier run, so
    // the export must keep writing to the same place.
    xlrd.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
        QStringLiteral("import sys,xlrd; s=xlrd.open_workbook(sys.argv[1]).sheet_by_name('Sheet1'); "
                       "print(s.nrows); print('|'.join(s.row_values(0))); "
                       "print(sorted(set(c.ctype for r in range(1, s.nrows) for c in s.row(r) if c.ctype)))"), target});
    ASSERT_TRUE(xlrd.waitForFinished(20000));
    const QStringList out = QString::fromUtf8(xlrd.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_EQ(xlrd.exitCode(), 0) << xlrd.readAllStandardError().toStdString();
    // One more than the wares, for the header row.
    EXPECT_EQ(out.value(0).toInt(), leaves + 1);
    EXPECT_EQ(out.value(1), QStringLiteral("CodeName|LongName|ShortName|PriceRetail|BarCode|UsefulLifeDay"));
    EXPECT_EQ(out.value(2), QStringLiteral("[1]")) << "every cell of the rows is text (xlrd's XL_CELL_TEXT)";
    ExportDataSetToExcelProc = nullptr;
    SysConfigCache[49] = was49;
    testkit::disconnectClient();
}
