// Finding the caller on a real server: a client by telephone or mobile, then a CRM contact, then
// an earlier call that named a client; a number with a quote is looked up as it stands; a blank
// number is never looked up.
#include "ClientLogin.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uCallerLookup.h"
#include "uDataModule.h"
#include "uSysHelpers.h"
#include <gtest/gtest.h>

TEST(CallerLookup, ClientsThenContactsThenEarlierCalls)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    testkit::TestServer server;
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Linkman, Telephone, MovePhone) VALUES ('B1', '00000', '甲公司', '王', '010-5551234', '');"
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Linkman, Telephone, MovePhone) VALUES ('B2', '00000', '乙公司', '', '', '13900000000');"
        "INSERT INTO AAAAACG (SelfID, ParentID, LongName, Linkman, Telephone) VALUES ('C1', '00000', '潜在丙', '赵', '0755-888');"
        "INSERT INTO AAAAACG (SelfID, ParentID, LongName, Linkman, Telephone) VALUES ('C2', '00000', '引号''户', '', '12''34');"
        "INSERT INTO AAAAACO (CompanyID, DateTimes, Telephone, ClientID, ClientType, LinkMan) VALUES ('00001', '2024-03-01 08:00:00', '400800', 'C1', 2, '钱');"));
    ASSERT_TRUE(testkit::connectClient(server));
    struct Case
    {
        QString number;
        bool found;
        int type;
        QString id, linkMan, name;
    };
    const Case cases[] = {
        {QStringLiteral("5551234"), true, 1, QStringLiteral("B1"), QStringLiteral("王"), QStringLiteral("甲公司")},
        {QStringLiteral("13900000000"), true, 1, QStringLiteral("B2"), QString(), QStringLiteral("乙公司")},
        {QStringLiteral("0755-888"), true, 2, QStringLiteral("C1"), QStringLiteral("赵"), QStringLiteral("潜在丙")},
        {QStringLiteral("12'34"), true, 2, QStringLiteral("C2"), QString(), QStringLiteral("引号'户")},
        {QStringLiteral("400800"), true, 2, QStringLiteral("C1"), QStringLiteral("钱"), QStringLiteral("潜在丙")},
        {QStringLiteral("'); DELETE FROM AAAAABY; --"), false, 0, QString(), QString(), QString()},
        {QStringLiteral("   "), false, 0, QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        const TCallerClient r = FindCallerClient(c.number, DataModule1->QueryDataSet2);
        EXPECT_EQ(r.Found, c.found) << c.number.toStdString();
        EXPECT_EQ(r.ClientType, c.type) << c.number.toStdString();
        EXPECT_EQ(r.ClientID, c.id) << c.number.toStdString();
        EXPECT_EQ(r.LinkMan, c.linkMan) << c.number.toStdString();
        EXPECT_EQ(r.ClientName, c.name) << c.number.toStdString();
    }
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABY WHERE SelfID IN ('B1', 'B2')")).toInt(), 2);
    testkit::disconnectClient();
}

// The call handling on the stand-in voice box against a real server.
#include "uCallerIdMonitor.h"
#include "uSeams.h"
#include "uVoiceBox.h"
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct CallerId : ::testing::Test
{
    testkit::TempHome home;
    testkit::TestServer server;
    QTemporaryDir box;
    TCallerIdMonitor m;
    QStringList popups;

    void SetUp() override
    {
        SetExeDir(home.path());
        qputenv("MERX_VOICEBOX_STATE", box.filePath(QStringLiteral("state")).toLocal8Bit());
        qputenv("MERX_VOICEBOX_EVENTS", box.filePath(QStringLiteral("events")).toLocal8Bit());
        qputenv("MERX_VOICEBOX_LOG", box.filePath(QStringLiteral("log")).toLocal8Bit());
        state("channels 1\nserial 0 1A2B\n");
        server.sql(QStringLiteral(
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Linkman, Telephone) VALUES ('B1', '00000', '甲/公司', '王', '010-5551234');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Telephone) VALUES ('B2', '00000', '黑户', '13300000000');"
            "INSERT INTO AAAAABR (CompanyID, ClientType, ClientID) VALUES ('00001', 1, 'B2');"));
        ASSERT_TRUE(testkit::connectClient(server));
        ASSERT_TRUE(voicebox::LoadVoiceBoxDriver(QStringLiteral(MERX_VOICEBOX_FOLDER)));
        ASSERT_TRUE(voicebox::InitVoiceBox());
        m.SoundFolder = home.file(QStringLiteral("Sound"));
        m.Serials = {QStringLiteral("0000001A2B")};
        m.Telephones = {QStringLiteral(" 前台 ")};
        m.Wait = [](int) {};
        m.ShowPopup = [this](int ch, const QString& number, const QString&, const QString& kind, const QString& name) {
            popups << QStringLiteral("%1 %2 %3 %4").arg(ch).arg(number, kind, name);
        };
        m.Start();
        log(); // only what the cases do
    }
    void TearDown() override { testkit::disconnectClient(); }
    void state(const QByteArray& text)
    {
        QFile f(box.filePath(QStringLiteral("state")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void events(const QByteArray& text)
    {
        QFile f(box.filePath(QStringLiteral("events")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The calls made since the last look, then forgotten.
    QByteArray log()
    {
        QFile f(box.filePath(QStringLiteral("log")));
        QByteArray all;
        if (f.open(QIODevice::ReadOnly))
            all = f.readAll();
        f.close();
        f.remove();
        return all;
    }
};

} // namespace

TEST_F(CallerId, CallsAreStoredThenOfferedRefusedOrAnswered)
{
    m.Options.BlackList = true;
    // An unknown caller: stored, never checked against the blacklist, offered in the popup.
    events("0 30 0 021-1234\n");
    m.PollOnce();
    EXPECT_EQ(popups, QStringList{QStringLiteral("0 021-1234 未知单位 ")});
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Line || '|' || ClientType FROM AAAAACO WHERE Telephone = '021-1234'")).toString(),
              QStringLiteral("前台|0"));
    // The poll visits the one channel there is.
    EXPECT_EQ(log(), QByteArray("TV_GetEvent 0\n"));

    // A blacklisted client: stored, picked up and hung up, no popup.
    events("0 30 0 13300000000\n");
    m.PollOnce();
    EXPECT_EQ(popups.size(), 1);
    EXPECT_EQ(log(), QByteArray("TV_GetEvent 0\nTV_OffHookCtrl 0\nTV_HangUpCtrl 0\n"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ClientID FROM AAAAACO WHERE Telephone = '13300000000'")).toString(), QStringLiteral("B2"));

    // Automatic answer on a box with one channel, with the recording below Sound.
    m.Options.IncomingConfigID = 0;
    m.Options.AutoRecord = true;
    seam::setNow([] { return QDateTime(QDate(2024, 3, 1), QTime(9, 8, 7)); });
    events("0 32 0 010-5551234\n");
    m.PollOnce();
    seam::setNow(nullptr);
    EXPECT_EQ(popups.size(), 1);
    const QByteArray calls = log();
    EXPECT_TRUE(calls.contains("TV_OffHookCtrl 0\n")) << calls.toStdString();
    // The client's name holds a "/": one folder all the same.
    const QString wav = home.file(QStringLiteral("Sound/甲_公司-010-5551234/20240301090807.wav"));
    EXPECT_TRUE(calls.contains(("TV_StartRecordFile 0 " + wav).toLocal8Bit())) << calls.toStdString();
    EXPECT_TRUE(QFile::exists(wav));

    // With two channels the popup is used even in automatic mode.
    state("channels 2\nserial 0 1A2B\nserial 1 9\n");
    m.Start();
    events("1 30 0 010-5551234\n");
    m.PollOnce();
    EXPECT_EQ(popups.value(1), QStringLiteral("1 010-5551234 正式单位 甲/公司"));
    EXPECT_TRUE(m.HasPopup(1));
    EXPECT_EQ(m.LineName(1), QStringLiteral("2"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAACO")).toInt(), 4);
}

TEST_F(CallerId, ChannelsOutsideTheBoxTouchNothingAndCallBackFindsAFreeLine)
{
    state("channels 2\nserial 0 1A2B\nbusy 0 1\n");
    m.Start();
    m.Options.AutoRecord = true;
    // Channel bytes -1 and 200 (-56) name no channel of the box; a quote in a number is stored as it is.
    events("255 31 0 -\n200 30 0 13800000000\n0 30 0 12'34\n");
    m.PollOnce();
    m.PollOnce();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAACO")).toInt(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Telephone FROM AAAAACO")).toString(), QStringLiteral("12'34"));
    // A one-character number is ignored.
    events("0 30 0 7\n");
    m.PollOnce();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAACO")).toInt(), 1);
    log();
    EXPECT_EQ(m.CallBack(QStringLiteral("5551234")), 1);
    const QByteArray calls = log();
    EXPECT_FALSE(calls.contains("TV_OffHookCtrl 0"));
    EXPECT_TRUE(calls.contains("TV_OffHookCtrl 1\nTV_StartDial 1 5551234 1\nTV_OpenLinePlay 1\n")) << calls.toStdString();
    EXPECT_EQ(m.CallBack(QStringLiteral("  ")), -1);
    // Recordings of channel 0 stay under channel 0's caller after a call on channel 1.
    EXPECT_EQ(m.CallerOf(0).Number, QStringLiteral("12'34"));
    EXPECT_EQ(m.CallerOf(1).Number, QStringLiteral("5551234"));
    EXPECT_EQ(SafeFolderName(QStringLiteral("../a\\b:c")), QStringLiteral("__a_b_c"));
}
