#pragma once
// `TfrmMoreUnitQtyInput`: quantities of one ware in its base unit and up to three further units,
// summed into base units, with one price (per the unit it was typed in) turned into the price
// per base unit.
#include "uBaseForm.h"
#include "uBillToolRules.h"
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmMoreUnitQtyInput : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmMoreUnitQtyInput(QWidget* Parent = nullptr);
    // Fills the rows from the ware's units (and their prices, item 8), puts the caller's quantity
    // and price into the row of UnitID (else the base row).
    void Load(int BillType, const QString& WareID, const QString& ContextID, const QString& UnitID, double Quantity, double Price);
    // After an edit of the cell: a price clears the other rows' prices; the sums follow.
    void CellEdited(int Row, int Column);
    void Recalc();
    std::vector<billtools::TUnitQtyRow> UnitRows() const;
    double Total = 0, BasePrice = 0;
    QTableWidget* MainGrid;
    QLabel* edtSumQty;
    QPushButton *bbOK, *bbCancel;

private:
    void setRow(int Row, const QString& Name, double Rate, const QString& UnitID);
    bool m_loading = false;
};

bool InputMoreUnitQty(int BillType, const QString& WareID, const QString& ContextID, const QString& UnitID, double& Quantity,
                      double& Price);
