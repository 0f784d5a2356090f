#include "uEnterMovesFocus.h"
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// The next control of the form's tab order that takes the focus by Tab, as Tab would choose it:
// a control that hands its focus to another one (a spin box to its edit) is passed over.
QWidget* nextControl(QWidget* form, QWidget* from)
{
    QWidget* w = from;
    while ((w = w->nextInFocusChain()) && w != from) {
        if (w->window() == form && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled()
            && w->isVisibleTo(form))
            return w;
    }
    return nullptr;
}

class EnterMovesFocus : public QObject
{
public:
    explicit EnterMovesFocus(QWidget* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            || (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // The form sees Enter only when the control left it alone (edits, lists, dates, check
        // boxes); memos would take it as a line break and a combo box with an edit keeps it, so
        // they are asked before.
        if (o != m_form && !qobject_cast<QPlainTextEdit*>(o) && !qobject_cast<QTextEdit*>(o) && !qobject_cast<QComboBox*>(o))
            return false;
        QWidget* from = m_form->focusWidget();
        if (QWidget* next = from ? nextControl(m_form, from) : nullptr)
            next->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QWidget* m_form;
};

} // namespace

void SetEnterMovesFocus(QWidget* Form)
{
    if (!Form)
        return;
    auto* filter = new EnterMovesFocus(Form);
    Form->installEventFilter(filter);
    for (QPlainTextEdit* m : Form->findChildren<QPlainTextEdit*>())
        m->installEventFilter(filter);
    for (QTextEdit* m : Form->findChildren<QTextEdit*>())
        m->installEventFilter(filter);
    for (QComboBox* c : Form->findChildren<QComboBox*>())
        c->installEventFilter(filter);
}
