#include "uBaseEditForm.h"
#include "uExGridCore.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

QColor EditDialogFocusColor() { return TColorToQColor(0xF7F9FF); }
QColor EditDialogFilledColor() { return TColorToQColor(0xF7FFEE); }

TfrmBaseEditForm::TfrmBaseEditForm(QWidget* Parent) : TfrmBaseForm(Parent) {}

void TfrmBaseEditForm::FormCreate()
{
    TfrmBaseForm::FormCreate();
    // Line edits stand in for the money edits: a sunken frame, and the filled-in colour for
    // the ones marked with Tag 88 (values the dialog computes itself).
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        e->setFrame(true);
        if (e->property("Tag").toInt() == 88) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, EditDialogFilledColor());
            e->setPalette(p);
        }
    }
    for (QTextEdit* m : findChildren<QTextEdit*>())
        m->setFrameShape(QFrame::StyledPanel);
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
        m->setFrameShape(QFrame::StyledPanel);
}
