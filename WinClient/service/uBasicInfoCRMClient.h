#pragma once
// `TfrmBasicInfoCRMClient` ("分类客户编辑"): the editor of one CRM client (master-data kind 'C'):
// add (also as a copy with the code increased), change, view, add from the picker, or save the
// given record without the change flag. It checks the names and the two off-account amounts,
// stores through SaveCRMClient and hands the stored values back to the list's row.
#include "uBaseEditForm.h"
#include "uBasicInfoList.h"
#include "uServiceRecordRules.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TClientDataSet;
class TPickEdit;

class TfrmBasicInfoCRMClient : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoCRMClient(QWidget* Parent = nullptr);

    QString RecordID, ParentID, NewID, AreaID;
    QChar Mode;
    int CopyFlag = 0, OrderValue = 0, ChangeFlag = 0;
    bool Saved = false;
    TRefreshRowProc OnRefresh;

    QLineEdit *CodeNameEdit, *LongNameEdit, *NameEdit, *EditBopomofo, *AddressEdit, *TelEdit, *MovePhoneEdit, *FaxEdit,
        *PostCodeEdit, *PersonEdit, *edtQQNumber, *TaxEdit, *BankEdit, *edtEMail, *edtHttp, *ArSumToEdit, *ApSumToEdit;
    TPickEdit* AreaEdit;
    QPlainTextEdit* CommentMemo;
    QPushButton *Ok_Button, *Cancel_Button;
    TClientDataSet *BasicDataSetOne, *QueryDataSet;

    // Prepares the editor for a call; false when the record can't be loaded (nothing shown).
    bool Prepare(const QString& RecordID, int CopyFlag, QChar Mode, const TRefreshRowProc& OnRefresh, int OrderValue);
    // Checks and stores; true when the server kept the record.
    bool Save();
    void PickArea(QChar Letter);
    // Esc in one of the main edits: view mode closes, otherwise asks whether to save first.
    void EscapePressed();
    servicerecords::TCRMRow Row() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool m_longNameChanged = false;
};

// Runs the editor modally; true when the record was stored. NewID receives the server's id.
bool ShowBasicInfoCRMClient(const QString& RecordID, int CopyFlag, QChar Mode, const TRefreshRowProc& OnRefresh, int OrderValue,
                            QString& NewID);
