#pragma once
// "备份与恢复账套": backs the current account set up into the server's backup folder, restores a
// backup file as a new account set, deletes backup files and opens the folder; in the demo mode
// it restores a demo set from the server's "Demo" folder (the login wizard's 演示账套).
#include "uBaseForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TStringExGrid;

class TfrmDataBackup : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmDataBackup(const QString& Mode, QWidget* Parent = nullptr);
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QPlainTextEdit *Memo1, *Memo2;
    QLineEdit *edtBackupFile, *edtRestoreZT, *edtDataRestoreDB;
    TStringExGrid* MainGrid;
    QPushButton *bbYes, *bbCancel, *bbDelete, *bbDirection;

    // Fills the grid from the folder; false when the server does not match the client.
    bool LoadBackupList();
    void bbYesClick();
    bool BackupData();
    bool RestoreData();
    void MainGridClick();
    void bbDeleteClick();
    void bbDirectionClick();
    // Puts the page of the mode in front (as showing the dialog does).
    void ShowModePage();
    QString Folder() const { return m_folder; }
    int Succeeded() const { return m_success; }
    QString SelectedFileName() const;

private:
    void pageChanged();
    QString m_mode;
    QString m_folder;
    int m_success = 0;
};

// Opens the dialog in mode "B", "R" or "DEMO"; 1 when its last backup or restore succeeded.
int ShowDataBackup(const QString& Mode);
