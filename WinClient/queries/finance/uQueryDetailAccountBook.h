#pragma once
// `TfrmQueryDetailAccountBook`: "明细账本", the bills behind a total: the movements of one partner,
// account, staff member, ware, store or department in a date range, with increase and decrease
// columns, a running balance where the book has one, and the bill of any row. A one-character
// kind picks what is listed and how (uQueryDetailAccountBookRules).
#include "uBaseQueryForm.h"
#include "uQueryDetailAccountBookRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class TfrmQueryDetailAccountBook : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryDetailAccountBook();

    // The entry's arguments, kept for the form's life.
    int Module = 0;
    QChar Kind;
    int Mode = 0;
    QString AccountID, WareID, ClientID, StaffID, StoreID, DeptID, ExtraID, PeriodText, PositionID, CompanyID;
    QString DateFrom, DateTo;
    bool FirstFill = true;

    TClientDataSet* MemoDataSet;
    TBookLayout Layout;
    double PreviousBalance = 0;
    // The names resolved once per fill.
    QString AccountName, WareName, PartnerName, StaffName, DeptName, StoreName, WareCode, PositionName;
    int PartnerNodeSum = 0, WareNodeSum = 0, StaffNodeSum = 0;

    QLabel *ClientInfo_Label, *Bname_Label, *Ktype_Label, *Kname_Label, *Otype_Label, *Oname_Label, *SumTo_Label, *Tname_Label,
        *WareCode_Label, *Label1, *lblFiltrate;
    QLineEdit* WareCode_Edit;
    QComboBox *ComboBoxSet, *cbxFiltrate;
    QCheckBox* chkAll;

    // Opening: the range, the first load and fill; false when the form is to close.
    bool OpenBook();
    bool LoadBookRows();
    void FillBook();
    void ResolveBookNames();
    void RefreshMessage();
    void tbEditClick();
    void chkAllClick();
    void ComboBoxSetChange();

protected:
    bool event(QEvent* e) override;

private:
    void refill();
    void showLabels();
    // The closing balance(s) of the layout's kind at the end date.
    QList<double> closingBalance();
};

void ShowQueryDetailAccountBook(int Module, QChar Kind, int Mode, const QString& AccountID, const QString& WareID,
                                const QString& ClientID, const QString& StaffID, const QString& StoreID, const QString& DeptID,
                                const QString& ExtraID, const QString& PeriodText, const QString& PositionID, const QString& CompanyID);
