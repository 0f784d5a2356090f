#pragma once
// The popup of an unread internal message: bottom-right of the work area, on top, closed after
// 10 seconds or by 退出; closing marks the message read. A message about a bill offers the bill
// (view only) through the "OpenBillView" entry.
#include "uBaseForm.h"
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TClientDataSet;

class TfrmPopupSystemMessage : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmPopupSystemMessage(const QString& PersonID, QWidget* Parent = nullptr);

    QLineEdit* edtSoPersonName;
    QLineEdit* edtSendDateTime;
    QPlainTextEdit* mMsgContent;
    QPushButton* bbShowBill;
    QPushButton* bbExit;
    QTimer* TimerClose;
    TClientDataSet* QueryDataSet;

    // Loads the person's oldest unread message; false (the window left empty) when none came.
    bool LoadMessage();
    int IndexID() const { return m_indexId; }
    void bbShowBillClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString m_personId;
    int m_indexId = 0, m_billId = 0, m_billType = 0;
};

// True when the person has an unread message. A failing call closes the connection (the next
// call connects anew) and answers False.
bool HasPopupMessage(const QString& PersonID);
// Shows the person's unread message, when there is one, in a new popup (not modal); the popup.
TfrmPopupSystemMessage* ShowPopupSystemMessage(const QString& PersonID);

// The memo text of a message: "label: text" and an empty line per item whose label is filled.
QString PopupMessageText(const QStringList& Labels, const QStringList& Texts);
