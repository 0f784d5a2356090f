#pragma once
// The user list "权限配置" and its dialogs: users added and deleted, the administrator renamed,
// rights edited and copied, passwords set and the accounting supervisor marked. Passwords go to
// the server only.
#include "uBaseQueryForm.h"
#include <QDialog>

class QLineEdit;
class QPushButton;
class TStringExGrid;

class TfrmUserLimitQuery : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmUserLimitQuery();
    bool LoadData() override;
    void AfterFillGrid() override;

    // The button states for a row.
    void UpdateButtons();
    void AddUser();
    void DeleteUser();
    void RenameAdministrator();
    void EditRights();
    void CopyRights();
    void SetPassword();
    void MakeSupervisor();

    QString RowPersonID(int Row) const;
    QString RowLimit(int Row) const;
    QString RowLongName(int Row) const;
    TTBItem *tbRename, *tbRights, *tbPassword, *tbSupervisor;
};

void ShowUserLimitQuery();

// "密码输入": the user's name and a typed password; true and the password on "确定".
class TfrmUserPassWord : public QDialog
{
public:
    explicit TfrmUserPassWord(const QString& UserName, QWidget* Parent = nullptr);
    QLineEdit *Name, *EditPassword;
    QPushButton *btnOK, *btnCancel;
};
bool InputUserPassword(const QString& UserName, QString& Password);

// "复制所选择用户的权限": another user's rights become the target's, stored by the server.
class TfrmSelectUserRightCopy : public QDialog
{
public:
    explicit TfrmSelectUserRightCopy(const QString& TargetPersonID, QWidget* Parent = nullptr);
    bool Load();
    // "选择": true when the rights were copied.
    bool SelectClick();
    TStringExGrid* MainGrid;
    QPushButton *btnSelect, *btnExit;

private:
    QString m_target;
    QStringList m_limits;
};
void SelectUserRightCopy(const QString& TargetPersonID);
