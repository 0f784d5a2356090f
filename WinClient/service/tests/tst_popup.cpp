// Internal messages on a real server: the popup shows the recipient's oldest unread message
// (sender, time, the filled items), offers the bill only for a message about one (renamed 审核
// for a shop message), closes itself after its interval and marks the message read, so the next
// check shows the next one; nothing for a person without messages or without a connection.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uPopupSystemMessage.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Popup : ::testing::Test
{
    testkit::TempHome home;
    testkit::TestServer server;

    void SetUp() override
    {
        SetExeDir(home.path());
        ASSERT_TRUE(testkit::connectClient(server));
    }
    void TearDown() override { testkit::disconnectClient(); }

    void send(int billId, const QString& label2, const QString& text)
    {
        QVariant result = -9;
        DataModule1->Call(disp::SendInternalMessage, GetOperatorID(), GetCompanyID(), GetOperatorID(), GetOperatorID(),
                          QStringLiteral("2024-03-01 08:00:00"), 112, QString(), billId, 0, QStringLiteral("消息内容"), label2,
                          QString(), QStringLiteral("备注"), QString(), text, QStringLiteral("总店"), QStringLiteral("hidden"),
                          QString(), QString(), Var(result));
        ASSERT_GT(result.toInt(), 0);
    }
};

bool waitUntil(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST_F(Popup, ShowsTheOldestUnreadMessageAndMarksItReadOnClose)
{
    EXPECT_EQ(ShowPopupSystemMessage(GetOperatorID()), nullptr);
    send(0, QString(), QStringLiteral("第一条"));
    send(42, QStringLiteral("门店"), QStringLiteral("第二条"));

    QPointer<TfrmPopupSystemMessage> f = ShowPopupSystemMessage(GetOperatorID());
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->TimerClose->interval(), 10000);
    EXPECT_TRUE(f->TimerClose->isActive());
    EXPECT_EQ(f->edtSendDateTime->text(), QStringLiteral("2024-03-01 08:00:00"));
    EXPECT_FALSE(f->edtSoPersonName->text().isEmpty());
    // Empty labels leave their items out, a filled label with an empty text stays.
    EXPECT_EQ(f->mMsgContent->toPlainText(), QStringLiteral("消息内容: 第一条\n备注: \n"));
    EXPECT_FALSE(f->bbShowBill->isVisible());
    const QRect area = f->screen()->availableGeometry();
    EXPECT_EQ(f->x() + f->width() + 5, area.right() + 1);

    // The close timer closes it and the message is read.
    f->TimerClose->start(50);
    ASSERT_TRUE(waitUntil([&] { return f.isNull(); }));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT IsRead FROM AAAACGE WHERE IndexID = 1")).toInt(), 1);

    f = ShowPopupSystemMessage(GetOperatorID());
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->bbShowBill->isVisible());
    EXPECT_EQ(f->bbShowBill->text(), QStringLiteral("审核"));
    f->bbExit->click();
    ASSERT_TRUE(waitUntil([&] { return f.isNull(); }));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACGE WHERE IsRead = 0")).toInt(), 0);
    EXPECT_EQ(ShowPopupSystemMessage(GetOperatorID()), nullptr);
}

TEST_F(Popup, NothingWithoutAConnection)
{
    send(0, QString(), QStringLiteral("x"));
    DataModule1->ComConnect->Close();
    EXPECT_FALSE(HasPopupMessage(GetOperatorID()));
    EXPECT_EQ(ShowPopupSystemMessage(GetOperatorID()), nullptr);
}

TEST(PopupText, ItemsWithLabelsOnly)
{
    EXPECT_EQ(PopupMessageText({QStringLiteral("a"), QString(), QStringLiteral("c")}, {QStringLiteral("1"), QStringLiteral("2"), QString()}),
              QStringLiteral("a: 1\r\nc: \r\n"));
}
