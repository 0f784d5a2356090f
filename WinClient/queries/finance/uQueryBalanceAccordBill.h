#pragma once
// `TfrmQueryBalanceAccordBill` ("按单结算查询"): the purchase and sale bills of a date range with
// what they owe or are owed, what settled them, the discount and the open balance; a bill row
// expands in place to the receipts and payments that settled it, each with the balance it left.
#include "uBaseQueryForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class TPickEdit;

class TfrmQueryBalanceAccordBill : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryBalanceAccordBill();

    enum { cMark = 0, cBillName, cNumber, cDate, cClient, cMaker, cPerson, cSummary, cMemo, cAmount, cSettled, cBalance, cDiscount,
           cConvey, cState, cColumns };
    enum { lBillID = 0, lBillType, lFinished, lIsBill, lExpanded, lBalance, lSumTo, lColumns };
    int Module = 539;
    QString ClientID, StaffID;
    QString DateFrom, DateTo;
    int SettleMode = 0;
    // What "结算" keeps of the chosen row (settle mode).
    double SettledBalance = 0;
    int SettledBillID = 0;

    QLabel *Label2, *lblEType, *Label3;
    TPickEdit *edtClientInfo, *edtEType;
    QComboBox* cbBillType;
    QCheckBox* chkUnFinished;
    QAction *acRight, *acLeft, *acFullExpand, *acFullCollapse;
    QMenu* PopupMenu1;

    void OpenSettlement(const QString& Client, const QString& Staff, int Settle, int Unfinished);
    void SetupSettlementGrid();
    bool LoadSettlementBills();
    int FillBillRows();
    bool LoadBillReceipts(int BillID);
    int InsertReceiptRows(int Row);
    void ExpandBillRow(int Row);
    void CollapseBillRow(int Row);
    void ExpandAllRows();
    void CollapseAllRows();
    QString BuildSettlementFilter() const;
    // The bill type the list's item selects (0: every type).
    int ChosenBillType() const;
    bool IsBillRow(int Row) const;
    bool IsExpanded(int Row) const;

    void tbEditClick();
    void tbCommitClick();
    void PickClient();
    void PickStaff();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString link(int Col, int Row) const;
    void setLink(int Col, int Row, const QString& Value);
};

// Opens the query for the date range asked first; -1 (the settle mode has no caller, so the entry
// never returns a chosen bill).
double ShowQueryBalanceAccordBill(int Module, const QString& ClientID, const QString& StaffID, int SettleMode, int UnfinishedMode,
                                  const QString& FilterValue);
