#pragma once
// The off-account ledgers: every move of one ware or class in a date range with the running
// balance after each and the balance before the range ("此前余量"). `TfrmQueryConsignmentStockDetail`
// (kinds 1, 4, 5) works the balances back from the closing one; `TfrmQueryInvoiceWareDetail`
// (kinds 9, 10) forward from the opening one.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryConsignmentStockDetail : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryConsignmentStockDetail();

    enum { cNo = 0, cCode, cName, cClient, cNumber, cQuantity, cReferQuantity, cQtyBalance, cReferBalance, cSum, cSumBalance, cCost,
           cCostBalance };
    enum { lWareID = 1, lClientID = 2, lStockID = 3, lBillType = 19, lBillID = 20, lAbolish = 21, lColumns = 22 };

    QString KindText, WareID, ClientID, CompanyID, BeginDate, EndDate;
    bool CostRight = false;
    QLabel *lblWare, *lblBefore;
    QComboBox* cmbFilter;

    void AddIndustryColumns() override;
    void ApplyFilter() override;
    void ResetGrid() override;
    bool LoadData() override;
    void AfterFillRow(int Row, const QString&, double) override;
    void AfterFillGrid() override;
    bool CanDrillDown() override { return false; }
    void OpenBill();
};

class TfrmQueryInvoiceWareDetail : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryInvoiceWareDetail(int Kind);

    enum { cNo = 0, cCode, cName, cClient, cNumber, cIn, cReferIn, cOut, cReferOut, cBalance, cReferBalance };
    enum { lBillType = 0, lWareID = 1, lClientID = 2, lStockID = 3, lBillID = 4, lColumns = 5 };

    int Kind = 9;
    QString WareID, ClientID, TypeID, CompanyID, BeginDate, EndDate;
    QLabel *lblWare, *lblTypeName, *lblBefore, *lblReferBefore, *lblReferCaption;

    void AddIndustryColumns() override;
    bool LoadData() override;
    void AfterFillGrid() override;
    bool CanDrillDown() override { return false; }
    bool LoadWareName();
    void OpenBill();
};

void ShowQueryConsignmentStockDetail(int Module, const QString& KindText, const QString& WareID, const QString& ClientID,
                                     const QString& BeginDate, const QString& EndDate, const QString& WareName, const QString& CompanyID);
// False (the form closed) when there are no moves or the kind is not 9 or 10.
bool ShowQueryInvoiceWareDetail(const QString& WareID, const QString& BeginDate, const QString& EndDate, const QString& CompanyID, int Kind,
                                const QString& ClientID, const QString& TypeID);
