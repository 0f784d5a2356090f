#pragma once
// The operator's own password, "修改密码": the old one, the new one and its confirmation, handed
// to the server, which checks the old one and stores the new one.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmEditModifyPassWord : public QDialog
{
public:
    explicit TfrmEditModifyPassWord(QWidget* parent = nullptr);
    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *Button1, *Button2;
    bool Changed() const { return m_changed; }
    // "确认": the confirmation checked, the change asked of the server, the outcome told.
    void Button1Click();

private:
    bool m_changed = false;
};

// The dialog, modal; true when the password was changed.
bool ShowModifyPassword();
