#pragma once
// "用户密码输入": a user chosen by name or code and his password, checked by the server. In the
// switch mode the session becomes that user's; in the verifying mode (a signature) only the
// session's own operator is confirmed and nothing changes.
#include <QDialog>
#include <QList>
#include <QVariantMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmEditCheckLoginUser : public QDialog
{
public:
    TfrmEditCheckLoginUser(bool Verifying, QWidget* Parent = nullptr);
    ~TfrmEditCheckLoginUser() override;

    // The login users; false when they could not be read (the dialog is then not shown).
    bool LoadUsers();
    void SetNameMode(bool Names);
    bool NameMode() const { return m_nameMode; }
    // Leaving the code: the name of the code, or the warning and the focus back.
    bool edtPersonIDExit();
    void bbOKClick();

    QString PersonID;   // the confirmed user
    QComboBox* cbxUser;
    QLineEdit *edtPersonID, *edtPersonName, *edtPassword;
    QLabel* lblUser;
    QToolButton* sbModeChange;
    QPushButton *bbOK, *bbCancel;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int chosenRow() const;
    bool m_verifying;
    bool m_nameMode = true;
    QList<QVariantMap> m_rows;
};

// Switches the session to another operator; true when done.
bool ChangeOperator();
// Confirms a user's password; with OwnOnly only the session's own operator (a signature, the
// session stays as it is). True and PersonID when confirmed.
bool VerifyUserPassword(QString& PersonID, bool OwnOnly = true);
