#pragma once
// The client's application object. Every event of the program is delivered through its notify,
// so an error a handler lets pass (a failed server call, a bad dataset, any other exception)
// ends there: it is logged and shown in the message form, and the event loop, with every open
// window, goes on. Handlers that have a message of their own catch their errors themselves.
#include <QApplication>
#include <QString>
#include <exception>

class TClientApplication : public QApplication
{
public:
    TClientApplication(int& argc, char** argv);
    bool notify(QObject* Receiver, QEvent* Event) override;
};

// The text the user sees for an error that reached the event loop: a server's fault as
// "服务器返回错误：" and the server's words, the database's usual English phrases in Chinese.
QString UncaughtErrorText(const std::exception_ptr& Error);
// Logs the error (warning output and "Error.log" in the program folder) and shows its text.
void ReportUncaughtError(const std::exception_ptr& Error);
// Qt's own standard buttons and dialogs (message boxes of Qt, button boxes, file dialogs) speak
// Chinese: "确定", "取消", "是", "否" … Installed once; later calls do nothing.
void InstallChineseStandardTexts();
// The program's locale: Chinese (zh_CN) names and calendar, numbers written with '.' and no
// group separators.
void UseChineseLocale();
// How many errors reached the event loop since the start (a test reads it).
int UncaughtErrorCount();
