/*
 * Lets the user narrow a query by partner and area, holding an id for each next to the name on
 * display. Double-click, Enter and the button inside an edit all lead to the same pick methods,
 * which fill the id and the text together through pickInto. The focus then moves from partner to
 * area to OK, so the form can be worked by keyboard. ShowFilterQueryDefine copies the ids out
 * after acceptance; an id never picked stays empty.
 */
#include "uFilterQueryDefine.h"
#include "uBaseRecord.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One record of a kind picked into the edit; false when cancelled (nothing changes then).
bool pickInto(QChar Kind, QLineEdit* Edit, QString& ID)
{
    TBaseArray chosen;
    if (!SelectBasic(Kind, QLatin1Char('0'), QString(), QString(), QString(), 0, 0, chosen) || chosen.empty())
        return false;
    // Only here does the id change. Typing over or clearing the edit later leaves the id of the
    // last pick in force.
    ID = chosen.front().SelfID.trimmed();
    Edit->setText(chosen.front().LongName);
    return true;
}

} // namespace

TfrmFilterQueryDefine::TfrmFilterQueryDefine(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmFilterQueryDefine"));
    SetCaption(QStringLiteral("查询条件定义"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name, auto pick) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(260);
        // The filter sees the edit's events before the edit does, which lets eventFilter turn
        // Enter into a pick.
        e->installEventFilter(this);
        // The edit's button opens the picker as a double-click does.
        QAction* a = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(a, &QAction::triggered, this, pick);
        return e;
    };
    LcbPickEdit1 = edit("LcbPickEdit1", [this] { PickClient(); });
    LcbPickEdit2 = edit("LcbPickEdit2", [this] { PickArea(); });
    form->addRow(QStringLiteral("单位名称："), LcbPickEdit1);
    form->addRow(QStringLiteral("地区名称："), LcbPickEdit2);
    root->addLayout(form);
    btnOK = AddOkCancelRow(this, root);
    btnCancel = findChild<QPushButton*>(QStringLiteral("btnCancel"));
    // Enter in an edit picks; only the button itself confirms.
    btnOK->setDefault(false);
    // Both flags must be off: a QPushButton in a dialog is auto-default from the start and could
    // become the default again.
    btnOK->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
    LcbPickEdit1->setFocus();
}

// After a successful pick the focus goes on to the area; a cancelled picker leaves the focus and
// the old id alone.
void TfrmFilterQueryDefine::PickClient()
{
    if (pickInto(QLatin1Char('B'), LcbPickEdit1, ClientID))
        LcbPickEdit2->setFocus();
}

void TfrmFilterQueryDefine::PickArea()
{
    if (pickInto(QLatin1Char('Z'), LcbPickEdit2, AreaID))
        btnOK->setFocus();
}

bool TfrmFilterQueryDefine::eventFilter(QObject* Watched, QEvent* Event)
{
    const bool dbl = Event->type() == QEvent::MouseButtonDblClick;
    const bool enter = Event->type() == QEvent::KeyPress
                       && (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Return || static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Enter);
    if ((dbl || enter) && (Watched == LcbPickEdit1 || Watched == LcbPickEdit2)) {
        if (Watched == LcbPickEdit1)
            PickClient();
        else
            PickArea();
        // Returning true consumes the event, so Enter doesn't travel on to the dialog's own key
        // handling.
        return true;
    }
    return TfrmBaseForm::eventFilter(Watched, Event);
}

bool ShowFilterQueryDefine(QString& ClientID, QString& AreaID)
{
    TfrmFilterQueryDefine f(QApplication::activeWindow());
    // The request carries a pointer to the form, which lives on this stack frame, so it must not
    // be kept beyond the call.
    const QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(&f)}};
    const QVariant answer = seam::askModal({QStringLiteral("ShowFilterQueryDefine"), f.windowTitle(), QString(), QString(), QString(), extra},
                                           [&f] { return QVariant(f.exec() == QDialog::Accepted); });
    if (!answer.toBool())
        return false;
    // Both ids are overwritten on acceptance, including with empty ones, so a caller's earlier
    // filter is replaced and not merged.
    ClientID = f.ClientID;
    AreaID = f.AreaID;
    return true;
}
