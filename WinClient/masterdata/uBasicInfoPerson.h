#pragma once
// `TfrmBasicInfoPerson` ("基本信息--公司职员录入框"): the editor of the staff (kind 'E', table
// AAAAADG): identity, contacts, department, company and shop, dates, pay, the sale prices the
// person may use, certificates, flags and a photo. The rules without widgets are in namespace
// personedit.
#include "uBaseEditForm.h"
#include "uBasicInfoList.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TClientDataSet;
class TLinkEdit;
class TPictureBox;

namespace personedit {
// A date text the picker can show: the text when it reads "YYYY-MM-DD" with a year from 1901 to
// 2099, else "1900-01-01".
QString NormalizeDateText(const QString& Text);
// The commission rate may be at most 100.
bool BountyTooLarge(const QString& Text);
QString SaveResultText(int Code);
} // namespace personedit

class TfrmBasicInfoPerson : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmBasicInfoPerson(QWidget* Parent = nullptr);
    bool Prepare(TBasicEditorCall& Call);
    bool SaveRecord();
    bool RowValue(int Part, int Col, QString& Text) const;

    QChar Mode;
    int CopyFlag = 0, IndexID = 0, ModifyFlag = 0;
    QString ID, ParentID, NewID;
    // The stored date texts, sent back unchanged unless the picker is changed.
    QString BirthdayText, WorkDateText;
    bool Saved = false;
    TRefreshRowProc OnSaved;

    QLineEdit *EditFull, *EditCode, *EditBopomofo, *EditDarp, *EditCompany, *EditClient, *EditTelephone, *editMovePhone, *edtQQNumber,
        *editEMail, *EditAddr, *edtBasicWage, *edtWageAccount, *edtSaleBounty, *edtIdentityNumber, *edtPQualifyType, *edtPQualifyNum,
        *edtPQualifyDate, *edtPQualifyIssue, *edtPQualifyAttach, *edtPAppraisalCorp, *edtFingerMark;
    QPlainTextEdit* EditMemo;
    QDateEdit *EditBDay, *dateWork;
    QComboBox *cbxSex, *cbxLearning, *cbxRetailPriceMode, *cbxSalePriceMode;
    QCheckBox *cbxAbdicate, *cbxIsManagerMan, *cbxIsJobPermit, *cbxIsImpleDoctor;
    QLabel* CompanyLabel;
    TLinkEdit *DarpLink, *CompanyLink, *ClientLink;
    TPictureBox* Image1;
    QPushButton *Ok_Button, *Cancel_Button;
    TClientDataSet* BasicDataSetOne;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool load();
    void lock();
    bool m_loadingDates = false;
};

// The dispatcher's entry of kind 'E'.
bool ShowBasicInfoPerson(TBasicEditorCall& Call);
