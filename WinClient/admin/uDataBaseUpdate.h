#pragma once
// "系统升级": brings an older account set up to this client's version by having the server run its
// upgrade packages, tables first, then the procedures, with a progress bar that a progress thread
// moves while the server works. The log-in sequence opens it when the set's version differs.
#include "uBaseForm.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TProgressThread;

class TfrmDataBaseUpdate : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmDataBaseUpdate(QWidget* Parent = nullptr);
    ~TfrmDataBaseUpdate() override;
    QLabel* lblContents;
    QPlainTextEdit* Memo1;
    QProgressBar* UpdateProgress;
    QPushButton *bbUpgrade, *bbExit;
    TProgressThread* Thread;
    int Mode = 1;
    bool Success = false;
    QString Version;   // the version text last read from the server
    void bbUpgradeClick();
    void UpgradeTables();
    void UpgradeProcedures();

private:
    // Runs the phase's three packages, each while the one before answered 0; then reads the
    // setting again: true when it equals the client's version.
    bool runPhase(const QStringList& Packages, const QString& Setting, const QString& FailCaption, const QString& FailText);
};

// Mode 1: tables, then procedures. True when both versions equal the client's afterwards.
bool ShowDataBaseUpdate(int Mode);
