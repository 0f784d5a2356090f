/*
 * Shows the backup files of a server folder and lets the user back up the current account set,
 * restore a file under a new name or delete one. ShowDataBackup reads the listing, picks the page
 * for the mode and runs the dialog. The confirm button acts on the visible page, records the
 * outcome and reads the listing again. The grid is the shared state: it supplies the names already
 * taken for a backup and the file for a restore or a deletion.
 */
#include "uDataBackup.h"
#include "Dispatch.h"
#include "uAdminCommon.h"
#include "uBaseForm.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kOk = QStringLiteral("myok");

// The box belongs to the given parent widget, which frees it.
QPlainTextEdit* memo(QWidget* parent, const QString& text)
{
    auto* m = new QPlainTextEdit(text, parent);
    m->setReadOnly(true);
    m->setFixedHeight(80);
    return m;
}

} // namespace

TfrmDataBackup::TfrmDataBackup(const QString& Mode, QWidget* Parent) : TfrmBaseForm(Parent), m_mode(Mode)
{
    setObjectName(QStringLiteral("frmDataBackup"));
    setWindowTitle(QStringLiteral("备份与恢复账套"));
    MainGrid = new TStringExGrid(this);
    MainGrid->setObjectName(QStringLiteral("MainGrid"));
    MainGrid->SetColCount(2);
    MainGrid->SetRowCount(7);
    MainGrid->SetFixedRows(1);
    MainGrid->SetCells(0, 0, QStringLiteral("备份文件名称"));
    MainGrid->SetCells(1, 0, QStringLiteral("备份文件日期"));
    MainGrid->SetColWidths(0, 220);
    MainGrid->SetColWidths(1, 160);
    MainGrid->setMinimumHeight(150);

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    auto* g1 = new QGridLayout(TabSheet1);
    Memo1 = memo(TabSheet1, QStringLiteral("数据备份功能将把当前账套的数据备份在服务端上的BACKUP\n目录中。\n备份成功以后，您可以把BACKUP目录中的文件拷贝到软盘中，\n或刻录到光盘中永久的保存起来。"));
    g1->addWidget(Memo1, 0, 0, 1, 2);
    edtBackupFile = new QLineEdit(TabSheet1);
    g1->addWidget(new QLabel(QStringLiteral("备份文件名："), TabSheet1), 1, 0);
    g1->addWidget(edtBackupFile, 1, 1);
    PageControl1->addTab(TabSheet1, QStringLiteral("数据备份"));
    TabSheet2 = new QWidget;
    auto* g2 = new QGridLayout(TabSheet2);
    Memo2 = memo(TabSheet2, QStringLiteral("数据恢复功能把当前选中的备份文件恢复到指定的账套名中，\n请您在“恢复账套名”编辑框中录入恢复后新的账套名。"));
    g2->addWidget(Memo2, 0, 0, 1, 2);
    edtRestoreZT = new QLineEdit(TabSheet2);
    edtDataRestoreDB = new QLineEdit(TabSheet2);
    g2->addWidget(new QLabel(QStringLiteral("恢复账套名称："), TabSheet2), 1, 0);
    g2->addWidget(edtRestoreZT, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("恢复数据库名："), TabSheet2), 2, 0);
    g2->addWidget(edtDataRestoreDB, 2, 1);
    PageControl1->addTab(TabSheet2, QStringLiteral("数据恢复"));

    bbYes = new QPushButton(QStringLiteral("确定(&S)"), this);
    bbCancel = new QPushButton(QStringLiteral("取消"), this);
    bbDelete = new QPushButton(QStringLiteral("删除备份"), this);
    bbDirection = new QPushButton(QStringLiteral("转到目录"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbDelete);
    buttons->addWidget(bbDirection);
    buttons->addStretch();
    buttons->addWidget(bbYes);
    buttons->addWidget(bbCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(MainGrid);
    v->addWidget(PageControl1);
    v->addLayout(buttons);

    // Proposes the account-set name and today's date: a set named Shop on 5 March 2024 gives
    // "Shop20240305.DB". The user may change it.
    edtBackupFile->setText(LoginAccountSetName() + seam::now().date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".DB"));
    if (m_mode == QLatin1String("DEMO")) {
        setWindowTitle(QStringLiteral("恢复演示账套"));
        bbDelete->hide();
        // The folder chosen here is used for the listing, the restore path and the open-folder
        // button alike, so the demo mode needs no other path handling.
        m_folder = GetServerAppDir() + QStringLiteral("\\") + QStringLiteral("Demo");
    } else {
        m_folder = GetServerBackupDir();
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    connect(bbYes, &QPushButton::clicked, this, [this] { bbYesClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbDelete, &QPushButton::clicked, this, [this] { bbDeleteClick(); });
    connect(bbDirection, &QPushButton::clicked, this, [this] { bbDirectionClick(); });
    MainGrid->OnClick = [this] { MainGridClick(); };
    resize(460, 420);
    FormCreate();
}

// The demo mode offers the restore page alone, mode "R" starts on it with both pages available,
// and any other mode starts on the backup page.
void TfrmDataBackup::ShowModePage()
{
    if (m_mode == QLatin1String("DEMO")) {
        PageControl1->setCurrentWidget(TabSheet2);
        PageControl1->setTabVisible(0, false);
    } else {
        PageControl1->setCurrentWidget(m_mode == QLatin1String("R") ? TabSheet2 : TabSheet1);
    }
    // Called directly because no signal comes when the wanted page is already the current one, and
    // the button would keep its initial caption.
    pageChanged();
}

void TfrmDataBackup::pageChanged()
{
    bbYes->setText(PageControl1->currentWidget() == TabSheet1 ? QStringLiteral("备份") : QStringLiteral("恢复"));
}

// Refills the grid from the server's folder listing. It returns false only when the answer says
// that server and client do not match; an empty folder is a success with blank rows.
bool TfrmDataBackup::LoadBackupList()
{
    // Old rows are emptied first, because a shorter listing would otherwise leave earlier file
    // names in the rows below it.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        MainGrid->ClearRow(r);
    QVariant answer;
    if (DataModule1)
        DataModule1->Call(disp::GetServerFolder, EditionCode, m_folder, Var(answer));
    const TBackupListing l = ParseBackupListing(answer);
    if (l.Mismatch) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("你当前连接的服务端和客户端不对应，不能备份数据！"), kOk);
        MainGrid->SetRowCount(7);
        return false;
    }
    MainGrid->SetRowCount(BackupGridRows(int(l.Files.size())));
    for (int i = 0; i < l.Files.size(); ++i) {
        // Row 0 holds the captions, so file 0 goes to row 1.
        MainGrid->SetCells(0, i + 1, l.Files[i].Name);
        MainGrid->SetCells(1, i + 1, l.Files[i].Date);
    }
    return true;
}

// Gives an empty text for the header row, for no selection and for a blank padding row.
QString TfrmDataBackup::SelectedFileName() const
{
    const int r = MainGrid->Row();
    return r >= 1 ? MainGrid->Cells(0, r).trimmed() : QString();
}

// The outcome is overwritten on each run, so a failed restore after a successful backup leaves 0.
// The listing is read again even after a failure.
void TfrmDataBackup::bbYesClick()
{
    const bool ok = PageControl1->currentWidget() == TabSheet1 ? BackupData() : RestoreData();
    m_success = ok ? 1 : 0;
    LoadBackupList();
}

// Checks the typed name against the grid's rows before the server is asked, so the check is as
// fresh as the last LoadBackupList. Only a result of 0 counts as success.
bool TfrmDataBackup::BackupData()
{
    QStringList listed;
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        listed << MainGrid->Cells(0, r);
    const QString refusal = CheckBackupFileName(edtBackupFile->text(), listed);
    if (!refusal.isEmpty()) {
        // The title depends on how the refusal text begins, so rewording the empty-name message in
        // CheckBackupFileName would change the title too.
        ShowMsg(refusal.startsWith(QStringLiteral("备份文件名不能为空")) ? QStringLiteral("提示信息") : QStringLiteral("提示"), refusal, kOk);
        edtBackupFile->setFocus();
        return false;
    }
    // Starts as a failure code, so an answer that is never filled in is not taken for the success
    // value 0.
    QVariant r = -9;
    {
        // The inner block ends the wait cursor before the result message opens.
        TWaitCursor wait;
        DataModule1->Call(disp::BackupDatabase, EditionCode, GetLoginDBName(), edtBackupFile->text(), QStringLiteral("Backup"), Var(r));
    }
    const auto m = BackupResultMessage(r.toInt());
    ShowMsg(m.first, m.second, kOk);
    return r.toInt() == 0;
}

// Both names must be filled in and the database name must not begin with a digit; "2024Shop" is
// refused and "Shop2024" passes. The user confirms after these checks, and only then is the server
// called.
bool TfrmDataBackup::RestoreData()
{
    if (edtRestoreZT->text().trimmed().isEmpty() || edtDataRestoreDB->text().trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("恢复账套名称和恢复数据库名称都不能为空！"), kOk);
        return false;
    }
    if (StartsWithDigit(edtDataRestoreDB->text())) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("恢复数据库名称不能使用以数字开头的字符串，请重新输入！"), kOk);
        edtDataRestoreDB->setFocus();
        return false;
    }
    const QString path = m_folder + QStringLiteral("\\") + SelectedFileName();
    if (ShowMsg(QStringLiteral("提示信息"), QStringLiteral("请确定是否要恢复数据？"), QStringLiteral("myokcancel")) != kOk)
        return false;
    QVariant r = -9;
    try {
        TWaitCursor wait;
        // The database name and the account-set name are separate arguments with the file path
        // between them, so their order matters.
        DataModule1->Call(disp::RestoreDatabase, EditionCode, edtDataRestoreDB->text(), path, edtRestoreZT->text(), QStringLiteral("Backup"),
                          Var(r));
    } catch (const std::exception& e) {
        // The wait cursor is already gone here, since leaving the try block destroys it. The error
        // becomes a message and a false result, so bbYesClick still records the failure and
        // refreshes the list.
        ShowMsg(QStringLiteral("错误"),
                QStringLiteral("恢复数据时发生未知错误！%1错误信息： %2 ").arg(QStringLiteral("\r"), QString::fromUtf8(e.what())), kOk, QString(),
                QStringLiteral("stop"));
        return false;
    }
    ShowMsg(QStringLiteral("提示信息"), RestoreResultMessage(r.toInt(), path), kOk);
    return r.toInt() == 0;
}

// On the restore page a click proposes both names from the selected file: "Shop20240305.DB" gives
// "Shop20240305". On the backup page it leaves the fields alone.
void TfrmDataBackup::MainGridClick()
{
    if (PageControl1->currentWidget() != TabSheet2)
        return;
    QString name = SelectedFileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The last dot is used, so "a.b.DB" becomes "a.b". A name without a dot, or with its only dot
    // in front, stays whole.
    if (dot > 0)
        name = name.left(dot);
    edtRestoreZT->setText(name);
    // Only the database name is held to the byte limit; the account-set name keeps its full
    // length.
    edtDataRestoreDB->setText(FirstBytes(name, kMaxBackupNameBytes));
}

void TfrmDataBackup::bbDeleteClick()
{
    const QString name = SelectedFileName();
    if (name.isEmpty())
        return;
    if (ShowMsg(QStringLiteral("提示"), QStringLiteral("你确定要删除选中的备份文件吗？"), QStringLiteral("myokcancel")) != kOk)
        return;
    QVariant r = -9;
    // Deletion goes through the same server call as a backup: the marker takes the place of the
    // database name, and the file name says what to delete.
    DataModule1->Call(disp::BackupDatabase, EditionCode, QStringLiteral("[#Delete#]"), name, QStringLiteral("Backup"), Var(r));
    ShowMsg(QStringLiteral("提示"), DeleteBackupMessage(r.toInt()), kOk);
    LoadBackupList();
}

// The folder is a path on the server, while ShellOpen runs on this machine, so a failure gets a
// message telling the user to do this on the server.
void TfrmDataBackup::bbDirectionClick()
{
    if (!ShellOpen(m_folder))
        AdminMessageBox(QStringLiteral("错误"), QStringLiteral("打开备份目录出错，网络版请在服务器上执行该操作。"), QStringLiteral("error"));
}

// Returns 0 without showing the dialog when the server does not match the client; otherwise it
// returns the dialog's recorded outcome after it closes.
int ShowDataBackup(const QString& Mode)
{
    TfrmDataBackup f(Mode);
    if (!f.LoadBackupList())
        return 0;
    f.ShowModePage();
    f.exec();
    return f.Succeeded();
}
