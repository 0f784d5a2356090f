#pragma once
// The SMS settings dialog: send mode, gateway address and account, signature, and tests of the
// gateway (balance query, a test message) with the values as they stand in the edits.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmSetHttpSmsCenter : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetHttpSmsCenter(QWidget* Parent = nullptr);

    QComboBox* cbxSMSMode;
    QComboBox* edtSmsURL;
    QLineEdit* edtUserAccount;
    QLineEdit* edtUserPwd;
    QLineEdit* edtUserID;
    QLineEdit* edtUserSign;
    QPushButton* bbYes;
    QPushButton* bbCancel;
    QLineEdit* Edit1;
    QPlainTextEdit* Memo1;
    QPushButton* bbQueryTotal;
    QPushButton* bbSendMessage;
    QLineEdit* edtReturnError;

    bool Saved() const { return m_saved; }

    void cbxSMSModeChange();
    void bbYesClick();
    void bbQueryTotalClick();
    void bbSendMessageClick();

private:
    void showAnswer(bool Ok, const QString& Answer, const QString& Reason);
    bool m_saved = false;
    bool m_loading = true;
};

// Shows the dialog modally; True when the settings were saved at least once while it was open.
bool ShowSmsCenterSetup();
