#pragma once
// The condition dialog of the journal and the draft list (`TfrmFilterFnostrum`, "请输入查询条件：")
// and the header dialog of a posted bill (`TfrmQueryBillMasterEdit`, "修改单据"). Both only edit
// values; their callers query and store.
#include "uBaseForm.h"
#include "uJournalRules.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QLabel;

// The invoice-type items; with the shipping switch ("BillMasterInvoice" = 1) the shipping states.
QStringList InvoiceTypeItems(bool Shipping);
// The period a date preset gives, relative to Today ("今天", "昨天", "一周" …).
bool PresetPeriod(const QString& Preset, const QDate& Today, QDate& Begin, QDate& End);

class TfrmFilterFnostrum : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmFilterFnostrum();
    // Fills the dialog from the record (names looked up for the given ids) and copies the
    // refreshed names back into it.
    void LoadRecord(TFilterRecord& Record);
    void StoreRecord(TFilterRecord& Record) const;
    // The picker edits' texts into the record's name fields.
    void StoreNames(TFilterRecord& Record) const;
    // btnOk: false (with the message) while a user without right 591 has no department.
    bool CanConfirm();
    void SaveDates();

    QLineEdit *Editdw, *Edityg, *Editsp, *Editck, *edtDept, *edtAccountinfo, *Editdj;
    QLineEdit *edtVchNumber, *Editfjsm, *Editzy, *edtMemoOne, *edtDetailMemo;
    QComboBox *cbxInvoiceType, *cbxPresetDate;
    QDateEdit *dtpStartDate, *dtpEndDate;
    QCheckBox* cbxSaveDate;
    QPushButton *btnOk, *btnCancel;
    QLabel* lblInvoiceType;

    // The chosen id behind each picker edit (the bill type for Editdj).
    QHash<QLineEdit*, QString> Ids;
    QHash<QLineEdit*, QString> Remembered;
    int BillType = 0;

    void Pick(QLineEdit* Edit, QChar Kind, const QString& Typed);
};

// Shows the condition dialog on the record; true when confirmed (the record then holds it).
bool InputFareCourseFilter(TFilterRecord& Record);

class TfrmQueryBillMasterEdit : public TfrmBaseForm
{
    Q_OBJECT
public:
    TfrmQueryBillMasterEdit();
    QLineEdit *meSN, *meMemo, *edtEType, *edtDType, *edtInvoiceNo, *edtInvoiceSumTo;
    QComboBox* cbxInvoiceType;
    QDateEdit* dtpInvoiceDate;
    QPushButton *btnOK, *btnCancel;
    QString PersonID, BranchID;
};

struct TBillHeaderFields
{
    QString PersonID, PersonName, InvoiceDate, InvoiceSumTo, InvoiceNo, InvoiceType, Summary, Number, BranchName, BranchID;
};
// Shows the header dialog for a bill of BillType; true when "确认" was pressed.
bool EditBillMasterFields(int BillType, TBillHeaderFields& Fields);
