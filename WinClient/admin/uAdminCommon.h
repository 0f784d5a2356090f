#pragma once
// What the administration dialogs share: the hourglass while a server call runs, the plain
// system message box, the account set's name and the safety backup before a risky operation.
#include "uAdminRules.h"
#include <QString>

// Shows the wait cursor for its lifetime (also when the call in between raises).
class TWaitCursor
{
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A system message box. Icon: "information", "warning", "error", "question"; Buttons "ok",
// "okcancel" or "yesno". Answers as the message form does: "myok" for OK and Yes, "mycancel"
// for Cancel, No and the close box (read a Yes/No with ReadAnswer).
QString AdminMessageBox(const QString& Caption, const QString& Text, const QString& Icon, const QString& Buttons = QStringLiteral("ok"));

// The current account set's name as the registry shows it (its database name when unknown).
QString LoginAccountSetName();
// A setting of the account set as an integer, Default when absent or not a number.
int ServerConfigInt(const QString& Name, int Default);
QString ServerConfigText(const QString& Name);

// The safety backup of the current account set into the server's backup folder, its result
// told as the caller's column says; true when the backup was written.
bool RunSafetyBackup(TSafetyCaller Caller);

class QWidget;
// Enter in Widgets[i] moves the focus to Widgets[i + 1] (the edits' Tag order of the dialogs).
void ChainEnterKey(const QList<QWidget*>& Widgets);
// Entering the read-only memo moves the focus on to Target (when it can take it).
void PassFocusOn(QWidget* Memo, QWidget* Target);
