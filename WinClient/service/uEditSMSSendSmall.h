#pragma once
// The SMS send window: one text to a number (from a bill or query form), to the phone numbers of
// a list's grid, or to a member after a card event; or an internal message to a staff member.
// Stored texts (numbered per message mode) and the last message mode live per calling window in
// section "SMSConfig".
#include "uBaseEditForm.h"
#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QGroupBox;
class TPickEdit;
class TStringExGrid;
class TClientDataSet;

class TfrmEditSMSSendSmall : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmEditSMSSendSmall(QWidget* Parent = nullptr);

    TPickEdit* edtPerson;
    QLabel* Label_Person;
    TPickEdit* edtClient;
    QLabel* Label_Client;
    QLineEdit* edtMovePhone;
    QLabel* Label_MovePhone;
    QGroupBox* GroupBox1;
    QPlainTextEdit* mMessage;
    QComboBox* cbxGetBillMaster;
    QLabel* Label2;
    QComboBox* cbxColumn[4];
    QComboBox* cbxSendCount;
    QLabel* lblVipHint;
    QGroupBox* rgMsgMode;
    QRadioButton* rbSms;
    QRadioButton* rbInternal;
    QPushButton* bbSend;
    QPushButton* bbCancel;
    QComboBox* cbxNumber;
    QPushButton* bbSave;

    int WindowMode = 1;          // 1 single number, 2 list
    TStringExGrid* Grid = nullptr;
    QString WindowKey;
    QString RecipientID;         // staff member of an internal message
    QString DefaultText;
    bool Sent = false;
    // The bill's header fields (one row, one text field per captioned header control and
    // "操作员"); none without a bill form.
    std::unique_ptr<TClientDataSet> BillMaster;

    int MsgMode() const;
    void SetMsgMode(int Mode);   // as a click on rgMsgMode
    void ArrangeListMode();
    void LoadGridColumns();
    void ComposeFromGrid();
    void LoadStoredText();       // the text stored under the current mode and number
    void bbSaveClick();
    void bbSendClick();
    void ApplyRememberedMode();
    // Builds the header fields of a bill form and lists them in cbxGetBillMaster.
    void LoadBillMaster(QWidget* BillForm);
    // Appends " name:value" of the header field at Index of cbxGetBillMaster to the text.
    void AddBillMasterField(int Index);

    ~TfrmEditSMSSendSmall() override;

private:
    void sendSms(const QString& Text);
    void sendInternal(const QString& Text);
    void pickClient();
    void pickPerson();
    bool m_applying = false;
};

// The window in single-number mode for a grid (a query form's main grid) and a client id.
bool ShowSmsSendForBill(QWidget* BillForm, TStringExGrid* Grid, const QString& ClientID);
// The window in list mode for the phone numbers of a list's grid.
bool ShowSmsSendForGrid(TStringExGrid* Grid);
// After a member-card event: the window with the event's text for the card holder. False when
// configuration item 159 is off or the card cannot be read.
bool ComposeMemberCardSms(int CardMode, int CardID, int Event, double PointsAmount, double Amount, double GiftAmount);

// Before showing, tests may look at the window (set only by tests).
extern std::function<void(TfrmEditSMSSendSmall*)> SmsWindowShownProc;
