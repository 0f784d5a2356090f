/*
 * Takes the old password, the new one and its repeat, and has the server change the password of
 * the operator held in DataModule1. The two new entries are compared locally first, so a mismatch
 * costs no server call. The server's code then becomes an outcome that decides the message and
 * whether the dialog closes, and ShowModifyPassword reads the changed flag once exec has returned.
 */
#include "uEditModifyPassWord.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uModifyPasswordRules.h"
#include "uShowMsg.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxPassword = 25;

QLineEdit* passwordEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(kMaxPassword);
    return e;
}

} // namespace

TfrmEditModifyPassWord::TfrmEditModifyPassWord(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditModifyPassWord"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* form = new QFormLayout;
    Edit1 = passwordEdit(this);
    Edit2 = passwordEdit(this);
    Edit3 = passwordEdit(this);
    form->addRow(QStringLiteral("旧密码："), Edit1);
    form->addRow(QStringLiteral("新密码："), Edit2);
    form->addRow(QStringLiteral("确认密码："), Edit3);
    Button1 = new QPushButton(QStringLiteral("确认"), this);
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    setMinimumWidth(300);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditModifyPassWord::Button1Click()
{
    const QString mismatch = CheckNewPasswordConfirmation(Edit2->text(), Edit3->text());
    if (!mismatch.isEmpty()) {
        ShowMsg(QStringLiteral("提示"), mismatch, QStringLiteral("myok"));
        Edit3->setFocus();
        return;
    }
    // Starts at a code that OutcomeOfOwnPasswordChange does not list, so an answer left unwritten
    // ends as the general failure and not as the 0 of success.
    int result = -9;
    // The null test comes first, so a missing data module gives reached = false instead of a
    // dereference.
    const bool reached = DataModule1
                         && DataModule1->TryCall(disp::ChangeOwnPassword, DataModule1->OperatorID, Edit1->text(), Edit2->text(), Var(result));
    const TPasswordChangeOutcome o = OutcomeOfOwnPasswordChange(reached, result);
    m_changed = o.Changed;
    if (o.StayOpen) {
        ShowMsg(QStringLiteral("提示"), o.Message, QStringLiteral("myok"));
        Edit1->setFocus();
        return;
    }
    // The dialog closes before the message is shown; it still exists then, because exec cannot
    // return until this handler has finished.
    if (o.Changed)
        accept();
    else
        reject();
    ShowMsg(QStringLiteral("提示"), o.Message, QStringLiteral("myok"));
}

bool ShowModifyPassword()
{
    TfrmEditModifyPassWord f;
    f.exec();
    return f.Changed();
}
