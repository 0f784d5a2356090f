/*
 * Builds the boxes of the stock dialogs and drives them. The builders hang their widgets on
 * Parent, which then owns them, and leave two marks on an edit: a Tag and the read-only state.
 * EnterKey later reads both marks to tell a picker edit from a typed one, so a picker edit has to
 * go through PlacedEdit and then PickButton. StockTypeNegativeFlag stands apart and reads one
 * setting from the server.
 */
#include "uStockDialogParts.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseRecord.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uSysIdentity.h"
#include "uSelectBasic.h"
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace stockdlg {

// A caption label and its edit at the dialogs' fixed places.
QLineEdit* PlacedEdit(QWidget* Parent, const char* Name, const QString& Caption, int Y, QLabel** Label, int Tag)
{
    auto* l = new QLabel(Caption, Parent);
    l->setGeometry(24, Y + 3, 80, 20);
    auto* e = new QLineEdit(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setGeometry(104, Y, 250, 22);
    e->setProperty("Tag", Tag);
    if (Label)
        *Label = l;
    return e;
}

QToolButton* PickButton(QWidget* Parent, QLineEdit* Edit, const char* Name)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setText(QStringLiteral("…"));
    b->setFocusPolicy(Qt::NoFocus);
    // The edit must already have its place: with PlacedEdit's 104 + 250 its last pixel is 353, so
    // the button starts at 355.
    b->setGeometry(Edit->geometry().right() + 2, Edit->y(), 22, 22);
    Edit->setReadOnly(true);
    return b;
}

void OkCancelButtons(QWidget* Parent, int Y, QPushButton** Ok, QPushButton** Cancel)
{
    *Ok = new QPushButton(QStringLiteral("确认"), Parent);
    (*Ok)->setObjectName(QStringLiteral("btnOK"));
    (*Ok)->setGeometry(200, Y, 75, 26);
    *Cancel = new QPushButton(QStringLiteral("取消"), Parent);
    (*Cancel)->setObjectName(QStringLiteral("btnCancel"));
    (*Cancel)->setGeometry(288, Y, 75, 26);
    // Push buttons in a dialog start as auto-default, and Enter would press one.
    for (QPushButton* b : {*Ok, *Cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

bool Pick(QChar Kind, QString& ID, QLineEdit* Edit, const QString& CompanyID)
{
    TBaseArray chosen;
    // When nothing is chosen, ID and Edit keep what they held.
    if (!SelectBasic(Kind, QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, chosen, 0, {}, {}, {}, CompanyID) || chosen.empty())
        return false;
    ID = chosen.front().SelfID.trimmed();
    Edit->setText(chosen.front().LongName);
    return true;
}

// Enter in an edit: a picker edit (Tag below 4) opens its picker, any other moves on.
bool EnterKey(QObject* o, QEvent* e, const std::function<void(QObject*)>& Pick)
{
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (!edit)
        return false;
    if (e->type() == QEvent::MouseButtonDblClick && edit->isReadOnly() && edit->isEnabled()) {
        Pick(o);
        return true;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Both marks are needed: a read-only edit with a Tag of 4 or more moves on. The focus chain is
    // a ring, so the search ends when it comes back to edit, and the key is used up even if no
    // other box can take the focus.
    if (edit->property("Tag").toInt() < 4 && edit->isReadOnly())
        Pick(o);
    else
        for (QWidget* w = edit->nextInFocusChain(); w && w != edit; w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
    return true;
}

QString StockTypeNegativeFlag(const QString& CompanyID, const QString& StockType)
{
    if (!DataModule1)
        return QString();
    TClientDataSet* ds = DataModule1->BasicDataSet;
    // This is the data module's own data set, so whatever was open in it is closed. With several
    // records the last one's flag counts.
    ds->Close();
    int result = -9;
    if (!DataModule1->TryCall(disp::OpenRecordPicture, GetOperatorID(), CompanyID, QStringLiteral("T"), StockType, Var(result))
        || !DataModule1->TryOpen(ds))
        return QString();
    QString flag;
    for (ds->First(); !ds->Eof(); ds->Next())
        flag = FieldText(ds, "negative");
    ds->Close();
    return flag;
}

} // namespace stockdlg
