#pragma once
// The golden-tax export: the sale bill open in the purchase and sale bill form, or a stored sale
// bill chosen in the bill journal, appended as one block to "航天金税.txt" beside the program
// (the block's form in uConvertSpaceTaxRules); and the settings dialog "航天金穗配置" with the
// reviewer, the payee and whether the bill's summary is the block's memo.
#include "uBaseForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TfrmBillSellBuy;

class TfrmEditSpaceTaxSetup : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditSpaceTaxSetup(QWidget* Parent = nullptr);
    QLineEdit *edtCheckMan, *edtMoneyMan;
    QCheckBox* cbxUseMemo;
    QPushButton *btnOK, *btnCancel;
    void LoadSettings();
    void SaveSettings();
};

// The settings as stored (an absent memo key reads "True" for the exports).
struct TSpaceTaxSettings
{
    QString CheckMan, MoneyMan;
    bool UseBillMemo = true;
};
TSpaceTaxSettings ReadSpaceTaxSettings();

// The dialog; true when confirmed (the three keys written).
bool EditSpaceTaxSetup();
void ExportSpaceTaxBill(TfrmBillSellBuy* Form);
void ExportSpaceTaxBills(int BillID);
