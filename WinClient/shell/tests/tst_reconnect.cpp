// Reconnecting to a TarvoServer program that was killed and started again under a logged-in
// client: the next action resumes the same operator without a question; when the server
// refuses the resume (the token expired) the re-login page asks for the password once and the
// work carries on. The login wizard with "本地计算机" and nothing listening starts the local
// network server beside the client on its data folder and logs in to it.
#include "Dispatch.h"
#include "ServerProcess.h"
#include "TempHome.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uLogin.h"
#include "uSeams.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <csignal>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The server program in its own process on this data folder.
class ServerProcess : public testkit::ServerProcess
{
public:
    ServerProcess(const QString& dataDir, quint16 port, const QStringList& extra = {})
        : testkit::ServerProcess(QStringLiteral(TARVO_SERVER_BIN), dataDir, port, extra)
    {
    }
};

class Reconnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral(TARVO_SERVER_BIN),
                                    {QStringLiteral("--data"), data.path(), QStringLiteral("--create-demo"), QStringLiteral("test")}),
                  0);
        SetExeDir(home.path());
        if (!DataModule1)
            DataModule1 = new TDataModule1(qApp);
        EditionCode = QStringLiteral("MV");
        ServerHost = QStringLiteral("127.0.0.1");
        LoginDBName = QStringLiteral("test");
        OfflineDBName = QStringLiteral("testOffline");
        ConnectFailCount = 0;
        SessionResumeToken.clear();
        ReloginProc = ShowReloginDialog;
    }
    void TearDown() override
    {
        ReloginProc = nullptr;
        seam::scriptModal(false);
        DataModule1->ComConnect->Close();
    }
    // Connects to the server and logs in as the administrator, as the login wizard leaves it.
    void logIn(quint16 port)
    {
        ServerPort = port;
        ASSERT_TRUE(DataModule1->Connect(false));
        int result = -1;
        ASSERT_TRUE(DataModule1->VerifyLogin(QStringLiteral("00000"), QString(), result));
        ASSERT_EQ(result, 0);
        DataModule1->OperatorID = QStringLiteral("00000");
        DataModule1->OperatorName = QStringLiteral("系统管理员");
        DataModule1->CompanyID = QStringLiteral("00000");
    }
    // An action that only a logged-in operator may take.
    QString costRoot()
    {
        QString value;
        int result = -9;
        DataModule1->Call(disp::GetConstant, DataModule1->OperatorID, DataModule1->CompanyID,
                          QStringLiteral("ACCOUNT_ROOT_COST_ID"), Var(value), Var(result));
        return result == 0 ? value : QString();
    }
    QTemporaryDir data;
    testkit::TempHome home;
};

TEST_F(Reconnect, RestartedServerResumesTheOperatorWithoutAQuestion)
{
    auto first = std::make_unique<ServerProcess>(data.path(), 0);
    const quint16 port = first->port;
    ASSERT_NE(port, 0);
    logIn(port);
    EXPECT_EQ(costRoot(), QStringLiteral("00006"));

    first->kill();
    ServerProcess second(data.path(), port);
    ASSERT_EQ(second.port, port);
    seam::scriptModal(true);
    seam::takeAsked();
    EXPECT_EQ(costRoot(), QStringLiteral("00006"));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

TEST_F(Reconnect, RefusedResumeAsksForThePasswordOnceAndCarriesOn)
{
    // Tokens of this server expire at once, so a restart finds the client's token expired.
    auto first = std::make_unique<ServerProcess>(data.path(), 0, QStringList{QStringLiteral("--resume-token-lifetime"), QStringLiteral("0")});
    const quint16 port = first->port;
    ASSERT_NE(port, 0);
    logIn(port);
    first->kill();
    ServerProcess second(data.path(), port, {QStringLiteral("--resume-token-lifetime"), QStringLiteral("0")});
    ASSERT_EQ(second.port, port);

    // The real re-login page: the operator's name fixed, the password typed, Next pressed.
    // Any other modal window is unexpected and closed.
    int reloginPages = 0;
    QStringList fixedUser, others;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* f = qobject_cast<TfrmLogin*>(modal)) {
            ++reloginPages;
            fixedUser << f->cbxUserList->currentText() + (f->cbxUserList->isEnabled() ? QStringLiteral("(open)") : QString());
            f->edtPassword->setText(QString());
            f->btnNextClick();
        } else {
            others << modal->windowTitle();
            modal->close();
        }
    });
    driver.start(20);
    EXPECT_EQ(costRoot(), QStringLiteral("00006"));
    // Further actions need no password again.
    EXPECT_EQ(costRoot(), QStringLiteral("00006"));
    driver.stop();
    EXPECT_EQ(reloginPages, 1);
    EXPECT_EQ(fixedUser, QStringList{QStringLiteral("系统管理员")});
    EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(SessionIdentityLost);
}

TEST_F(Reconnect, LoginWizardStartsTheLocalNetworkServer)
{
    InitBranding();
    // The server program beside the client; the local network server's account sets in its own folder.
    ASSERT_TRUE(QFile::link(QStringLiteral(TARVO_SERVER_BIN), home.path() + QLatin1Char('/') + ServerAppName));
    WriteClientIni(QStringLiteral("LocalServerData"), data.path(), QStringLiteral("ClientConfig"));
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    WriteClientIni(QStringLiteral("SERVERNAME"), QStringLiteral("本地计算机:") + QString::number(port), QStringLiteral("ClientConfig"));
    seam::scriptModal(true);
    seam::takeAsked();
    LocalServerPid = 0;

    TfrmLogin f;
    f.cbxServerName->setEditText(QStringLiteral("本地计算机:") + QString::number(port));
    f.btnNextClick();
    ASSERT_NE(LocalServerPid, 0);
    const pid_t started = pid_t(LocalServerPid);
    struct Ender
    {
        pid_t pid;
        ~Ender() { ::kill(pid, SIGTERM); }
    } ender{started};
    ASSERT_EQ(f.Page(), 1) << f.ErrorText().toStdString();
    EXPECT_EQ(f.ErrorText(), QStringLiteral("已在本机启动服务器。"));
    ASSERT_TRUE(f.SelectAccountSet(QStringLiteral("test")));
    f.btnNextClick();
    ASSERT_EQ(f.Page(), 2);
    f.edtPassword->setText(QString());
    f.btnNextClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(DataModule1->OperatorID, QStringLiteral("00000"));
    EXPECT_TRUE(seam::takeAsked().isEmpty());

    // The server answers now, so a second wizard starts no other one.
    LocalServerPid = 0;
    TfrmLogin again;
    again.cbxServerName->setEditText(QStringLiteral("本地计算机:") + QString::number(port));
    again.btnNextClick();
    EXPECT_EQ(again.Page(), 1);
    EXPECT_EQ(LocalServerPid, 0);
}

} // namespace
