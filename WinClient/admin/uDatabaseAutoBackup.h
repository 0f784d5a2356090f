#pragma once
// The automatic backup at the program's close and from the command 自动备份: old ".DB" backups
// are deleted by age, then the account set is backed up in the small waiting window
// "账套自动备份". Ages and the schedule count by the server's date.
#include "uBaseForm.h"

class QLabel;
class QProgressBar;
class QTimer;
class TProgressThread;

class TfrmDatabaseAutoBackup : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmDatabaseAutoBackup(QWidget* Parent = nullptr);
    ~TfrmDatabaseAutoBackup() override;
    QLabel *Label1, *Label2;
    QProgressBar* BackupProgress;
    QTimer* Timer1;
    TProgressThread* Thread;
    bool Succeeded() const { return m_success; }
    // The backup itself: the file of this minute into the server's backup folder.
    void RunBackup();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_success = false;
};

// Deletes the ".DB" backups older than "AutoDelBackupDay" days; false only when the server does
// not match the client.
bool DeleteOldBackups();
// Deletes old backups and backs up now; true when the backup was made.
bool RunAutoBackup();
// The backup of the schedule ("AutoBackupDay", "AutoBackupTime", "LastBakupDate"); true when a
// backup was made now.
bool RunScheduledAutoBackup();
