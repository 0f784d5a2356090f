/*
 * Backs up the logged-in account set in a window that starts the work by itself once shown, and
 * decides when that is due. Showing the window starts a one-shot timer, whose timeout resumes the
 * progress thread and calls RunBackup, which closes the window with the result. RunAutoBackup and
 * RunScheduledAutoBackup both call DeleteOldBackups first and stop if it returns false. After a
 * successful backup they store the server's date in "LastBakupDate", which the schedule reads next
 * time.
 */
#include "uDatabaseAutoBackup.h"
#include "Dispatch.h"
#include "uAdminCommon.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uProgressThread.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kOk = QStringLiteral("myok");
}

TfrmDatabaseAutoBackup::TfrmDatabaseAutoBackup(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmDatabaseAutoBackup"));
    setWindowTitle(QStringLiteral("账套自动备份"));
    // Customized hints without a close button leave RunBackup to end the window through done().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label1 = new QLabel(QStringLiteral("正在进行系统自动备份，可能要花半分钟到1分钟时间。"), this);
    Label2 = new QLabel(QStringLiteral("请等候..."), this);
    BackupProgress = new QProgressBar(this);
    BackupProgress->setRange(0, 100);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1);
    // The timeout must come once per showing, since each one runs a whole backup.
    Timer1->setSingleShot(true);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Label2);
    v->addWidget(BackupProgress);
    Thread = new TProgressThread(BackupProgress);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Thread->Resume();
        RunBackup();
    });
    FormCreate();
}

TfrmDatabaseAutoBackup::~TfrmDatabaseAutoBackup()
{
    // The thread is joined before the bar it posts to goes.
    Thread->Terminate();
    delete Thread;
}

void TfrmDatabaseAutoBackup::showEvent(QShowEvent* e)
{
    TfrmBaseForm::showEvent(e);
    // The timer puts the backup off until the event loop runs; called directly from here, it would
    // block before the window had finished showing.
    Timer1->start();
}

void TfrmDatabaseAutoBackup::RunBackup()
{
    // The start value -9 remains when there is no data module or the call fails, so both end in
    // the general error message below.
    int result = -9;
    {
        TWaitCursor wait;
        QVariant r = -9;
        const QString file = AutoBackupFileName(LoginAccountSetName(), seam::now());
        if (DataModule1 && DataModule1->TryCall(disp::BackupDatabase, EditionCode, GetLoginDBName(), file, QStringLiteral("Backup"), Var(r)))
            result = r.toInt();
        // The thread stops before the bar is set to its maximum, so that its steps do not go on
        // moving a finished bar.
        Thread->Suspend();
        if (result == 0)
            BackupProgress->setValue(BackupProgress->maximum());
    }
    // Answer 0 is success, -1 has its own text about a file of the same name, and -201 closes the
    // window as failed without a message.
    if (result == -1)
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("服务器上存在同名的备份文件！\n\r请更换备份文件名称或者在数据恢复功能中删除该备份文件！"), kOk);
    else if (result != 0 && result != -201)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("备份账套时发生未知错误，请与开发商联系解决！"), kOk);
    m_success = result == 0;
    done(m_success ? QDialog::Accepted : QDialog::Rejected);
}

bool DeleteOldBackups()
{
    const int limit = ServerConfigInt(QStringLiteral("AutoDelBackupDay"), 30);
    // A limit of 0 or less turns the deletion off. This and an unreadable folder still return
    // true, so the backup that follows is not held up.
    if (limit <= 0 || !DataModule1)
        return true;
    QVariant answer;
    if (!DataModule1->TryCall(disp::GetServerFolder, EditionCode, GetServerBackupDir(), Var(answer)))
        return true;
    const TBackupListing l = ParseBackupListing(answer);
    if (l.Mismatch) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("你当前连接的服务端和客户端不对应，不能备份数据！"), kOk);
        return false;
    }
    // Ages count from the server's date: a business date set ahead would make every backup old.
    for (const QString& name : OldBackupsToDelete(l.Files, GetServerDateTime(), limit)) {
        QVariant r = -9;
        // The answer to a deletion is not looked at: one file that cannot be deleted stops neither
        // the others nor the backup.
        DataModule1->TryCall(disp::BackupDatabase, EditionCode, QStringLiteral("[#Delete#]"), name, QStringLiteral("Backup"), Var(r));
    }
    return true;
}

namespace {

bool backupInWindow()
{
    bool ok;
    {
        TfrmDatabaseAutoBackup f;
        f.exec();
        ok = f.Succeeded();
    }
    return ok;
}

void noteBackupDay()
{
    SetServerConfig(QStringLiteral("LastBakupDate"), GetServerDateTime().date().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("上次备份时间"));
}

} // namespace

bool RunAutoBackup()
{
    if (!DeleteOldBackups())
        return false;
    const bool ok = backupInWindow();
    if (ok)
        noteBackupDay();
    return ok;
}

bool RunScheduledAutoBackup()
{
    const QDateTime now = GetServerDateTime();
    const int interval = ServerConfigInt(QStringLiteral("AutoBackupDay"), -1);
    const QString time = ServerConfigText(QStringLiteral("AutoBackupTime"));
    // This first decision is used only for TimeReached, so before the set time no file is deleted
    // and the last backup date is not even read.
    if (!ScheduledBackupDecision(interval, time, QString(), now).TimeReached)
        return false;
    if (!DeleteOldBackups())
        return false;
    const TScheduleDecision d = ScheduledBackupDecision(interval, time, ServerConfigText(QStringLiteral("LastBakupDate")), now);
    // ResetLast stores today's date even when no backup is due now, which changes what the next
    // call compares with.
    if (d.ResetLast)
        noteBackupDay();
    if (!d.Due)
        return false;
    const bool ok = backupInWindow();
    if (ok)
        noteBackupDay();
    return ok;
}
