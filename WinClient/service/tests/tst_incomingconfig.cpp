// The caller-ID settings against a real server and the stand-in voice box: options stored once
// per company and shown again; device lines checked in row order, written in row order (lines
// 2 and 5 read back as entries 0 and 1), a line chosen twice emptied, serials fetched from the
// box; a connection cut while the options are read opens nothing and changes nothing.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TcpProxy.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uCallerIdMonitor.h"
#include "uDataModule.h"
#include "uIncomingConfig.h"
#include "uSeams.h"
#include "uSysHelpers.h"
#include "uVoiceBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QRadioButton>
#include <QTimer>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets its own home folder and server. Both are members, so they exist before SetUp and
// outlive TearDown, which lets the client disconnect while the server is still there. The seam
// settings are global to the process, so TearDown has to put them back.
struct IncomingConfig : ::testing::Test
{
    testkit::TempHome home;
    testkit::TestServer server;

    void SetUp() override
    {
        SetExeDir(home.path());
        // The drive serial given here decides the key under which the device lines are stored:
        // 439041101 is hexadecimal 1A2B3C4D, which SerialText pads to the ten characters
        // 001A2B3C4D.
        seam::setMachine([] { return seam::MachineIdentity{QStringLiteral("PC"), QStringLiteral("439041101"), QStringLiteral("127.0.0.1")}; });
        ASSERT_TRUE(testkit::connectClient(server));
        seam::scriptModal(true);
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        // Drops the questions a test left unread, so the next one starts with an empty list.
        seam::takeAsked();
        seam::setMachine(nullptr);
        testkit::disconnectClient();
    }
};

} // namespace

TEST(IncomingConfigRules, LinesAreCheckedInRowOrder)
{
    // The result is the line's number less one, so 线路3 gives 2; a name without a number gives -1.
    EXPECT_EQ(ChannelOfLine(QStringLiteral("线路3")), 2);
    EXPECT_EQ(ChannelOfLine(QStringLiteral("线路x")), -1);
    struct Case
    {
        QList<TDeviceLine> rows;
        QString expect;
    };
    // A wholly empty row passes. A row with only a serial fails on its line, although the row
    // before it is complete. With serial and phone both empty the serial is reported first, and a
    // phone of one space counts as empty.
    const Case cases[] = {
        {{{QString(), QString(), QString()}}, QString()},
        {{{QStringLiteral("线路1"), QStringLiteral("A"), QStringLiteral("1")}, {QString(), QStringLiteral("B"), QString()}},
         QStringLiteral("设备线路是必选项！")},
        {{{QStringLiteral("线路1"), QString(), QString()}}, QStringLiteral("设备序列号不能为空！")},
        {{{QStringLiteral("线路1"), QStringLiteral("A"), QStringLiteral(" ")}}, QStringLiteral("电话号不能为空！")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckDeviceLines(c.rows), c.expect);
}

TEST_F(IncomingConfig, OptionsAndLinesAreSavedAndShownAgain)
{
    const QString key = voicebox::SerialText(GetSystemDriveSerial());
    EXPECT_EQ(key, QStringLiteral("001A2B3C4D"));
    {
        // The inner block destroys this form before the next one is built, so what the second form
        // shows can only come from storage.
        TfrmIncomingConfig f;
        EXPECT_TRUE(f.RadioBtIncomingMsg->isChecked());
        EXPECT_EQ(f.MainGrid->rowCount(), 1); // no table: one empty row
        f.RadioBtAutoGet->setChecked(true);
        f.CheckBoxRecord->setChecked(true);
        // The answer is queued before the click because the box comes up inside SaveBtClick.
        seam::queueAnswer(QStringLiteral("myok"));
        f.SaveBtClick();
        EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("数据保存成功！"));

        f.AddLine();
        f.SetRow(0, {QStringLiteral("线路5"), QStringLiteral("0000000009"), QStringLiteral("前台")});
        f.SetRow(1, {QStringLiteral("线路5"), QString(), QString()});
        seam::queueAnswer(QStringLiteral("myok"));
        // Row 0 already holds 线路5, so row 1 loses its line and row 0 keeps its own.
        f.LineChosen(1);
        EXPECT_EQ(f.Rows()[1].Line, QString());
        f.SetRow(1, {QStringLiteral("线路2"), QStringLiteral("000000000A"), QString()});
        seam::queueAnswer(QStringLiteral("myok"));
        f.OKBtClick();
        // The list also holds the box from the repeated line, hence last() and not the first
        // entry.
        EXPECT_EQ(seam::takeAsked().last().text, QStringLiteral("电话号不能为空！"));
        f.SetRow(1, {QStringLiteral("线路2"), QStringLiteral("000000000A"), QStringLiteral("财务")});
        seam::queueAnswer(QStringLiteral("myok"));
        f.OKBtClick();
        EXPECT_EQ(seam::takeAsked().last().text, QStringLiteral("设置保存成功！"));
    }
    QStringList serials, tels;
    ReadDeviceTable(key, serials, tels);
    EXPECT_EQ(serials, (QStringList{QStringLiteral("0000000009"), QStringLiteral("000000000A")}));
    EXPECT_EQ(tels, (QStringList{QStringLiteral("前台"), QStringLiteral("财务")}));

    TfrmIncomingConfig again;
    EXPECT_TRUE(again.RadioBtAutoGet->isChecked());
    EXPECT_TRUE(again.CheckBoxRecord->isChecked());
    EXPECT_FALSE(again.CheckBoxBlacklist->isChecked());
    // Two stored lines and one further row, just as a form without a table starts with one.
    ASSERT_EQ(again.MainGrid->rowCount(), 3);
    EXPECT_EQ(again.Rows()[1].Line, QStringLiteral("线路2"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_incoming_config")).toInt(), 1);
}

TEST_F(IncomingConfig, SerialsComeFromTheBox)
{
    QTemporaryDir box;
    qputenv("MERX_VOICEBOX_STATE", box.filePath(QStringLiteral("state")).toLocal8Bit());
    QFile s(box.filePath(QStringLiteral("state")));
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // Channels count from 0: channel 1, which is 线路2, has the serial ABCDEF, and channel 0, which
    // is 线路1, is not ready.
    s.write("channels 2\nserial 1 ABCDEF\nready 0 0\n");
    s.close();
    TfrmIncomingConfig f;
    // No driver in the program folder.
    seam::queueAnswer(QStringLiteral("myok"));
    // Row 0 has no line yet, but the missing driver is reported first; the line is asked for only
    // once the library loads.
    f.FetchSerial(0);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("加载动态连接库失败！"));
    const QString lib = QStringLiteral(MERX_VOICEBOX_FOLDER) + QStringLiteral("/libTmA4DrvM.so");
    // SetExeDir made the temporary home the program folder, so the driver is looked for there.
    ASSERT_TRUE(QFile::copy(lib, home.file(QStringLiteral("libTmA4DrvM.so"))));
    seam::queueAnswer(QStringLiteral("myok"));
    f.FetchSerial(0);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("请先选择设备线路！"));
    f.SetRow(0, {QStringLiteral("线路2"), QString(), QString()});
    f.FetchSerial(0);
    // The serial is padded on the left to ten characters. No answer was queued, as a successful
    // fetch asks nothing.
    EXPECT_EQ(f.Rows()[0].Serial, QStringLiteral("0000ABCDEF"));
    f.SetRow(0, {QStringLiteral("线路1"), QStringLiteral("x"), QString()});
    seam::queueAnswer(QStringLiteral("myok"));
    f.FetchSerial(0);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("设备初始化失败,不能取得板卡序列号！"));
    // A failed fetch also empties the serial that stood in the row, here x.
    EXPECT_EQ(f.Rows()[0].Serial, QString());
}

TEST_F(IncomingConfig, ConnectionCutWhileLoadingOpensNothingAndChangesNothing)
{
    {
        TfrmIncomingConfig f;
        // These choices differ from a new form's defaults, so defaults saved by mistake would
        // change the stored row.
        f.RadioBtAutoGet->setChecked(true);
        f.CheckBoxRecord->setChecked(true);
        f.CheckBoxBlacklist->setChecked(true);
        seam::queueAnswer(QStringLiteral("myok"));
        f.SaveBtClick();
        ASSERT_EQ(seam::takeAsked().value(0).text, QStringLiteral("数据保存成功！"));
    }
    auto stored = [&] {
        return server.scalar(QStringLiteral("SELECT group_concat(IncomingConfigID || ',' || AutoRecord || ',' || AAAAABR, '|') FROM tv_incoming_config"))
            .toString();
    };
    const QString before = stored();
    // An empty text would equal another empty text, and the later comparisons would prove nothing.
    ASSERT_FALSE(before.isEmpty());

    // The client reaches the server through a proxy that cuts the call reading the options
    // (dispatch key, then the number 1352 as CBOR, then the arguments key).
    testkit::TcpProxy proxy(server.port());
    ASSERT_TRUE(testkit::logInThrough(*DataModule1, proxy.port()));
    // Byte 19 announces a two-byte number and 05 48 is 5 * 256 + 72 = 1352.
    proxy.cutWhenSent(QByteArray("\x02\x19\x05\x48\x04", 5));
    QStringList shown;
    QTimer closer;
    // Should the form open after all, its modal loop would block the test; the timer still fires
    // inside that loop, notes the window's name and closes it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            shown << m->objectName();
            m->close();
        }
    });
    closer.start(20);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    ShowIncomingConfig();
    closer.stop();
    EXPECT_TRUE(proxy.hasCut());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("数据库查询数据失败，请再试一次！"));
    EXPECT_EQ(stored(), before);

    // A form whose load failed refuses to save its defaults.
    proxy.cutWhenSent(QByteArray("\x02\x19\x05\x48\x04", 5));
    TfrmIncomingConfig f;
    // A form that had loaded would save the stored values back unchanged, so the last comparison
    // needs this failure to mean anything.
    ASSERT_LT(f.LoadResult, 0);
    seam::queueAnswer(QStringLiteral("myok"));
    f.SaveBtClick();
    EXPECT_EQ(stored(), before);
    // The proxy is destroyed when this body ends, before TearDown runs, so the client is turned
    // back to the server first.
    DataModule1->ComConnect->Close();
    testkit::aimClientAt(server);
}
