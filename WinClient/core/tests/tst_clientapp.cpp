// The client's application object: an error a handler lets pass ends at the event loop's guard,
// is shown in the message form in Chinese and logged, and the windows stay; the texts of the
// errors (a server's fault, a lost connection, a dataset, anything else); Qt's standard buttons in
// Chinese.
#include "ClientDataSet.h"
#include "TempHome.h"
#include "uAppServer.h"
#include "TestApplication.h"
#include "uClientApplication.h"
#include "uSeams.h"
#include "uSysHelpers.h"
#include <QCalendarWidget>
#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString textOf(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (...) {
        return UncaughtErrorText(std::current_exception());
    }
    return QString();
}

TEST(ClientApplication, ErrorTextsAreChinese)
{
    struct Case
    {
        std::function<void()> raise;
        QString text;
    } cases[] = {
        {[] { throw EServerError(QStringLiteral("ExecMaintenanceSQL: no such column: NoSuchColumn"), false); },
         QStringLiteral("服务器返回错误：列名“NoSuchColumn”无效。")},
        {[] { throw EServerError(QStringLiteral("ExecSQL: no such table: AAAAXXX"), false); },
         QStringLiteral("服务器返回错误：对象名“AAAAXXX”无效。")},
        {[] { throw EServerError(QStringLiteral("ExecSQL: near \"selec\": syntax error"), false); },
         QStringLiteral("服务器返回错误：“selec”附近有语法错误。")},
        {[] { throw EServerError(QStringLiteral("SaveBill: 单据已经过账"), false); }, QStringLiteral("服务器返回错误：SaveBill: 单据已经过账")},
        {[] { throw EServerError(QStringLiteral("the connection to the server was lost"), true); },
         QStringLiteral("与服务器的连接中断：the connection to the server was lost")},
        {[] { throw EDatabaseError(QStringLiteral("field Price not found")); }, QStringLiteral("数据集错误：field Price not found")},
        {[] { throw std::runtime_error("bad"); }, QStringLiteral("程序错误：bad")},
        {[] { throw 7; }, QStringLiteral("程序错误：未知的异常。")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.raise), c.text);
}

TEST(ClientApplication, AnErrorLeavingAHandlerIsShownLoggedAndTheWindowsStay)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    seam::scriptModal(true);
    QWidget window;
    window.setWindowTitle(QStringLiteral("另一个窗口"));
    window.show();
    QPushButton button(QStringLiteral("运行"));
    QObject::connect(&button, &QPushButton::clicked, [] {
        throw EServerError(QStringLiteral("ExecMaintenanceSQL: no such column: NoSuchColumn"), false);
    });
    button.show();
    const int before = UncaughtErrorCount();
    QTest::mouseClick(&button, Qt::LeftButton);   // delivered by the application's notify
    EXPECT_EQ(UncaughtErrorCount(), before + 1);
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("ShowMsg"));
    EXPECT_EQ(asked[0].title, QStringLiteral("错误"));
    EXPECT_EQ(asked[0].text, QStringLiteral("服务器返回错误：列名“NoSuchColumn”无效。"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(button.isVisible());
    QFile log(home.file(QStringLiteral("Error.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("列名“NoSuchColumn”无效")));

    // A queued call and a timer go through the same guard.
    QMetaObject::invokeMethod(qApp, [] { throw std::runtime_error("queued"); }, Qt::QueuedConnection);
    QTimer::singleShot(0, [] { throw EDatabaseError(QStringLiteral("timer")); });
    QTest::qWait(20);
    EXPECT_EQ(UncaughtErrorCount(), before + 3);
    QStringList texts;
    for (const auto& r : seam::takeAsked())
        texts << r.text;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("程序错误：queued"), QStringLiteral("数据集错误：timer")}));
    seam::scriptModal(false);
}

TEST(ClientApplication, QtStandardButtonsSpeakChinese)
{
    InstallChineseStandardTexts();
    InstallChineseStandardTexts();   // a second installation changes nothing
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Close);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text(), QStringLiteral("关闭"));
}

} // namespace

// Under the client's own application object, as the program runs.
QApplication* MakeTestApplication(int& argc, char** argv) { return new TClientApplication(argc, argv); }

// The program speaks Chinese in Qt's own widgets too: the calendar's months and days, the
// standard dialogs' texts from Qt's translations; numbers keep '.' and no group separators.
TEST(ClientApp, TheCalendarAndQtsOwnTextsAreChinese)
{
    const QLocale before;
    UseChineseLocale();
    InstallChineseStandardTexts();
    const QLocale zh;
    EXPECT_EQ(zh.name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(zh.monthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(zh.dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    EXPECT_EQ(zh.toString(1234567.5, 'f', 2), QStringLiteral("1234567.50"));
    EXPECT_DOUBLE_EQ(zh.toDouble(QStringLiteral("1234.5")), 1234.5);
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 28));
    EXPECT_EQ(calendar.locale().monthName(calendar.monthShown()), QStringLiteral("十二月"));
    EXPECT_EQ(calendar.locale().name(), QStringLiteral("zh_CN"));
    // Qt's own texts come from its translations (the package the install script names).
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    QLocale::setDefault(before);
}
