#pragma once
// The editors of the after-sale records the record list opens: `TfrmEditCallService` (complaint
// and feedback, kind "C"), `TfrmEditTestBug` (product problem, kind "B") and
// `TfrmEditAfterSaleService` (after-sale repair, kind "S"). Each loads the list's current row
// when changing, picks clients, wares and staff through the master-data picker and saves through
// its server method; a refused save keeps the editor open with what was typed.
#include "uBaseEditForm.h"
#include <QDate>
#include <QTime>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class TClientDataSet;
class TPickEdit;
class TPrintPopupMenu;
class TStringExGrid;

// A date with a check box: unchecked means no date.
class TCheckDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TCheckDateEdit(const QString& Name, QWidget* Parent);
    QCheckBox* Check;
    QDateEdit* Edit;
    bool Checked() const;
    void SetChecked(bool On);
    QDate Date() const;
    void SetDate(const QDate& D);
};

// What the source-bill picker hands back for a service-call bill.
struct TServiceCallBill
{
    qint64 BillID = 0;
    QString ClientID, ClientName, PersonID, PersonName, ServeRequire, ServeMethod, CustomerIdea, ServeMemo;
};

// The parts both record editors (C and B) share: source bill, staff and ware pickers, two times.
class TfrmEditServiceBase : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    TfrmEditServiceBase(const QString& Kind, QWidget* Parent);

    QString Kind;
    int Mode = 1;
    TClientDataSet* DataSet = nullptr;
    qint64 IndexID = 0;
    qint64 ServerBillID = 0;
    QString ClientID, WareID, ServiceRenID;
    bool Saved = false;

    TPickEdit *edtServiceBillID, *edtWareName, *edtServiceName;
    QPlainTextEdit *memTrouble, *memResolvent, *memMemo;
    TCheckDateEdit *AnswerDate1, *OverDate1;
    QTimeEdit *AnswerTime1, *OverTime1;
    TStringExGrid* StringExGrid1;
    QPushButton *PrintButton, *Ok_Button, *Cancel_Button;
    TPrintPopupMenu* PrintPopupMenu = nullptr;   // none while printing is not installed
    TClientDataSet* SQLDataSet;

    // The pickers; Letter '0' from the button or a double click, '2' from Enter.
    void PickStaff(QChar Letter);
    void PickWare(QChar Letter);
    virtual void PickServiceBill();
    // Loads the list's current row (Mode 2).
    virtual void LoadRecord();
    virtual void Save() = 0;

protected:
    void loadTimes();
    // Takes the chosen bill's person, id, number and texts; true when a bill was chosen.
    bool takeServiceBill(TServiceCallBill& Bill);
    // Calls SaveServiceRecord; true when stored (the editor then closes).
    bool send(const QString& CodeName, const QString& Client, double Qty, const QString& WareDate, const QString& Serial,
              const QString& Opinion, const QString& Approve);
    void warn(const QString& Text);
    // A chosen id passes; a missing one is refused with Text and the focus on its edit.
    bool require(const QString& ID, const QString& Text, QWidget* Focus);
    void wirePick(TPickEdit* Edit, QString* ID, const std::function<void(QChar)>& Pick);
    QString field(const char* Name) const;
};

class TfrmEditCallService : public TfrmEditServiceBase
{
    Q_OBJECT
public:
    explicit TfrmEditCallService(QWidget* Parent = nullptr);

    QLineEdit* edtBillNumber;
    TPickEdit* edtClientName;
    QLineEdit *AddressEdit, *LinkManEdit, *TelEdit, *StandardEdit, *TypeEdit, *Qty_Edit, *edtWareDate, *edtWareSerial;
    QPlainTextEdit* memOpinion;
    QComboBox* cbxApprove;

    void PickClient(QChar Letter);
    void PickServiceBill() override;
    // The client's telephone, contact and address from the client records the operator may see.
    void LookUpClient();
    void LoadRecord() override;
    void Save() override;
};

class TfrmEditTestBug : public TfrmEditServiceBase
{
    Q_OBJECT
public:
    explicit TfrmEditTestBug(QWidget* Parent = nullptr);
    QLabel* lblTestMan;
    void Save() override;
};

class TfrmEditAfterSaleService : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmEditAfterSaleService(QWidget* Parent = nullptr);

    int Mode = 1;
    TClientDataSet* DataSet = nullptr;
    qint64 IndexID = 0;
    QString SenderID, WareID, OwnerID, ReceiverID, RepairerID, User3ID, User4ID;
    bool Saved = false;

    QLineEdit* edtNumber;
    QComboBox *cbxMachineStatus, *cbxGetMethod;
    TPickEdit *edtSender, *edtWare, *edtOwner, *edtReceiver, *edtRepairer, *edtUser3, *edtUser4;
    QLineEdit *edtSenderTel, *edtClientName, *edtClientTel, *edtWareType, *edtSerialNo, *edtTroubleDescribe, *edtReparieDevice,
        *edtAddDescribe, *edtOwnerTel, *edtCheckResult, *edtNewSerialNo, *edtRepaireList, *edtChangeDevice, *edtMaterialMoney,
        *edtManuallyMoney, *edtSumTo, *edtMemo1, *edtGetRemark, *edtMemo2, *edtGetMoney;
    QDateEdit *dtpSendDate, *dtpBuyDate, *dtpRepairDate, *dtpGetDate;
    QCheckBox *cbxServiceType1, *cbxServiceType2, *cbxServiceType3, *cbxServiceType4;
    QLabel* lbl_Comment;
    QPushButton *PrintButton, *Ok_Button, *Cancel_Button;
    TPrintPopupMenu* PrintPopupMenu = nullptr;   // none while printing is not installed
    TClientDataSet* SQLDataSet;

    // Before showing: the proposed number (Mode 1) and the learned choices.
    void Prepare();
    void ProposeNumber();
    void LoadRecord();
    void PickSender(QChar Letter);
    // Rewrites both fees rounded and their total.
    void FeesChanged();
    void Save();
};

// The source-bill picker in its service-call mode, through the bill pickers' entry; false when
// nothing was chosen (or the picker is not available, which it then says).
bool SelectServiceCallBill(TStringExGrid* Grid, TServiceCallBill& Bill);
