#pragma once
// The call log ("来电管理"): the calls of a period, newest first, and, while the window is open
// and the voice box is usable, the calls coming in (polled every 200 ms), offered in a popup per
// channel (TfrmClueOnMsg) or answered automatically. Without the driver it is a plain call log.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"
#include "uCallerIdMonitor.h"
#include <QMap>
#include <QPointer>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class TPickEdit;

class TfrmClueOnMsg : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmClueOnMsg(const QString& Number, const QString& LinkMan, int Channel, const QString& KindText, const QString& ClientName);
    QLabel* lbTelephone;
    QLabel* lbLinkName;
    QLabel* lbClientName;
    QLabel* lbClientType;
    QPushButton* AgreeBt;
    QPushButton* RefuseBt;
    int Channel;
    // The answer: true 接听, false 拒绝.
    std::function<void(int Channel, bool Answer)> Answered;
};

class TfrmIncomingTelegramInfoForm : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { cTime = 1, cNumber, cLinkMan, cLine, cIntend, cClient, cRemark, cPerson, cCount };
    TfrmIncomingTelegramInfoForm(bool VoiceBox);
    ~TfrmIncomingTelegramInfoForm() override;

    bool VoiceBoxEnabled;
    TCallerIdMonitor Monitor;
    QTimer* GetEventTimer;
    QString PeriodStart, PeriodEnd;   // [start, end) of the list
    QMap<int, QPointer<TfrmClueOnMsg>> Popups;

    // The edit panel of the selected call.
    QLineEdit* edtTelephone;
    QLineEdit* edtLinkMan;
    QLineEdit* edtDateTimes;
    QComboBox* edtIntend;
    QLineEdit* edtRemark;
    TPickEdit* edtClientName;
    TPickEdit* edtPerson;
    QRadioButton* rbClient;
    QRadioButton* rbContact;
    QPushButton* UpdateBt;
    QPushButton* DeleteBt;
    QPushButton* SimulateBt;
    int RecordID = 0;

    // The caller's client, read-only: page 基本信息 with the OtherOperate buttons, page 其他信息.
    QTabWidget* ClientPages;
    QLineEdit *LongNameEdit, *ShortNameEdit, *ClientTypeEdit, *TelephoneEdit, *MovePhone, *FaxEdit, *LinkManEdit,
        *PostalcodeEdit, *AreaEdit, *AddressEdit;
    QLineEdit *BankEdit, *TaxEdit, *HttpEdit, *EmailEdit, *ServerAreaEdit;
    QPlainTextEdit* RemarkMemo;
    // The client's business, each behind its module's view right; enabled only for 正式单位.
    QGroupBox* OtherOperate;
    QList<QPushButton*> OtherButtons;
    // Loads a client (type 1) or CRM contact (type 2) into the pages; false when not found (the
    // pages stay as they were).
    bool LoadClientData(int ClientType, const QString& ClientID);
    void ClearClientData();
    // Runs button Index of OtherOperate for the current client.
    void OtherOperateClick(int Index);
    QString CurrentClientID() const { return m_clientId; }

    // Loads a grid row into the edit panel.
    void SelectRow(int Row);
    // 保存: the loaded call changed (the list shows it once stored); 删除: the loaded call removed.
    void UpdateBtClick();
    void DeleteBtClick();
    // The grid's menu: 回拨来电 dials the selected call's number on a free line; 停止拨号 and
    // 挂断电话 act on the line it was dialled on. Disabled without the voice box.
    QAction* miCallBack;
    QAction* miStopDial;
    QAction* miHangUp;
    void CallBackClick();
    void StopDialClick();
    void HangUpClick();
    // 模拟来电: the caller of the number in the panel, offered as a call on line 2; nothing stored.
    void SimulateCall();

    bool LoadData() override;
    // One tick of the event timer.
    void PollStep();
    // The list for a period given as dates (the end date included).
    bool QueryPeriod(const QDate& Start, const QDate& End);
    // 查询: the period dialog, then the list of that period.
    void QueryClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildEditPanel();
    QWidget* buildClientPages(QWidget* Parent);
    void pickClient();
    void pickPerson();
    QString m_clientId, m_personId;
    QHash<int, int> m_dialledChannel; // record id → line
    int selectedChannel() const;
};

// Opens the call log; false when the driver is there but cannot be loaded or started.
TfrmIncomingTelegramInfoForm* ShowIncomingTelegramInfo(int RightModule);
