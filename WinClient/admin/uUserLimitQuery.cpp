/*
 * Lists the users and changes them, their rights and their passwords. Apart from the
 * administrator's new name, which is written by an SQL statement, the changes go through userOp,
 * which sends a numbered operation to the server. The actions on a listed user take the ID from
 * the current row's link grid, and the user "00000" is treated as the administrator, with rules of
 * its own in nearly every action. Two dialogs serve the form: one asks for a password, the other
 * picks a user whose rights are copied to the current one.
 */
#include "uUserLimitQuery.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAdminData.h"
#include "uDataModule.h"
#include "uInputDialogs.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uUserMightLimit.h"
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kUserModule = 574;
// The same ID is also written out in BaseFilter and in the SQL of RenameAdministrator, so the
// three must agree.
const QString kAdmin = QStringLiteral("00000");

void tell(const QString& Text, const QString& Title = QStringLiteral("提示信息"))
{
    ShowMsg(Title, Text, QStringLiteral("myok"));
}

// The operations used are 1 add, 2 set password, 3 store rights, 4 delete and 5 make supervisor.
// Text1 carries the rights and Text2 the password, and the other operations leave both empty. A
// negative result is a failure; -9 also stands for a missing data module or a call that did not
// get through.
int userOp(int Op, const QString& Person, const QString& Text1, const QString& Text2)
{
    int result = -9;
    if (!DataModule1
        || !DataModule1->TryCall(disp::UserRightOperation, GetOperatorID(), GetCompanyID(), Op, Person, Text1, Text2, Var(result)))
        return -9;
    return result;
}

} // namespace

TfrmUserLimitQuery::TfrmUserLimitQuery()
{
    setObjectName(QStringLiteral("frmUserLimitQuery"));
    FormTitle = QStringLiteral("权限配置");
    QueryOptions = qoLoadOnShow;
    ColumnCount = 4;
    const char* caps[4] = {"行号", "用户简名", "用户编号", "用户全名"};
    const char* fields[4] = {"", "ShortName", "CodeName", "LongName"};
    for (int i = 0; i < 4; ++i) {
        ColCaptions[size_t(i)] = QString::fromUtf8(caps[i]);
        ColFieldNames[size_t(i)] = QString::fromUtf8(fields[i]);
        ColDataTypes[size_t(i)] = dpString;
    }
    // RowPersonID and RowLimit read these link columns by number, so their order is fixed.
    LinkColumnCount = 2;
    LinkFieldNames[0] = QStringLiteral("PersonID");
    LinkFieldNames[1] = QStringLiteral("LIMIT");
    setProperty("EscCloses", true);
    TreeMode = false;
    // The administrator's row only for the administrator.
    if (GetOperatorID() != kAdmin)
        BaseFilter = QStringLiteral("PersonID <> '00000'");
    tbAdd->setVisible(true);
    tbDel->setVisible(true);
    tbCopy->setVisible(true);
    tbCopy->setText(QStringLiteral("复制"));
    // The new names point to existing toolbar items of the base form. Text, visibility and enabled
    // state set through either name change the same button.
    tbRename = tbEdit;
    tbRename->setText(QStringLiteral("更名"));
    tbRename->setVisible(true);
    tbRights = tbDetail;
    tbRights->setText(QStringLiteral("权限"));
    tbRights->setVisible(true);
    tbPassword = tbJob;
    tbPassword->setText(QStringLiteral("密码"));
    tbPassword->setVisible(true);
    tbSupervisor = tbCheck;
    tbSupervisor->setText(QStringLiteral("会计主管"));
    tbSupervisor->setVisible(true);
    connect(tbAdd, &QAction::triggered, this, [this] { AddUser(); });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteUser(); });
    connect(tbRename, &QAction::triggered, this, [this] { RenameAdministrator(); });
    connect(tbRights, &QAction::triggered, this, [this] { EditRights(); });
    connect(tbCopy, &QAction::triggered, this, [this] { CopyRights(); });
    connect(tbPassword, &QAction::triggered, this, [this] { SetPassword(); });
    connect(tbSupervisor, &QAction::triggered, this, [this] { MakeSupervisor(); });
    MainGrid->OnDblClick = [this] { EditRights(); };
    // UpdateButtons reads the grid's current row, so it is queued to run after the selection
    // handler has returned. Called directly, it could still see the row being left.
    MainGrid->OnSelectCell = [this](int, int, bool&) { QMetaObject::invokeMethod(this, [this] { UpdateButtons(); }, Qt::QueuedConnection); };
}

bool TfrmUserLimitQuery::LoadData()
{
    int result = -9;
    QueryDataSet->Close();
    // A refused call returns before the dataset is opened, and the false result reports the
    // failure to the base form.
    if (!DataModule1->TryCall(disp::OpenOperators, GetOperatorID(), ::GetCompanyID(), Var(result)) || result < 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(QueryDataSet);
}

void TfrmUserLimitQuery::AfterFillGrid()
{
    TfrmBaseQueryForm::AfterFillGrid();
    // The grid has at least 28 rows including the titles, so with five users rows 6 to 27 are
    // empty. Such a row can be the current one, which is why the actions test for an empty ID.
    if (MainGrid->RowCount() < 28)
        MainGrid->SetRowCount(28);
    UpdateButtons();
}

// Trimmed, so that blanks around a stored ID do not spoil the comparisons with kAdmin and with
// picked IDs.
QString TfrmUserLimitQuery::RowPersonID(int Row) const { return MainGrid->LinkGrid()->Cells(0, Row).trimmed(); }
QString TfrmUserLimitQuery::RowLimit(int Row) const { return MainGrid->LinkGrid()->Cells(1, Row); }
QString TfrmUserLimitQuery::RowLongName(int Row) const { return MainGrid->Cells(3, Row); }

void TfrmUserLimitQuery::UpdateButtons()
{
    // An empty row counts as not being the administrator, so rights and copy stay enabled there
    // and their methods do the check. The password and supervisor buttons are not switched here.
    const bool admin = RowPersonID(MainGrid->Row()) == kAdmin;
    const bool online = OnlineMode();
    tbRename->setEnabled(online && admin);
    tbRights->setEnabled(online && !admin);
    tbCopy->setEnabled(online && !admin);
    tbAdd->setEnabled(online);
    tbDel->setEnabled(online);
}

void TfrmUserLimitQuery::AddUser()
{
    tbAddClick();
    TPickRequest req;
    req.Kind = QLatin1Char('E');
    req.Mode = QLatin1Char('0');
    QList<TPickedRecord> picked;
    // The selection function is a hook that may be unset, so it is tested before it is called.
    // Without a pick nothing happens, and of several picks only the first is used.
    if (!SelectBasicProc || !SelectBasicProc(req, picked) || picked.isEmpty())
        return;
    const QString id = picked.first().SelfID.trimmed();
    // The grid is searched first, so a user already listed gets a clear message and no server call
    // is made. The empty rows at the end do no harm, as their ID is empty.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (RowPersonID(r) == id) {
            tell(QStringLiteral("该用户已经存在!"));
            return;
        }
    if (userOp(1, id, QString(), QString()) < 0) {
        tell(QStringLiteral("添加用户失败，请稍后重试！"));
        return;
    }
    PostRefresh();
}

void TfrmUserLimitQuery::DeleteUser()
{
    tbDelClick();
    const int row = MainGrid->Row();
    const QString id = RowPersonID(row);
    // The administrator is tested before the empty row, because this refusal is explained while an
    // empty row is passed over silently.
    if (id == kAdmin) {
        tell(QStringLiteral("超级用户不能删除！"));
        return;
    }
    if (id.isEmpty())
        return;
    if (!AskYes(QStringLiteral("提示信息"), QStringLiteral("是否删除\"") + RowLongName(row) + QStringLiteral("\"这个用户！"),
                QString(), QStringLiteral("question")))
        return;
    if (userOp(4, id, QString(), QString()) < 0) {
        tell(QStringLiteral("删除失败，请检查网络是否连接正常！"));
        return;
    }
    PostRefresh();
}

void TfrmUserLimitQuery::RenameAdministrator()
{
    const int row = MainGrid->Row();
    if (RowPersonID(row) != kAdmin)
        return;
    QString name = RowLongName(row);
    // A result other than 1, or a name of blanks only, leaves the grid and the database unchanged.
    if (InputStringBox(2, QStringLiteral("超级用户更名"), QStringLiteral("请输入新的名称："), name) != 1 || name.trimmed().isEmpty())
        return;
    MainGrid->SetCells(3, row, name);
    // The name is typed text placed inside a statement, so it goes through Lit to become an SQL
    // literal. Joined in raw, a quote in it would end the string early.
    const int r = services::ExecSQLOnly(QStringLiteral("UPDATE AAAAADG SET LongName = ") + services::Lit(name)
                                        + QStringLiteral(" WHERE SelfID = '00000'"));
    if (r < 0)
        tell(QStringLiteral("超级用户更名失败！"), QStringLiteral("提示"));
}

void TfrmUserLimitQuery::EditRights()
{
    const int row = MainGrid->Row();
    const QString id = RowPersonID(row);
    // The disabled button does not cover this case, since a double click on the row also leads
    // here.
    if (id == kAdmin) {
        tell(QStringLiteral("超级用户具有全部权限！"));
        return;
    }
    if (id.isEmpty())
        return;
    QString rights;
    // The string starts empty, and if it is still empty afterwards there is nothing to store. An
    // empty rights string is therefore not sent to the server from here.
    EditUserRights(RowLongName(row), RowLimit(row), rights);
    if (rights.isEmpty())
        return;
    if (userOp(3, id, rights, QString()) < 0) {
        tell(QStringLiteral("权限更新失败,请检查网络是否连接正常！"));
        return;
    }
    PostRefresh();
}

void TfrmUserLimitQuery::CopyRights()
{
    tbCopyClick();
    const QString id = RowPersonID(MainGrid->Row());
    if (id.isEmpty() || id == kAdmin)
        return;
    // The dialog reports no result, so the list is refreshed whether or not rights were copied.
    SelectUserRightCopy(id);
    PostRefresh();
}

void TfrmUserLimitQuery::SetPassword()
{
    const int row = MainGrid->Row();
    const QString id = RowPersonID(row);
    // Only an empty row is refused; the administrator's password can be set here like that of
    // other users.
    if (id.isEmpty())
        return;
    QString password;
    if (!InputUserPassword(RowLongName(row), password))
        return;
    // The password travels in the second text, the reverse of the rights operation. The result is
    // kept because -2, a password that is too long, gets its own message.
    const int r = userOp(2, id, QString(), password);
    if (r < 0) {
        // A refused password must not pass for a stored one.
        tell(r == -2 ? QStringLiteral("密码不能超过25个字符，密码设置失败！") : QStringLiteral("密码设置失败，请检查网络是否连接正常！"));
        return;
    }
    PostRefresh();
}

void TfrmUserLimitQuery::MakeSupervisor()
{
    const QString id = RowPersonID(MainGrid->Row());
    if (id.isEmpty())
        return;
    // UpdateButtons does not disable this button for the administrator, so the refusal has to be
    // made here.
    if (id == kAdmin) {
        tell(QStringLiteral("系统管理员不能被设为会计主管"), QStringLiteral("提示"));
        return;
    }
    userOp(5, id, QString(), QString());
    PostRefresh();
}

void ShowUserLimitQuery()
{
    auto* f = new TfrmUserLimitQuery;
    // Qt deletes the form once it is closed, so the pointer is neither kept nor freed here.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(kUserModule, QString(), QString(), QString());
}

// ---- password input ----------------------------------------------------------------------------

TfrmUserPassWord::TfrmUserPassWord(const QString& UserName, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmUserPassWord"));
    setWindowTitle(QStringLiteral("密码输入"));
    auto* form = new QFormLayout;
    Name = new QLineEdit(UserName, this);
    // The name only shows whose password is being set and cannot be edited.
    Name->setReadOnly(true);
    Name->setEnabled(false);
    EditPassword = new QLineEdit(this);
    EditPassword->setEchoMode(QLineEdit::Password);
    // The same limit is named in SetPassword's message for result -2, so the two should change
    // together. The field stops longer input before the server has to refuse it.
    EditPassword->setMaxLength(25);
    form->addRow(QStringLiteral("职员："), Name);
    form->addRow(QStringLiteral("密码："), EditPassword);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOK->setDefault(true);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnOK);
    b->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(b);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Password is written only after "确定", so a cancelled dialog leaves the caller's string as it was.
// The text is handed over as typed, without trimming.
bool InputUserPassword(const QString& UserName, QString& Password)
{
    TfrmUserPassWord f(UserName);
    if (f.exec() != QDialog::Accepted)
        return false;
    Password = f.EditPassword->text();
    return true;
}

// ---- rights copy -------------------------------------------------------------------------------

TfrmSelectUserRightCopy::TfrmSelectUserRightCopy(const QString& TargetPersonID, QWidget* Parent)
    : QDialog(Parent), m_target(TargetPersonID.trimmed())
{
    setObjectName(QStringLiteral("frmSelectUserRightCopy"));
    setWindowTitle(QStringLiteral("复制所选择用户的权限"));
    MainGrid = new TStringExGrid(this);
    MainGrid->SetColCount(3);
    // The link grid holds each row's person ID, written by Load and tested by SelectClick, so it
    // must exist before Load runs.
    MainGrid->SetCreateLinkGrid(true);
    MainGrid->SetReadOnly(true);
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    MainGrid->SetCells(0, 0, QStringLiteral("序号"));
    MainGrid->SetCells(1, 0, QStringLiteral("用户编号"));
    MainGrid->SetCells(2, 0, QStringLiteral("用户全名"));
    MainGrid->SetColWidths(1, 100);
    MainGrid->SetColWidths(2, 200);
    btnSelect = new QPushButton(QStringLiteral("选择"), this);
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnSelect);
    b->addWidget(btnExit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(MainGrid, 1);
    v->addLayout(b);
    resize(420, 460);
    connect(btnSelect, &QPushButton::clicked, this, [this] { SelectClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a row does the same as the "选择" button, with the same checks.
    MainGrid->OnDblClick = [this] { SelectClick(); };
}

bool TfrmSelectUserRightCopy::Load()
{
    QList<QVariantMap> rows;
    if (!LoadOperatorRows(rows))
        return false;
    QList<QVariantMap> shown;
    for (const QVariantMap& r : rows) {
        const QString id = r.value(QStringLiteral("PersonID")).toString().trimmed();
        // The target is left out because copying its own rights would change nothing, and the
        // administrator is no source either. IDs are compared trimmed on both sides.
        if (id != m_target && id != kAdmin)
            shown << r;
    }
    // One row more than the users, for the titles, and at least 28: five users give 28 rows, forty
    // give 41.
    MainGrid->SetRowCount(qMax(28, int(shown.size()) + 1));
    m_limits.clear();
    // The grid row and m_limits are filled in the same pass, so grid row i + 1 belongs to
    // m_limits[i]. Reordering one without the other would copy another user's rights.
    for (int i = 0; i < shown.size(); ++i) {
        MainGrid->SetCells(0, i + 1, QString::number(i + 1));
        MainGrid->SetCells(1, i + 1, shown[i].value(QStringLiteral("CodeName")).toString());
        MainGrid->SetCells(2, i + 1, shown[i].value(QStringLiteral("LongName")).toString());
        MainGrid->LinkGrid()->SetCells(0, i + 1, shown[i].value(QStringLiteral("PersonID")).toString().trimmed());
        m_limits << shown[i].value(QStringLiteral("LIMIT")).toString();
    }
    return true;
}

bool TfrmSelectUserRightCopy::SelectClick()
{
    const int row = MainGrid->Row();
    // Excludes the title row and the empty rows at the end. With three users rows 1 to 3 pass and
    // row 4 is refused, which also keeps the index row - 1 inside m_limits.
    if (row < 1 || row > m_limits.size() || MainGrid->LinkGrid()->Cells(0, row).isEmpty())
        return false;
    // Stored through the rights operation, so the server checks the string and the right.
    if (userOp(3, m_target, m_limits[row - 1], QString()) < 0)
        return false;
    // Reached only when the server has accepted the rights. After a refusal the dialog stays open
    // and another user can be chosen.
    ShowMsg(QStringLiteral("提示"), QStringLiteral("权限复制完成！"), QStringLiteral("myok"));
    accept();
    return true;
}

void SelectUserRightCopy(const QString& TargetPersonID)
{
    TfrmSelectUserRightCopy f(TargetPersonID);
    // If the user list cannot be loaded, the dialog is not shown at all.
    if (f.Load())
        f.exec();
}
