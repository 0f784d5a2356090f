// SMS through the gateway on a loopback HTTP and HTTPS peer: the bodies of a send, a test send and
// a balance query byte for byte as written by hand (Chinese in GBK, space, "-", CR LF, empty
// fields, the signature on gateway sends only) with both request headers; lists joined by ","
// with empty items kept; every transport failure (bad certificate, refused connection, HTTP 500,
// silent peer) and a character GBK lacks reported as False with the reason. The settings' defaults
// and the protected password; modem mode through the real server without a modem.
#include "ClientLogin.h"
#include "LoopHttp.h"
#include "MerxSecret.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uSetHttpSmsCenter.h"
#include "uSmsSend.h"
#include "uSysHelpers.h"
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// The INI section used for the SMS settings. Writing under another section would leave
// LoadSmsSettings with its defaults.
const QString kConfig = QStringLiteral("ClientConfig");

// HTTP header names ignore case, so the lookup does too. The first match wins, and a missing
// header gives an empty string, which then fails the comparison in the test.
QString header(const testkit::Request& r, const char* name)
{
    for (const auto& [k, v] : r.headers)
        if (k.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// The parameter chooses the transport: false runs a test over HTTP, true over HTTPS. Each run gets
// its own home folder, key file and gateway, so no settings or recorded requests carry over.
struct Sms : ::testing::TestWithParam<bool>
{
    testkit::TempHome home;
    std::unique_ptr<testkit::LoopServer> gateway;

    void SetUp() override
    {
        // The folder and the key file must be set before the first INI write: the settings then
        // land in the temporary home, and the password is protected with this test's key.
        SetExeDir(home.path());
        setSecretKeyFile(home.file(QStringLiteral("secret.key")));
        gateway = std::make_unique<testkit::LoopServer>(GetParam());
        gateway->script(QStringLiteral("/smsGBK.aspx"), {QStringLiteral("ok")});
        WriteClientIni(QStringLiteral("HTTP_SMS_URL"), gateway->base() + QStringLiteral("/smsGBK.aspx"), kConfig);
        WriteClientIni(QStringLiteral("HTTP_SMS_UID"), QStringLiteral("12"), kConfig);
        // The account is left empty on purpose, so the bodies show that an empty field is still
        // sent as "account=".
        WriteClientIni(QStringLiteral("HTTP_SMS_USER"), QString(), kConfig);
        WriteClientIni(QStringLiteral("HTTP_SMS_PWD"), QStringLiteral("p@ss w"), kConfig);
        // The HTTPS gateway's certificate verifies only against its own CA file, so without this
        // line the HTTPS sends would fail.
        if (GetParam())
            WriteClientIni(QStringLiteral("HTTP_SMS_CAFile"), gateway->caFile(), kConfig);
        // The limit of 1500 ms lies below the 3000 ms the silent gateway sleeps later, so the
        // client gives up first.
        WriteClientIni(QStringLiteral("HTTP_SMS_TimeoutMs"), QStringLiteral("1500"), kConfig);
        // This reads the INI into the settings held in memory, so it has to follow the writes
        // above. Tests may then change SmsSettings() directly, without another load.
        LoadSmsSettings();
    }
    // The key path is shared by the whole process; left set, it would point the next test into a
    // removed folder.
    void TearDown() override { setSecretKeyFile(QString()); }
};

} // namespace

TEST_P(Sms, GatewayBodiesAreExactlyAsWrittenByHand)
{
    QString reason, reply;
    // No signature has been stored, so SendSms appends the default one to the text.
    ASSERT_TRUE(SendSms(QStringLiteral("13800000000,13900000000"), QStringLiteral("您好 A-1\r\n"), &reason, &reply)) << reason.toStdString();
    EXPECT_EQ(reply, QStringLiteral("ok"));

    // A test send from the settings dialog carries no signature; the balance query no text.
    QString answer;
    // PostSmsForm writes the fields in the order of this list and adds nothing of its own, so the
    // caller decides both the order and whether a signature goes out.
    ASSERT_TRUE(PostSmsForm(SmsSettings().Url,
                            {{QStringLiteral("userid"), QStringLiteral("12")}, {QStringLiteral("account"), QString()},
                             {QStringLiteral("password"), QStringLiteral("x")}, {QStringLiteral("content"), QStringLiteral("测试")},
                             {QStringLiteral("mobile"), QStringLiteral("138")}, {QStringLiteral("action"), QStringLiteral("send")}},
                            answer, reason));
    ASSERT_TRUE(PostSmsForm(SmsSettings().Url,
                            {{QStringLiteral("userid"), QStringLiteral("12")}, {QStringLiteral("account"), QStringLiteral("a b")},
                             {QStringLiteral("password"), QStringLiteral("x")}, {QStringLiteral("action"), QStringLiteral("overage")}},
                            answer, reason));
    EXPECT_EQ(answer, QStringLiteral("ok"));

    const QList<testkit::Request> got = gateway->requests(QStringLiteral("/smsGBK.aspx"));
    // The checks below index the list, so a wrong count has to stop the test here.
    ASSERT_EQ(got.size(), 3);
    // Traced by hand: 您好 is C4 FA BA C3 in GBK, the space becomes "+", "-" becomes %2D and CR LF
    // %0D%0A. The bytes from %A1%BE to %A1%BF are the default signature 【公司简称】. Comparing the
    // whole body fixes the field order as well.
    EXPECT_EQ(got[0].body, QByteArray("userid=12&account=&password=p%40ss+w&content=%C4%FA%BA%C3+A%2D1%0D%0A"
                                      "%A1%BE%B9%AB%CB%BE%BC%F2%B3%C6%A1%BF&mobile=13800000000%2C13900000000&action=send"));
    EXPECT_EQ(got[1].body, QByteArray("userid=12&account=&password=x&content=%B2%E2%CA%D4&mobile=138&action=send"));
    EXPECT_EQ(got[2].body, QByteArray("userid=12&account=a+b&password=x&action=overage"));
    for (const testkit::Request& r : got) {
        EXPECT_EQ(r.method, QStringLiteral("POST"));
        EXPECT_EQ(header(r, "Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
        EXPECT_EQ(header(r, "Accept-Charset"), QStringLiteral("gbk"));
    }
}

TEST_P(Sms, AListGoesOutAsOnePostWithEmptyItemsKept)
{
    // Without a signature "hi" is followed directly by the mobile field, which keeps the expected
    // part short.
    SmsSettings().Signature.clear();
    // The old value shows that answer is overwritten. The gateway gives no answer per number, so
    // it ends up empty, and the gateway's own text goes to reply.
    QString answer = QStringLiteral("stale"), reason, reply;
    ASSERT_TRUE(SendSmsToList(QStringLiteral("13800000001\r\n\r\n13800000002"), QStringLiteral("hi"), answer, &reason, &reply));
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(reply, QStringLiteral("ok"));
    const QList<testkit::Request> got = gateway->requests(QStringLiteral("/smsGBK.aspx"));
    ASSERT_EQ(got.size(), 1);
    // The two line breaks in a row enclose an empty item, which shows up as two commas (%2C%2C)
    // side by side.
    EXPECT_TRUE(got[0].body.contains("&content=hi&mobile=13800000001%2C%2C13800000002&action=send"));
}

TEST_P(Sms, FailuresAreFalseWithTheirReason)
{
    QString reason;
    // A character GBK lacks never leaves this computer.
    EXPECT_FALSE(SendSms(QStringLiteral("138"), QStringLiteral("smile \U0001F600"), &reason));
    EXPECT_FALSE(reason.isEmpty());
    // Asked without a path, requests() covers the whole gateway: the text is encoded before any
    // connection is made.
    EXPECT_TRUE(gateway->requests().isEmpty());

    // The scripted form @STATUS:500@boom answers with that status and body. The reason must carry
    // the status number, so the user can tell this from a broken connection.
    gateway->script(QStringLiteral("/smsGBK.aspx"), {QStringLiteral("@STATUS:500@boom")});
    EXPECT_FALSE(SendSms(QStringLiteral("138"), QStringLiteral("x"), &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("500"))) << reason.toStdString();

    gateway->script(QStringLiteral("/smsGBK.aspx"), {QStringLiteral("@SLEEP:3000@late")});
    EXPECT_FALSE(SendSms(QStringLiteral("138"), QStringLiteral("x"), &reason));
    EXPECT_FALSE(reason.isEmpty());

    // Listening once and closing again yields a port that was free a moment ago, so the connection
    // is refused at once instead of running into the time limit.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    SmsSettings().Url = QStringLiteral("http://127.0.0.1:%1/smsGBK.aspx").arg(port);
    EXPECT_FALSE(SendSms(QStringLiteral("138"), QStringLiteral("x"), &reason));
    EXPECT_FALSE(reason.isEmpty());

    // An empty address is a failure with a reason of its own, not a silent success.
    SmsSettings().Url.clear();
    EXPECT_FALSE(SendSms(QStringLiteral("138"), QStringLiteral("x"), &reason));
    EXPECT_FALSE(reason.isEmpty());

    if (GetParam()) {
        testkit::TempHome stray;
        // The CA file is written to the INI without a new LoadSmsSettings, so the send has to read
        // it afresh. The address does need restoring, since the case above cleared it in memory.
        WriteClientIni(QStringLiteral("HTTP_SMS_CAFile"), testkit::makeStrayCa(stray.path()), kConfig);
        SmsSettings().Url = gateway->base() + QStringLiteral("/smsGBK.aspx");
        gateway->script(QStringLiteral("/smsGBK.aspx"), {QStringLiteral("ok")});
        // Earlier cases have left requests behind, so the count is compared with its own start. An
        // unchanged count shows that the handshake fails before the form with the password goes
        // out.
        const qsizetype before = gateway->requests().size();
        EXPECT_FALSE(SendSms(QStringLiteral("138"), QStringLiteral("x"), &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(gateway->requests().size(), before);
    }
}

// The settings dialog: the mode counts at once, 确定 saves the five values and stays open, the
// tests post what the edits hold (no signature) and show the answer.
TEST_P(Sms, TheSettingsDialogSavesAndTestsWhatItsEditsHold)
{
    // In scripted mode message boxes take queued answers instead of waiting for a user, so an
    // answer must be queued before the click that opens the box.
    seam::scriptModal(true);
    TfrmSetHttpSmsCenter f;
    EXPECT_EQ(f.edtUserPwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.edtUserPwd->text(), QStringLiteral("p@ss w"));
    f.cbxSMSMode->setCurrentIndex(1);
    EXPECT_EQ(SmsSettings().SendMode, 1);
    EXPECT_EQ(ReadClientIni(QStringLiteral("SMS_SEND_MODE"), QString(), kConfig), QStringLiteral("1"));
    f.edtUserAccount->setText(QStringLiteral("acc"));
    // A signature is stored so that its absence from the test send below means something.
    f.edtUserSign->setText(QStringLiteral("【店】"));
    seam::queueAnswer(QStringLiteral("myok"));
    f.bbYesClick();
    EXPECT_TRUE(f.Saved());
    EXPECT_EQ(SmsSettings().Account, QStringLiteral("acc"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("HTTP_SMS_SIGN"), QString(), kConfig), QStringLiteral("【店】"));
    // takeAsked also empties the record, so the next call sees just the newer boxes. value(0)
    // gives an empty request if no box came up, and the comparison then fails without a crash.
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("保存成功，若不测试请点取消退出！"));

    // The ID is changed after saving: the INI still holds 12, so userid=7 in the bodies proves
    // that the edits are read, not the stored settings.
    f.edtUserID->setText(QStringLiteral("7"));
    f.Edit1->setText(QStringLiteral("13800000000"));
    f.Memo1->setPlainText(QStringLiteral("测试"));
    f.bbSendMessageClick();
    EXPECT_EQ(f.edtReturnError->text(), QStringLiteral("ok"));
    f.bbQueryTotalClick();
    const QList<testkit::Request> got = gateway->requests(QStringLiteral("/smsGBK.aspx"));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].body, QByteArray("userid=7&account=acc&password=p%40ss+w&content=%B2%E2%CA%D4&mobile=13800000000&action=send"));
    EXPECT_EQ(got[1].body, QByteArray("userid=7&account=acc&password=p%40ss+w&action=overage"));

    // A failed test keeps the previous answer and says why.
    gateway->script(QStringLiteral("/smsGBK.aspx"), {QStringLiteral("@STATUS:500@no")});
    seam::queueAnswer(QStringLiteral("myok"));
    f.bbQueryTotalClick();
    EXPECT_EQ(f.edtReturnError->text(), QStringLiteral("ok"));
    EXPECT_TRUE(seam::takeAsked().value(0).text.contains(QStringLiteral("500")));
    // The settings outlive the dialog and the fixture, and a mode left at 1 would route later
    // sends to the modem.
    SmsSettings().SendMode = 0;
    seam::scriptModal(false);
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, Sms, ::testing::Values(false, true));

TEST(SmsSettings, DefaultsAndAProtectedPassword)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    setSecretKeyFile(home.file(QStringLiteral("secret.key")));
    LoadSmsSettings();
    EXPECT_EQ(SmsSettings().SendMode, 0);
    EXPECT_EQ(SmsSettings().Url, QString());
    EXPECT_EQ(SmsSettings().Password, QString());
    EXPECT_EQ(SmsSettings().Signature, QStringLiteral("【公司简称】"));

    // A mode that is not a number falls back to 0. With no HTTP_SMS_URL stored, the address is
    // taken from the first preset.
    WriteClientIni(QStringLiteral("SMS_SEND_MODE"), QStringLiteral("x1"), kConfig);
    WriteClientIni(QStringLiteral("HTTP_SMS_PRESET_1"), QStringLiteral("http://sms.example:8888/smsGBK.aspx"), kConfig);
    WriteClientIni(QStringLiteral("HTTP_SMS_PWD"), QStringLiteral("Secret-42"), kConfig);
    LoadSmsSettings();
    EXPECT_EQ(SmsSettings().SendMode, 0);
    EXPECT_EQ(SmsSettings().Url, QStringLiteral("http://sms.example:8888/smsGBK.aspx"));
    EXPECT_EQ(SmsSettings().Password, QStringLiteral("Secret-42"));
    // The raw file is searched, because reading through the settings would decrypt the password
    // and hide how it is stored.
    QFile ini(ClientIniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("Secret-42"));
    setSecretKeyFile(QString());
}

TEST(SmsModemMode, TheServerWithoutAModemAnswersFalse)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    testkit::TestServer server;
    ASSERT_TRUE(testkit::connectClient(server));
    LoadSmsSettings();
    // The mode is set after loading, since a load would put the stored or default mode back.
    SmsSettings().SendMode = 1;
    QString answer = QStringLiteral("stale"), reason;
    // In modem mode the send goes through the connected server, so no gateway address is needed.
    // The old answer is cleared on failure too, so a caller cannot take it for a result.
    EXPECT_FALSE(SendSmsToList(QStringLiteral("13800000001\r\n13800000002"), QStringLiteral("x"), answer, &reason));
    EXPECT_EQ(answer, QString());
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(SendSms(QStringLiteral("13800000001"), QStringLiteral("x"), &reason));
    SmsSettings().SendMode = 0;
    testkit::disconnectClient();
}
