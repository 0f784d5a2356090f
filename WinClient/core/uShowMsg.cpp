/*
 * Sends each message through seam::askModal, which either answers from a test script or runs the
 * real dialog. The real one is ShowMsgProc when it is set, otherwise a plain QMessageBox whose
 * buttons are translated to and from the program's keywords.
 */
#include "uShowMsg.h"
#include "uSeams.h"
#include <QApplication>
#include <QMessageBox>

TShowMsgProc ShowMsgProc;

static QString plainMessageBox(const QString& title, const QString& text, const QString& buttons, const QString& icon)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    const QString b = buttons.toLower();
    // Stays OK alone for "myok", an empty text and any keyword not matched below; case does not
    // matter.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (b == QLatin1String("myokcancel"))
        set = QMessageBox::Ok | QMessageBox::Cancel;
    else if (b == QLatin1String("myyesno"))
        set = QMessageBox::Yes | QMessageBox::No;
    else if (b == QLatin1String("myyesnocancel"))
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // With three buttons No must differ from Cancel, so it answers "myignore"; with two it answers
    // "mycancel".
    const bool noIsIgnore = b == QLatin1String("myyesnocancel");
    box.setStandardButtons(set);
    const QString i = icon.toLower();
    box.setIcon(i == QLatin1String("stop") ? QMessageBox::Critical
                : i == QLatin1String("question") ? QMessageBox::Question
                : i == QLatin1String("warning") ? QMessageBox::Warning
                                                 : QMessageBox::Information);
    // The same keywords as the real message form: Yes is its OK button.
    switch (box.exec()) {
    case QMessageBox::Ok:
    case QMessageBox::Yes: return QStringLiteral("myok");
    case QMessageBox::No: return noIsIgnore ? QStringLiteral("myignore") : QStringLiteral("mycancel");
    default: return QStringLiteral("mycancel");
    }
}

QString ShowMsg(const QString& Title, const QString& Text, const QString& Buttons, const QString& Options, const QString& Icon)
{
    // A scripted question without a queued answer comes back as empty text, which is none of the
    // button keywords, so callers should compare with the keyword they want.
    seam::ModalRequest req{QStringLiteral("ShowMsg"), Title, Text, Buttons, Icon, {{QStringLiteral("options"), Options}}};
    return seam::askModal(req, [&]() -> QVariant {
               if (ShowMsgProc)
                   return ShowMsgProc(Title, Text, Buttons, Options, Icon);
               return plainMessageBox(Title, Text, Buttons, Icon);
           })
        .toString();
}
