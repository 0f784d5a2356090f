/*
 * Ties a line edit to a record id by listening to the edit's own events. The button, a double
 * click and Enter all lead to Pick, which runs the picker and passes the choice to Set, so id and
 * name change together.
 */
#include "uEditorLinks.h"
#include "uSelectBasic.h"
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

// The edit becomes this object's parent and therefore deletes it.
TLinkEdit::TLinkEdit(QLineEdit* AEdit, QChar AKind, quint16 AOptions, int ASubMode, QChar AEnterMode, bool AUseFilter)
    : QObject(AEdit), Edit(AEdit), Kind(AKind), Options(AOptions), SubMode(ASubMode), EnterMode(AEnterMode), UseFilter(AUseFilter)
{
    QAction* button = Edit->addAction(Edit->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("选择"));
    connect(button, &QAction::triggered, this, [this] { Pick(QLatin1Char('0')); });
    connect(Edit, &QLineEdit::editingFinished, this, [this] {
        if (Edit->text().trimmed().isEmpty())
            ID.clear();
    });
    Edit->installEventFilter(this);
}

void TLinkEdit::Set(const QString& Id, const QString& Name)
{
    ID = Id;
    Edit->setText(Name);
}

bool TLinkEdit::Pick(QChar Mode)
{
    if (Edit->isReadOnly() || !Edit->isEnabled())
        return false;
    TBaseArray picked;
    // The text filters only when UseFilter is on and the mode is not '0'.
    const bool filtered = UseFilter && Mode != QLatin1Char('0');
    if (!SelectBasic(Kind, Mode, filtered ? Edit->text() : QString(), UseFilter ? QStringLiteral("00000") : QString(), QString(), 0,
                     Options, picked, SubMode)
        || picked.empty())
        return false;
    // Only the first picked record is used; a cancelled or empty choice returns earlier and leaves
    // the link alone.
    Set(picked.front().SelfID, picked.front().LongName);
    return true;
}

bool TLinkEdit::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Edit && Event->type() == QEvent::MouseButtonDblClick) {
        Pick(QLatin1Char('0'));
        // Consumed, so the edit does not also select the word under the mouse.
        return true;
    }
    if (Watched == Edit && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Edit->isReadOnly()) {
            Pick(EnterMode);
            return false;   // the form still moves on to the next control
        }
    }
    return QObject::eventFilter(Watched, Event);
}
