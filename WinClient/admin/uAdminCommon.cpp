/*
 * Helpers shared by the administration dialogs: wait cursor, message box, settings lookup, safety
 * backup and keyboard focus. RunSafetyBackup ties several of them together: it names the file
 * after the current account set, calls the server under the wait cursor and shows the text that
 * SafetyBackupMessage picks for the result. The focus helpers attach small event filters to
 * widgets, which live as long as the widget they watch.
 */
#include "uAdminCommon.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QWidget>
#include <QMessageBox>

// Qt keeps override cursors on a stack, so each object must be matched by one restore. That is why
// copying is deleted, and why nested objects work.
TWaitCursor::TWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

QString AdminMessageBox(const QString& Caption, const QString& Text, const QString& Icon, const QString& Buttons)
{
    seam::ModalRequest req{QStringLiteral("MessageBox"), Caption, Text, Buttons, Icon, {}};
    return seam::askModal(req, [&]() -> QVariant {
               QMessageBox box(QApplication::activeWindow());
               box.setWindowTitle(Caption);
               box.setText(Text);
               // An unknown icon name falls back to Information, and an unknown button set below
               // to a single OK.
               box.setIcon(Icon == QLatin1String("error")      ? QMessageBox::Critical
                           : Icon == QLatin1String("warning")  ? QMessageBox::Warning
                           : Icon == QLatin1String("question") ? QMessageBox::Question
                                                                : QMessageBox::Information);
               box.setStandardButtons(Buttons == QLatin1String("yesno")      ? QMessageBox::Yes | QMessageBox::No
                                      : Buttons == QLatin1String("okcancel") ? QMessageBox::Ok | QMessageBox::Cancel
                                                                             : QMessageBox::Ok);
               switch (box.exec()) {
               case QMessageBox::Ok:
               case QMessageBox::Yes: return QStringLiteral("myok");
               default: return QStringLiteral("mycancel");
               }
           })
        .toString();
}

QString LoginAccountSetName()
{
    QVariant v;
    GetMasterDBValue(QStringLiteral("DBCaption"), QString(), v);
    const QString name = v.toString().trimmed();
    return name.isEmpty() ? GetLoginDBName() : name;
}

QString ServerConfigText(const QString& Name)
{
    QVariant v = QString();
    GetServerConfig(Name, QString(), v);
    return v.toString().trimmed();
}

int ServerConfigInt(const QString& Name, int Default)
{
    // The flag tells a stored "0" from text that is no number; toInt returns 0 for both.
    bool ok = false;
    const int n = ServerConfigText(Name).toInt(&ok);
    return ok ? n : Default;
}

// Returns true only for answer 0, so callers can stop a risky operation on anything else. Without
// a data module, or when TryCall fails, the result stays -9 and is reported as an unknown error.
bool RunSafetyBackup(TSafetyCaller Caller)
{
    int result = -9;
    {
        TWaitCursor wait;
        // Lets waiting events such as repaints run before the call holds up this thread.
        QApplication::processEvents();
        QVariant r = -9;
        const QString file = SafetyBackupFileName(LoginAccountSetName(), seam::now().date());
        if (DataModule1 && DataModule1->TryCall(disp::BackupDatabase, EditionCode, GetLoginDBName(), file, QStringLiteral("Backup"), Var(r)))
            result = r.toInt();
    }
    // The block above has ended by now, so the wait cursor is gone before a message opens. An
    // empty text means there is nothing to tell this caller.
    const TShownMessage m = SafetyBackupMessage(Caller, result);
    if (!m.Text.isEmpty())
        ShowMsg(m.Title, m.Text, QStringLiteral("myok"), QString(), m.Icon);
    return result == 0;
}

namespace {

// Works in one of two modes: with OnEnterKey it reacts to Enter, otherwise to From gaining the
// focus. From is the parent and deletes the filter. The target is a plain pointer, so it must stay
// alive while From can still receive events.
class TFocusMover : public QObject
{
public:
    TFocusMover(QWidget* From, QWidget* To, bool OnEnterKey) : QObject(From), m_to(To), m_onKey(OnEnterKey)
    {
        From->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (m_onKey && e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // The tab reason makes a line edit select its text, as the Tab key does. Returning
                // true swallows the key, which otherwise could reach the dialog and press its
                // default button.
                m_to->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        if (!m_onKey && e->type() == QEvent::FocusIn && m_to->isEnabled() && m_to->isVisible())
            m_to->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    QWidget* m_to;
    bool m_onKey;
};

} // namespace

void ChainEnterKey(const QList<QWidget*>& Widgets)
{
    // N widgets get N - 1 filters. The last one, a button in the dialogs, keeps its own handling
    // of Enter, and an empty list does nothing.
    for (qsizetype i = 0; i + 1 < Widgets.size(); ++i)
        new TFocusMover(Widgets[i], Widgets[i + 1], true);
}

void PassFocusOn(QWidget* Memo, QWidget* Target)
{
    new TFocusMover(Memo, Target, false);
}
