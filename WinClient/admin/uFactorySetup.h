#pragma once
// "恢复出厂设置": resets this client's grid layouts and print styles, shrinks the account set's
// log, repairs the master-data class counts, deletes empty stock rows and clears the offline copy.
#include "uBaseForm.h"

class QPushButton;

class TfrmFactorySetup : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmFactorySetup(QWidget* Parent = nullptr);
    QPushButton *bbFactoryGrid, *bbFactoryPrint, *bbClearLog, *bbBasicClassCheck, *bbDeleteWareCheck, *bbDelOfflineData, *tbExit;
    void bbFactoryGridClick();
    void bbFactoryPrintClick();
    void bbClearLogClick();
    void bbBasicClassCheckClick();
    void bbDeleteWareCheckClick();
    void bbDelOfflineDataClick();

private:
    void resetFile(QPushButton* Button, const QString& FileName);
    void repair(QPushButton* Button, int Kind);
};

void ShowFactorySetup();
