#pragma once
// `TfrmBasicInfoClient` ("基本信息--往来单位录入框"): the editor of the trading partners (kind 'B',
// table AAAAABY): names, contacts, bank data, the partner's type, opening balances, credit terms,
// price and settlement defaults and the links to an area, service area, store, position and
// salesman; its "营业执照" button opens the partner's licence. The rules without widgets are in
// namespace clientedit.
#include "uBaseEditForm.h"
#include "uBasicInfoList.h"
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TClientDataSet;
class TLinkEdit;

namespace clientedit {
// The type list's item of a stored isClient (the stored values skip 3: 3 shows as "供应商").
int TypeItemOfStored(int Stored);
// The stored isClient of a type item.
int StoredOfTypeItem(int Item);
// The type item an entry's ClientType preselects.
int TypeItemOfEntry(int ClientType);
// The check of the four opening balances; empty when they may be stored.
QString OpeningBalanceError(double Receive, double Payable, double PreReceive, double PrePayable);
// The message of a refused save; empty for codes that show none.
QString SaveResultText(int Code);
} // namespace clientedit

class TfrmBasicInfoClient : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoClient(QWidget* Parent = nullptr);
    // Stores the entry's arguments; loads and fills for the mode. False: the form may not open.
    bool Prepare(TBasicEditorCall& Call);
    bool SaveRecord();
    bool RowValue(int Part, int Col, QString& Text) const;

    QChar Mode;
    int CopyFlag = 0, IndexID = 0, ModifyFlag = 0, ClientType = 0;
    QString ID, ParentID, NewID;
    bool Saved = false;
    TRefreshRowProc OnSaved;
    // The stored type as loaded (-1 none) and its list item: an untouched list keeps it.
    int LoadedType = -1, LoadedTypeItem = -1;
    QString LicenseNo, LicenseValidDate;

    QLineEdit *CodeNameEdit, *LongNameEdit, *NameEdit, *EditBopomofo, *AddressEdit, *TelEdit, *MovePhoneEdit, *FaxEdit,
        *PostCodeEdit, *PersonEdit, *edtQQNumber, *TaxEdit, *BankEdit, *edtEMail, *edtHttp, *edtIdentityNumber, *AreaEdit,
        *edtServerArea, *StockEdit, *PositionEdit, *EmployeeEdit, *edtFromCorpID, *edtSaleScope;
    QPlainTextEdit* CommentMemo;
    QComboBox *cbxUnitType, *cbxUsePrice, *cbxLevyDeduct, *cbxBalanceMode;
    QCheckBox* cbxFirstCheck;
    QLineEdit *ArSumToEdit, *ApSumToEdit, *PreArSumToEdit, *PreApSumToEdit, *edtReceive, *edtPayable, *edtPreReceive,
        *edtPrePayable, *edt_skqx, *Editcredit, *edtChangeDay, *edtChangeRate;
    QLabel *PositionLabel, *StockLabel;
    TLinkEdit *AreaLink, *ServiceLink, *StockLink, *PositionLink, *EmployeeLink;
    QPushButton *Ok_Button, *Cancel_Button, *bbBusiness;
    TClientDataSet* BasicDataSetOne;

    void bbBusinessClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool load();
    void lock();
    bool m_nameChanged = false;
};

// The dispatcher's entry of kind 'B'.
bool ShowBasicInfoClient(TBasicEditorCall& Call);
