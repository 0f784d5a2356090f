#pragma once
// `TfrmEditIniStockWare`: the small input dialog of a ware's price tracking per client; in mode 'C'
// ("客户价格跟踪录入") the last purchase price, sale price and both discounts of a tracking entry
// with its unit. `InputIniStockWare` shows it modally.
#include "uBaseForm.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TExEdit;
class TPickEdit;

class TfrmEditIniStockWare : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditIniStockWare(QChar Mode);
    QGroupBox* GroupBox1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Unit_Label;
    TExEdit *MaskEdit1, *MaskEdit2, *MaskEdit3, *MaskEdit4;
    TPickEdit* edtUnit;
    QPushButton *Ok_Button, *Cancel_Button;
    QString UnitID;
    // Mode 'C' for an operator without the cost right (529): the purchase price is shown masked,
    // read-only, and handed back as it came.
    bool HidesCost = false;
    // The prices are shown as prices, the discounts as discounts.
    void Load(const QString& UnitID, double LastBuyPrice, double LastSalePrice, double BuyDiscount, double SaleDiscount);
    // The unit picker: mode '0' lists the units the edit's text filters, '2' takes a direct match at once.
    void PickUnit(QChar Mode);
    // The confirmation: the discounts are shown rounded, then the range, the discounts and the
    // signs are checked; false (told) keeps the dialog open.
    bool CheckInput();
    // The values as confirmed: the prices rounded as prices, the discounts as typed.
    void Values(double& LastBuyPrice, double& LastSalePrice, double& BuyDiscount, double& SaleDiscount) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    double m_cost = 0;   // the purchase price as loaded
};

// True when confirmed; then the values and the unit id are returned.
bool InputIniStockWare(QChar Mode, QString& UnitID, double& Value1, double& Value2, double& Value3, double& Value4);
