#pragma once
// `TfrmEditIniStockWare`: the small input dialog of the opening stock; in mode 'C'
// ("客户价格跟踪录入") the last purchase price, sale price and both discounts of a tracking entry
// with its unit. `InputIniStockWare` shows it modally.
#include "uBaseForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TPickEdit;

class TfrmEditIniStockWare : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditIniStockWare(QChar Mode);
    QLineEdit *edtValue1, *edtValue2, *edtValue3, *edtValue4;
    TPickEdit* edtUnit;
    QPushButton *btnOk, *btnCancel;
    QString UnitID;
    // Mode 'C' for an operator without the cost right (529): the purchase price is shown masked,
    // read-only, and handed back as it came.
    bool HidesCost = false;
    void Load(const QString& UnitID, double V1, double V2, double V3, double V4);
    // Reads the four values; a field that is no number is named and refused.
    bool Confirm(double& V1, double& V2, double& V3, double& V4);

private:
    double m_cost = 0;   // the purchase price as loaded
};

// True when confirmed; then the values (rounded to their decimals) and the unit id are returned.
bool InputIniStockWare(QChar Mode, QString& UnitID, double& Value1, double& Value2, double& Value3, double& Value4);
