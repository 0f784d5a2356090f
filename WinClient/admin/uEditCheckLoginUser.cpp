/*
 * Asks for a user and a password and has the server check them, either to switch the session or
 * only to confirm someone. The callers construct the dialog with the wanted mode, call LoadUsers
 * and then run it; m_rows holds the users, and chosenRow turns either kind of input into an index
 * into it. bbOKClick sends that row's PersonID with the password and accepts only on the answer 0.
 * In the switch mode it also copies the row's fields into the data module and the global price
 * modes.
 */
#include "uEditCheckLoginUser.h"
#include "Dispatch.h"
#include "uAdminData.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uLoginGlobals.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TfrmEditCheckLoginUser::TfrmEditCheckLoginUser(bool Verifying, QWidget* Parent) : QDialog(Parent), m_verifying(Verifying)
{
    setObjectName(QStringLiteral("frmEditCheckLoginUser"));
    setWindowTitle(QStringLiteral("用户密码输入"));
    auto* g = new QGridLayout(this);
    lblUser = new QLabel(QStringLiteral("名称"), this);
    cbxUser = new QComboBox(this);
    edtPersonID = new QLineEdit(this);
    edtPersonName = new QLineEdit(this);
    edtPersonName->setReadOnly(true);
    sbModeChange = new QToolButton(this);
    sbModeChange->setText(QStringLiteral("F1"));
    sbModeChange->setToolTip(QStringLiteral("改变登陆模式(F1)"));
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setMaxLength(25);
    auto* who = new QHBoxLayout;
    who->addWidget(cbxUser, 1);
    who->addWidget(edtPersonID);
    who->addWidget(edtPersonName, 1);
    who->addWidget(sbModeChange);
    g->addWidget(lblUser, 0, 0);
    g->addLayout(who, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("密码"), this), 1, 0);
    g->addWidget(edtPassword, 1, 1);
    bbOK = new QPushButton(QStringLiteral("确定(&S)"), this);
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(bbOK);
    b->addWidget(bbCancel);
    g->addLayout(b, 2, 0, 1, 2);
    setMinimumWidth(340);
    connect(bbOK, &QPushButton::clicked, this, [this] { bbOKClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbModeChange, &QToolButton::clicked, this, [this] { SetNameMode(!m_nameMode); });
    // With the focus already on bbCancel no check is made, so leaving with a wrong code typed
    // brings no warning. An empty code is passed over too.
    connect(edtPersonID, &QLineEdit::editingFinished, this, [this] {
        if (!bbCancel->hasFocus() && !edtPersonID->text().isEmpty())
            edtPersonIDExit();
    });
    // The last used mode comes from the client's ini file, with names as the default. Only the
    // exact text "True" selects names, and the destructor writes it back in that spelling.
    SetNameMode(ReadClientIni(QStringLiteral("LoginUserMode"), QStringLiteral("True"), QStringLiteral("ClientConfig")) == QLatin1String("True"));
}

// The mode is stored however the dialog ended, so switching it and then cancelling still counts
// for next time.
TfrmEditCheckLoginUser::~TfrmEditCheckLoginUser()
{
    WriteClientIni(QStringLiteral("LoginUserMode"), m_nameMode ? QStringLiteral("True") : QStringLiteral("False"), QStringLiteral("ClientConfig"));
}

bool TfrmEditCheckLoginUser::LoadUsers()
{
    if (!LoadLoginUserRows(m_rows))
        return false;
    cbxUser->clear();
    // The items go in the order of m_rows and no row is skipped, because chosenRow uses the box's
    // index directly as the row number. Sorting or filtering the box would pick another user's
    // row.
    for (const QVariantMap& r : m_rows)
        cbxUser->addItem(r.value(QStringLiteral("eLongName")).toString());
    cbxUser->setCurrentIndex(0);
    edtPassword->clear();
    return true;
}

void TfrmEditCheckLoginUser::SetNameMode(bool Names)
{
    m_nameMode = Names;
    cbxUser->setVisible(Names);
    edtPersonID->setVisible(!Names);
    edtPersonName->setVisible(!Names);
    lblUser->setText(Names ? QStringLiteral("名称") : QStringLiteral("编号"));
}

// In the code mode the first row whose code matches wins, ignoring case and outer blanks: " a01"
// finds "A01". The result is -1 when no code matches or, in the name mode, when the box is empty.
int TfrmEditCheckLoginUser::chosenRow() const
{
    if (m_nameMode)
        return cbxUser->currentIndex();
    const QString code = edtPersonID->text().trimmed();
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(QStringLiteral("eCodeName")).toString().trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TfrmEditCheckLoginUser::edtPersonIDExit()
{
    const int i = chosenRow();
    if (i >= 0) {
        edtPersonName->setText(m_rows[i].value(QStringLiteral("eLongName")).toString());
        return true;
    }
    edtPersonName->clear();
    ShowMsg(QStringLiteral("警告"), QStringLiteral("没用此编号,请重新输入！"), QStringLiteral("myok"), QString(), QStringLiteral("warning"));
    edtPersonID->setFocus();
    return false;
}

void TfrmEditCheckLoginUser::bbOKClick()
{
    const int i = chosenRow();
    // Without a valid row nothing is sent to the server. In the code mode edtPersonIDExit gives
    // the warning and puts the focus back; in the name mode the click simply has no effect.
    if (i < 0 || i >= m_rows.size()) {
        if (!m_nameMode)
            edtPersonIDExit();
        return;
    }
    const QVariantMap& row = m_rows[i];
    const QString person = row.value(QStringLiteral("PersonID")).toString().trimmed();
    int result = -9;
    bool reached = false;
    if (m_verifying) {
        QString token = QString::fromLatin1(disp::kVerifyOnly);
        // The kVerifyOnly token goes in with the call and marks it as a check only, in contrast to
        // VerifyLogin in the other branch.
        reached = DataModule1 && DataModule1->TryCall(disp::VerifyPassword, person, edtPassword->text(), Var(token), Var(result));
    } else {
        // The server's session becomes the new operator's; the token lets a reconnect keep him.
        reached = DataModule1 && DataModule1->VerifyLogin(person, edtPassword->text(), result);
    }
    // A call that did not get through and a refused password end alike: the dialog stays open with
    // the focus in the password, and neither PersonID nor the operator's fields have changed.
    if (!reached || result != 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("密码输入错误,请重输一次!"), QStringLiteral("myok"));
        edtPassword->setFocus();
        return;
    }
    PersonID = person;
    // These values must change together, as they all describe the operator now in the session:
    // identity, price modes and rights. A mere verification skips the whole block and leaves them
    // with the current operator.
    if (!m_verifying) {
        DataModule1->OperatorID = person;
        DataModule1->OperatorName = row.value(QStringLiteral("eLongName")).toString();
        DataModule1->OperatorCode = row.value(QStringLiteral("eCodeName")).toString();
        RetailPriceMode = row.value(QStringLiteral("RetailPriceMode")).toInt();
        SalePriceMode = row.value(QStringLiteral("SalePriceMode")).toInt();
        DataModule1->LimitString = row.value(QStringLiteral("LIMIT")).toString();
        LoadCompanyIdentity();
    }
    accept();
}

void TfrmEditCheckLoginUser::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        SetNameMode(!m_nameMode);
        return;
    }
    // Enter moves to the next field like Tab, where QDialog would press its default button. On the
    // two buttons it is passed on, so there it still clicks.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !bbOK->hasFocus() && !bbCancel->hasFocus()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The switch itself happens in bbOKClick before the dialog closes; the return value only reports
// it.
bool ChangeOperator()
{
    TfrmEditCheckLoginUser f(false);
    if (!f.LoadUsers())
        return false;
    return f.exec() == QDialog::Accepted;
}

// The caller's PersonID is written only after an accepted dialog; a failed load or a cancel leaves
// it as it was.
bool VerifyUserPassword(QString& PersonID, bool OwnOnly)
{
    TfrmEditCheckLoginUser f(OwnOnly);
    if (!f.LoadUsers())
        return false;
    if (f.exec() != QDialog::Accepted)
        return false;
    PersonID = f.PersonID;
    return true;
}
