// The own-password dialog against a real server: a wrong confirmation is told first and nothing
// is sent, a wrong old password keeps the dialog open, a change is stored (the new password logs
// in), and a failure that is neither tells so instead of closing silently. Its rules, without a
// display, for every answer; the installed entry; and a look at the form.
#include "ClientLogin.h"
#include "TestServer.h"
#include "uAdminInstall.h"
#include "uDataModule.h"
#include "uEditModifyPassWord.h"
#include "uEntryProcs.h"
#include "uModifyPasswordRules.h"
#include "uShowMsg.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct Messages
{
    QStringList texts;
    TShowMsgProc previous = ShowMsgProc;
    Messages()
    {
        ShowMsgProc = [this](const QString&, const QString& text, const QString&, const QString&, const QString&) {
            texts << text;
            return QStringLiteral("myok");
        };
    }
    ~Messages() { ShowMsgProc = previous; }
};

} // namespace

TEST(ModifyPasswordRules, EveryAnswerHasItsOutcome)
{
    EXPECT_EQ(CheckNewPasswordConfirmation(QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("输入的确认密码不正确，请重新输入！"));
    EXPECT_TRUE(CheckNewPasswordConfirmation(QStringLiteral("a"), QStringLiteral("a")).isEmpty());
    struct Case
    {
        bool reached;
        int result;
        bool changed, stayOpen;
        const char* message;
    } cases[] = {
        {true, 0, true, false, "密码修改成功！"},
        {true, -1, false, true, "旧密码输入错误，请重输！"},
        {true, -2, false, true, "新密码不能超过25个字符，请重新输入！"},
        {true, -3, false, false, "密码修改失败，请检查网络是否连接正常！"},
        {false, -9, false, false, "密码修改失败，请检查网络是否连接正常！"},
    };
    for (const Case& c : cases) {
        const TPasswordChangeOutcome o = OutcomeOfOwnPasswordChange(c.reached, c.result);
        EXPECT_EQ(o.Changed, c.changed) << c.result;
        EXPECT_EQ(o.StayOpen, c.stayOpen) << c.result;
        EXPECT_EQ(o.Message, QString::fromUtf8(c.message)) << c.result;
    }
}

TEST(ModifyPassword, ChangesTheOwnPasswordOnTheServer)
{
    testkit::TestServer server;
    ASSERT_TRUE(testkit::connectClient(server));
    InstallAdmin();
    EXPECT_TRUE(HasEntryProc(QStringLiteral("TfrmEditModifyPassWord")));
    Messages m;
    auto attempt = [&](const QString& old, const QString& fresh, const QString& confirm) {
        TfrmEditModifyPassWord f;
        f.Edit1->setText(old);
        f.Edit2->setText(fresh);
        f.Edit3->setText(confirm);
        f.show();
        f.Button1->click();
        return std::make_pair(f.Changed(), f.isVisible());
    };
    // The confirmation is told first, even with a wrong old password.
    auto r = attempt(QStringLiteral("wrong"), QStringLiteral("n1"), QStringLiteral("n2"));
    EXPECT_FALSE(r.first);
    EXPECT_TRUE(r.second);
    EXPECT_EQ(m.texts.value(0), QStringLiteral("输入的确认密码不正确，请重新输入！"));
    r = attempt(QStringLiteral("wrong"), QStringLiteral("n1"), QStringLiteral("n1"));
    EXPECT_TRUE(r.second);
    EXPECT_EQ(m.texts.value(1), QStringLiteral("旧密码输入错误，请重输！"));
    r = attempt(QString(), QStringLiteral("n1"), QStringLiteral("n1"));
    EXPECT_TRUE(r.first);
    EXPECT_FALSE(r.second);
    EXPECT_EQ(m.texts.value(2), QStringLiteral("密码修改成功！"));
    // The new password is the one the server checks now.
    int result = -9;
    QString token;
    ASSERT_TRUE(DataModule1->TryCall(disp::VerifyPassword, QStringLiteral("00000"), QStringLiteral("n1"), Var(token), Var(result)));
    EXPECT_EQ(result, 0);
    // A failure that is no wrong password is told, not swallowed.
    server.stop();
    r = attempt(QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n2"));
    EXPECT_FALSE(r.first);
    EXPECT_FALSE(r.second);
    EXPECT_EQ(m.texts.value(3), QStringLiteral("密码修改失败，请检查网络是否连接正常！"));
    testkit::disconnectClient();
}

TEST(ModifyPassword, FormLooksWhole)
{
    TfrmEditModifyPassWord f;
    f.show();
    QApplication::processEvents();
    const QString out = QStringLiteral("%1/modifypassword.png").arg(QString::fromLocal8Bit(qgetenv("MERX_SHOTS")));
    if (!qEnvironmentVariableIsEmpty("MERX_SHOTS"))
        f.grab().save(out);
    EXPECT_GE(f.Edit1->width(), 120);
    EXPECT_FALSE(f.Button1->geometry().intersects(f.Button2->geometry()));
}
