#pragma once
// The off-account count sheet (`TfrmQueryOutAccountStockChecked`, "库存盘点表"): the wares of one
// off-account kind still out or still held, all of them or those under one class or ware, and the
// small choice `TfrmSelectCheckedType` between a full and a partial count.
#include "uBaseQueryForm.h"
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

// The collect-and-pay type chosen last in the stock form, shown by its ledger and count sheet.
extern QString ReplaceTypeName;

class TfrmSelectCheckedType : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectCheckedType(QWidget* Parent = nullptr);
    QRadioButton *rbFull, *rbPartial;
    QPushButton *btnOK, *btnCancel;
    bool Cancelled = true;
};

// Asks for the kind of count; Name is the current row's. False when cancelled.
bool SelectCheckedType(const QString& Name, bool& Full);

class TfrmQueryOutAccountStockChecked : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryOutAccountStockChecked(int Kind);

    enum { cNo = 0, cCode, cName, cStandard, cType, cArea, cUnit, cQuantity, cReferQuantity, cSettle, cCost };
    enum { lRecNo = 0, lSelfID = 1, lColumns = 2 };

    int Kind = 1;
    QString IdPrefix, TypeID, ClientID, CompanyID;
    QLabel *lblType, *lblTypeName;

    void AddIndustryColumns() override;
    bool LoadData() override;
    bool CanDrillDown() override;
    void OpenDetail() override;
    void AfterFillRow(int, const QString&, double) override {}
    void OpenLedger();
    void ShowSerials();
};

// Opens a count sheet; false (nothing shown) when it is empty.
bool ShowQueryOutAccountStockChecked(const QString& IdPrefix, const QString& ClassName, const QString& TypeID, const QString& ClientID,
                                     int Kind, const QString& CompanyID);
