#pragma once
// Yes/No and Yes/No/Cancel questions over ShowMsg, read as an answer instead of a keyword. The
// message form answers "myok" for 是 (Yes is its OK button with another caption), "mycancel"
// for 否 of "myyesno" and for Esc or the close box, and "myignore" for 否 of "myyesnocancel";
// read every question through these, never by comparing the keyword by hand.
#include <QString>

enum class TAnswer { Yes, No, Cancel };

// What an answer keyword of ShowMsg means for a question asked with Buttons. For two-button
// questions ("myyesno", "myokcancel") anything but Yes/OK is No.
TAnswer ReadAnswer(const QString& Buttons, const QString& Answer);

// Asks with ShowMsg and reads the answer.
TAnswer Ask(const QString& Title, const QString& Text, const QString& Buttons, const QString& Options = QString(),
            const QString& Icon = QString());
// A Yes/No question ("myyesno"): true only when 是 closed the box.
bool AskYes(const QString& Title, const QString& Text, const QString& Options = QString(), const QString& Icon = QString());
// A Yes/No/Cancel question ("myyesnocancel": 是, 否, 取消; Esc and the close box cancel).
TAnswer AskYesNoCancel(const QString& Title, const QString& Text, const QString& Options = QString(),
                       const QString& Icon = QString());
