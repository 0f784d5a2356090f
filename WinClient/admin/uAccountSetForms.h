#pragma once
// Creating and deleting account sets from the login wizard: "创建账套" and "删除账套". Both ask
// for the server administrator's name and password; the server does the work.
#include "uBaseForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmCreateDataBase : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmCreateDataBase(QWidget* Parent = nullptr);
    QLineEdit *UserName_Edit, *Pass_Edit, *ztname_Edit, *dbname_edit, *SetPass_Edit;
    QLabel* Label6;
    QPushButton *bbYes, *bbCancel;
    void bbYesClick();
    // Sends the creation and answers its result; true when the set was created.
    bool CreateDataBase();
};

class TfrmDeleteDataBase : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmDeleteDataBase(int AccountSetID, const QString& DatabaseName, QWidget* Parent = nullptr);
    QLineEdit *UserName_Edit, *Pass_Edit;
    QPlainTextEdit* Memo1;
    QPushButton *BitBtn1, *BitBtn2;
    void BitBtn1Click();

private:
    int m_id;
    QString m_dbName;
};

void ShowCreateDataBase();
void ShowDeleteDataBase(int AccountSetID, const QString& DatabaseName);
