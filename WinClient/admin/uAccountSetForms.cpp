/*
 * Two modal dialogs collect a database administrator's login and have the server create or delete
 * an account set. Each constructor builds its widgets in code, wires the buttons and the Enter
 * chain, then runs FormCreate and puts the focus in the password box. The confirm handler checks
 * the input, sends the request through serverResult and turns the integer answer into a message.
 * Only an answer of 0 closes the dialog as accepted; after a failure it stays open with the input
 * kept. The two Show functions at the end run the dialogs.
 */
#include "uAccountSetForms.h"
#include "Dispatch.h"
#include "uAdminCommon.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kOk = QStringLiteral("myok");

// Puts the label in column 0 and the edit in column 1 of the given row. Both get box as parent, so
// Qt deletes them with the dialog and the returned pointer must not be deleted by the caller.
QLineEdit* addEdit(QWidget* box, QGridLayout* g, int row, const QString& label, const QString& text = QString())
{
    auto* e = new QLineEdit(text, box);
    g->addWidget(new QLabel(label, box), row, 0);
    g->addWidget(e, row, 1);
    return e;
}

// The stretch comes first and takes the spare width, which pushes both buttons to the right. The
// layout has no parent here; the caller's addLayout takes ownership of it.
QHBoxLayout* buttonRow(QPushButton* a, QPushButton* b)
{
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(a);
    h->addWidget(b);
    return h;
}

// The server's answer; -9 when the call itself failed.
template<class... A>
int serverResult(int disp, const A&... a)
{
    // The call writes its answer into r through Var, which is always the last argument. Starting
    // at -9 keeps an unanswered call apart from 0, which the callers read as success.
    QVariant r = -9;
    if (!DataModule1)
        return -9;
    DataModule1->Call(disp, a..., Var(r));
    return r.toInt();
}

} // namespace

// The handlers and the Enter chain use the member pointers, so the widgets are created before
// anything is connected. The focus is set after FormCreate, and it goes to the password because
// the account name is already filled in.
TfrmCreateDataBase::TfrmCreateDataBase(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmCreateDataBase"));
    setWindowTitle(QStringLiteral("创建账套"));
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(box);
    UserName_Edit = addEdit(box, g, 0, QStringLiteral("管理员账号："), QStringLiteral("sa"));
    Pass_Edit = addEdit(box, g, 1, QStringLiteral("管理员密码："));
    Pass_Edit->setEchoMode(QLineEdit::Password);
    ztname_Edit = addEdit(box, g, 2, QStringLiteral("账套名称："));
    dbname_edit = addEdit(box, g, 3, QStringLiteral("数据库名称："));
    // A set the network reaches always has an administrator's password of its own: the server
    // creates none without it.
    SetPass_Edit = addEdit(box, g, 5, QStringLiteral("账套管理员密码："));
    SetPass_Edit->setEchoMode(QLineEdit::Password);
    // The limit matches the 25 characters named in the message for answer -4 in CreateDataBase;
    // change the two together.
    SetPass_Edit->setMaxLength(25);
    Label6 = new QLabel(QStringLiteral("注意：数据库名称不能以数字开头，尽量使用汉字！"), box);
    Label6->setStyleSheet(QStringLiteral("color: maroon"));
    g->addWidget(Label6, 4, 0, 1, 2);
    bbYes = new QPushButton(QStringLiteral("确定(&S)"), this);
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    auto* v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(buttonRow(bbYes, bbCancel));
    // The database name follows the set's name until it is edited itself.
    connect(ztname_Edit, &QLineEdit::textEdited, dbname_edit, &QLineEdit::setText);
    ChainEnterKey({UserName_Edit, Pass_Edit, ztname_Edit, dbname_edit, bbYes});
    connect(bbYes, &QPushButton::clicked, this, [this] { bbYesClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    Pass_Edit->setFocus();
}

// Checks run from missing input to a bad name, and each failure returns before anything is sent.
// The dialog is accepted only when CreateDataBase reports success, so the user can correct a value
// and try again.
void TfrmCreateDataBase::bbYesClick()
{
    // The fallback has to come before the checks, because the copied name must pass them too. With
    // the set name "2024A" and no database name, "2024A" is copied and then refused for its
    // leading digit. A name made of blanks is not empty here, so it is not replaced but is caught
    // by the trimmed test below.
    if (dbname_edit->text().isEmpty())
        dbname_edit->setText(ztname_Edit->text());
    if (UserName_Edit->text().trimmed().isEmpty() || ztname_Edit->text().trimmed().isEmpty() || dbname_edit->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("管理员账号、账套名称和数据库名称都不能为空！"), kOk);
        return;
    }
    if (StartsWithDigit(dbname_edit->text())) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("数据库名称不能使用以数字开头的字符串，请重新输入！"), kOk);
        dbname_edit->setFocus();
        return;
    }
    if (CreateDataBase())
        accept();
}

bool TfrmCreateDataBase::CreateDataBase()
{
    // Declared outside the try block because the switch after it needs the value.
    int result;
    try {
        // The cursor object ends with the try block, also when the call raises, so the normal
        // pointer is back before any of the messages below appears.
        TWaitCursor wait;
        result = serverResult(disp::CreateAccountSetWithPassword, EditionCode, UserName_Edit->text(), Pass_Edit->text(), dbname_edit->text(),
                              ztname_Edit->text(), EditionCode, SetPass_Edit->text());
    } catch (const std::exception&) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("创建账套失败!"), kOk, QString(), QStringLiteral("info"));
        return false;
    }
    // Answers with a known cause get their own text, and some also move the focus to a field to
    // correct. Everything else, including the -9 of serverResult, ends in the general failure
    // message. Only 0 returns true, which is what lets bbYesClick close the dialog.
    switch (result) {
    case -222:
        ShowMsg(QStringLiteral("错误"), QStringLiteral("用户名或密码不正确,创建账套失败!"), kOk, QString(), QStringLiteral("stop"));
        Pass_Edit->setFocus();
        return false;
    case -2:
        ShowMsg(QStringLiteral("错误"),
                QStringLiteral("数据库中可能已经存在名为[") + dbname_edit->text() + QStringLiteral("]的账套,请重新命名后再试一次!"), kOk,
                QString(), QStringLiteral("stop"));
        Pass_Edit->setFocus();
        return false;
    // The server gives this answer for the set's own administrator password, not for the database
    // login, so the focus goes to SetPass_Edit.
    case -4:
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请输入账套管理员密码(不超过25个字符)！"), kOk, QString(), QStringLiteral("info"));
        SetPass_Edit->setFocus();
        return false;
    case -201:
        ShowMsg(QStringLiteral("提示"), QStringLiteral("你当前连接的服务端和客户端不对应.请关闭所有服务端,再从新启动对应的服务端!"), kOk,
                QString(), QStringLiteral("info"));
        return false;
    case 0: ShowMsg(QStringLiteral("提示"), QStringLiteral("创建账套成功!"), kOk, QString(), QStringLiteral("info")); return true;
    default: ShowMsg(QStringLiteral("提示"), QStringLiteral("创建账套失败!"), kOk, QString(), QStringLiteral("info")); return false;
    }
}

// The set is known by two keys: the backup request uses m_dbName, while the deletion uses m_id.
// Both must describe the same account set, and nothing here compares them.
TfrmDeleteDataBase::TfrmDeleteDataBase(int AccountSetID, const QString& DatabaseName, QWidget* Parent)
    : TfrmBaseForm(Parent), m_id(AccountSetID), m_dbName(DatabaseName)
{
    setObjectName(QStringLiteral("frmDeleteDataBase"));
    setWindowTitle(QStringLiteral("删除账套"));
    auto* box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(box);
    Memo1 = new QPlainTextEdit(box);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("账套被删除之后不能恢复，您确定要删除吗？\n您必须具有SQLServer管理员的权限才能删除。\n请输入管理员账号和密码："));
    Memo1->setFixedHeight(70);
    g->addWidget(Memo1, 0, 0, 1, 2);
    UserName_Edit = addEdit(box, g, 1, QStringLiteral("管理员账号："), QStringLiteral("sa"));
    Pass_Edit = addEdit(box, g, 2, QStringLiteral("管理员密码："));
    Pass_Edit->setEchoMode(QLineEdit::Password);
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    auto* v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(buttonRow(BitBtn1, BitBtn2));
    // The memo only shows the warning. Without this redirect it would be a stop for the keyboard
    // focus ahead of the account name.
    PassFocusOn(Memo1, UserName_Edit);
    ChainEnterKey({UserName_Edit, Pass_Edit, BitBtn1});
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
    Pass_Edit->setFocus();
}

// Asks for a backup and then for the deletion, in that order. Only the account name is required
// here; an empty password is sent as it is and left for the server to judge.
void TfrmDeleteDataBase::BitBtn1Click()
{
    if (UserName_Edit->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("管理员账号不能为空！"), kOk);
        return;
    }
    // One try block covers both calls, so an exception during the backup request skips the
    // deletion as well.
    try {
        // The client's own copy first; the server takes its safety copy as well and deletes
        // nothing without it (-4).
        const QString file = QStringLiteral("DEL_") + m_dbName + QStringLiteral("_") + seam::now().date().toString(QStringLiteral("yyyyMMdd"));
        // For a database "Shop" on 31 January 2024 the file is "DEL_Shop_20240131". A second
        // attempt on the same day therefore asks for the same name and can be answered with -1.
        // The user must then agree to go on without a new copy; any other reply leaves before the
        // deletion is sent, with the dialog still open.
        const int backup = serverResult(disp::BackupDatabase, EditionCode, m_dbName, file, QStringLiteral("Backup"));
        if (backup == -1
            && !AskYes(QStringLiteral("提示"), QStringLiteral("服务器上存在同名的备份文件，是否忽略备份强制删除！"), QString(),
                       QStringLiteral("stop")))
            return;
        const int result = serverResult(disp::DeleteAccountSet, UserName_Edit->text(), Pass_Edit->text(), m_id);
        // Success alone accepts the dialog. A wrong password (-2) puts the focus back in its
        // field, and the other failures leave the dialog as it was for another try.
        switch (result) {
        case 0:
            ShowMsg(QStringLiteral("提示"), QStringLiteral("删除账套成功!"), kOk, QString(), QStringLiteral("info"));
            accept();
            return;
        case -2:
            ShowMsg(QStringLiteral("错误"), QStringLiteral("管理员密码不对,删除账套失败!"), kOk, QString(), QStringLiteral("stop"));
            Pass_Edit->setFocus();
            return;
        case -3:
            ShowMsg(QStringLiteral("提示"), QStringLiteral("账套正在被其他用户使用，删除账套失败!"), kOk, QString(), QStringLiteral("info"));
            return;
        case -4:
            ShowMsg(QStringLiteral("提示"), QStringLiteral("删除前的安全备份没有成功，账套没有删除!"), kOk, QString(), QStringLiteral("info"));
            return;
        default: ShowMsg(QStringLiteral("提示"), QStringLiteral("删除账套失败!"), kOk, QString(), QStringLiteral("info")); return;
        }
    } catch (const std::exception&) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("删除账套失败!"), kOk, QString(), QStringLiteral("info"));
    }
}

// The dialog lives on the stack and exec blocks until it closes. The outcome is not passed on, so
// a caller cannot tell creation from cancelling.
void ShowCreateDataBase()
{
    TfrmCreateDataBase f;
    f.exec();
}

void ShowDeleteDataBase(int AccountSetID, const QString& DatabaseName)
{
    TfrmDeleteDataBase f(AccountSetID, DatabaseName);
    f.exec();
}
