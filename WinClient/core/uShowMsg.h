#pragma once
// The one modal message box of the program. Buttons: "myok", "myokcancel", "myyesno",
// "myyesnocancel"; icons: "info", "stop", "question", "warning". Returns the pressed button's
// keyword ("myok", "mycancel", "myyes", "myno").
#include <QString>
#include <functional>

QString ShowMsg(const QString& Title, const QString& Text, const QString& Buttons = QStringLiteral("myok"),
                const QString& Options = QString(), const QString& Icon = QString());

// The form library installs the full message box here; until then a plain one is shown.
using TShowMsgProc = std::function<QString(const QString&, const QString&, const QString&, const QString&, const QString&)>;
extern TShowMsgProc ShowMsgProc;
