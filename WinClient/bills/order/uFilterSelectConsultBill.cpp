/*
 * Asks the user for a period, a supplier, a ware and a bill number, and hands the answers back as
 * strings. SelectConsultFilter is the way in: it prepares the dates, runs the dialog through
 * seam::askModal and copies the answers to the caller only after a confirmation. Within the
 * dialog, the supplier and ware edits show names while ClientID and WareID hold the matching ids,
 * set together by PickFor. The dialog stores nothing itself.
 */
#include "uFilterSelectConsultBill.h"
#include "uSeams.h"
#include "uSelectBasic.h"
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Every widget has the dialog or one of its layouts as owner and goes with it, so there is nothing
// to delete by hand.
TfrmFilterSelectConsultBill::TfrmFilterSelectConsultBill(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmFilterSelectConsultBill"));
    setWindowTitle(QStringLiteral("询价单统计表条件选择"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    StartDate = new QDateEdit(this);
    EndDate = new QDateEdit(this);
    for (QDateEdit* d : {StartDate, EndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    }
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate->setObjectName(QStringLiteral("EndDate"));
    // Builds one line edit. With picker set it also gets a button inside the edit and the event
    // filter that catches a double click, both leading to PickFor.
    auto edit = [this](const char* name, int tag, bool picker) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setProperty("Tag", tag);
        e->setMinimumWidth(220);
        if (picker) {
            QAction* a = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
            // The pointer e is captured by value because the local variable is gone when the
            // signal arrives; capturing it by reference would leave it dangling.
            connect(a, &QAction::triggered, this, [this, e] { PickFor(e); });
            e->installEventFilter(this);
            // Leaving an emptied edit forgets its id.
            connect(e, &QLineEdit::editingFinished, this, [this, e] {
                if (e->text().trimmed().isEmpty())
                    (e == EditClientName ? ClientID : WareID).clear();
            });
        }
        return e;
    };
    EditClientName = edit("EditClientName", 3, true);
    EditWareName = edit("EditWareName", 4, true);
    EditNumber = edit("EditNumber", 5, false);
    form->addRow(QStringLiteral("起始日期："), StartDate);
    form->addRow(QStringLiteral("截止日期："), EndDate);
    form->addRow(QStringLiteral("供 应 商："), EditClientName);
    form->addRow(QStringLiteral("商    品："), EditWareName);
    form->addRow(QStringLiteral("单据编号："), EditNumber);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    cmdEnsure = new QPushButton(QStringLiteral("确认"), this);
    cmdEnsure->setObjectName(QStringLiteral("cmdEnsure"));
    cmdEnsure->setToolTip(QStringLiteral("Ctrl_Enter"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Esc"));
    // Enter moves between the fields; only Ctrl+Enter or a click confirms.
    cmdEnsure->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(cmdEnsure);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);
    // accept and reject set the result of exec(), which SelectConsultFilter tests to tell a
    // confirmation from a cancel.
    connect(cmdEnsure, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFilterSelectConsultBill::PickFor(QLineEdit* Edit)
{
    // Any edit other than EditClientName is taken as the ware edit, so this must be called only
    // with one of the two picker edits.
    const bool supplier = Edit == EditClientName;
    TBaseArray chosen;
    const bool picked = supplier ? SelectBasic(QLatin1Char('B'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, chosen, 2)
                                 : SelectBasic(QLatin1Char('P'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 8, chosen);
    // A cancelled or empty choice leaves both the shown name and the stored id as they were.
    // Otherwise only the first record counts, and id and name are set together so they stay a
    // pair.
    if (!picked || chosen.empty())
        return;
    (supplier ? ClientID : WareID) = chosen.front().SelfID.trimmed();
    Edit->setText(chosen.front().LongName);
}

bool TfrmFilterSelectConsultBill::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && (o == EditClientName || o == EditWareName)) {
        PickFor(static_cast<QLineEdit*>(o));
        // Returning true consumes the double click, so the edit does not also select a word in its
        // text.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TfrmFilterSelectConsultBill::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Tested before plain Enter, because otherwise Ctrl+Enter would open a picker or move the
    // focus instead of confirming.
    if (enter && (e->modifiers() & Qt::ControlModifier)) {
        accept();
        return;
    }
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        // Enter in the supplier or ware edit opens its picker and leaves the focus there, even
        // when a name is already filled in; in the other fields it moves on. With a button
        // focused, Enter goes to QDialog, as do Esc and the remaining keys.
        if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit && (edit == EditClientName || edit == EditWareName))
            PickFor(edit);
        else
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The dates are read as the starting period and overwritten on confirmation. The other three are
// output only: earlier values are not shown in the dialog. On a cancel all five stay untouched and
// the result is false.
bool SelectConsultFilter(QString& FirstDate, QString& LastDate, QString& ClientID, QString& WareID, QString& Number)
{
    const QDate today = seam::now().date();
    // Ten characters cover yyyy-MM-dd, so a time after the date does not make it invalid.
    QDate first = QDate::fromString(FirstDate.left(10), Qt::ISODate), last = QDate::fromString(LastDate.left(10), Qt::ISODate);
    if (!first.isValid() || !last.isValid()) {
        // One unreadable date replaces both, so a given date is never paired with a default. If
        // today is 10 March, the period becomes 8 to 10 March, three days with both ends.
        first = today.addDays(-2);
        last = today;
    }
    seam::ModalRequest req{QStringLiteral("SelectConsultFilter"), QStringLiteral("询价单统计表条件选择"), QString(), QString(), QString(),
                           {{QStringLiteral("first"), first.toString(Qt::ISODate)}, {QStringLiteral("last"), last.toString(Qt::ISODate)}}};
    const QVariantMap a = seam::askModal(req, [&] {
                              TfrmFilterSelectConsultBill f(QApplication::activeWindow());
                              f.StartDate->setDate(first);
                              f.EndDate->setDate(last);
                              if (f.exec() != QDialog::Accepted)
                                  return QVariant(QVariantMap{});
                              // The edit texts are tested again here, so an id is returned only
                              // while a name stands beside it, without relying on editingFinished
                              // having cleared it.
                              return QVariant(QVariantMap{{QStringLiteral("first"), f.StartDate->date().toString(Qt::ISODate)},
                                                          {QStringLiteral("last"), f.EndDate->date().toString(Qt::ISODate)},
                                                          {QStringLiteral("client"), f.EditClientName->text().trimmed().isEmpty() ? QString() : f.ClientID},
                                                          {QStringLiteral("ware"), f.EditWareName->text().trimmed().isEmpty() ? QString() : f.WareID},
                                                          {QStringLiteral("number"), f.EditNumber->text().trimmed()}});
                          })
                              .toMap();
    // A cancel yields an empty map, so the presence of "first" is the sign of a confirmation; an
    // accepted answer must therefore always contain that key.
    if (!a.contains(QStringLiteral("first")))
        return false;
    FirstDate = a.value(QStringLiteral("first")).toString();
    LastDate = a.value(QStringLiteral("last")).toString();
    ClientID = a.value(QStringLiteral("client")).toString();
    WareID = a.value(QStringLiteral("ware")).toString();
    Number = a.value(QStringLiteral("number")).toString();
    return true;
}
