#pragma once
// The one modal message box of the program. Buttons: "myok", "myokcancel", "myyesno",
// "myyesnocancel"; icons: "info", "stop", "question", "warning". Returns the keyword of the
// button that closed it: "myok" for OK and for 是 (Yes is the OK button with another caption),
// "mycancel" for Cancel, for 否 of "myyesno", Esc and the close box, "myignore" for Ignore and for
// 否 of "myyesnocancel". Read questions with AskYes / AskYesNoCancel (uAsk.h).
#include <QString>
#include <functional>

QString ShowMsg(const QString& Title, const QString& Text, const QString& Buttons = QStringLiteral("myok"),
                const QString& Options = QString(), const QString& Icon = QString());

// The form library installs the full message box here; until then a plain one is shown.
using TShowMsgProc = std::function<QString(const QString&, const QString&, const QString&, const QString&, const QString&)>;
extern TShowMsgProc ShowMsgProc;
