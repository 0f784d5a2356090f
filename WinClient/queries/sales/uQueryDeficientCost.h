#pragma once
// `TfrmQueryDeficientCost` ("销售亏损报表"): the wares and classes sold in a period with their
// quantity, revenue, tax, cost and the loss (cost less the revenue with tax), in the ware class
// tree, so that goods sold below cost stand out.
#include "uBaseQueryForm.h"

class TfrmQueryDeficientCost : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryDeficientCost();

    QString FromDate, ToDate;
    QString ClientID, StaffID, DepartmentID, StockID;
    QString ClassNode;

    void AddIndustryColumns() override;
    bool CanShow() override;
    bool LoadData() override;
    void AfterFillRow(int Row, const QString& UnitName, double UnitRate) override;
    void AfterFillGrid() override;
    void OpenDetail() override;
    bool AskRange();
    void tbQueryClick();
    void tbDateClick();
};

void ShowQueryDeficientCost(int Module, const QString& FilterValue);

// The cells of one row from its figures, as the list shows them (columns 8 to 17).
namespace deficient {
struct Cells
{
    QString unitRelation, quantity, referQuantity, averagePrice, amount, tax, taxPrice, taxTotal, cost, loss;
};
Cells CellsOf(bool ClassRow, const QString& Unit, const QString& Unit2, double UnitRate1, double Quantity, double ReferQuantity,
              double SumTo, double TaxAtion, double TaxSumTo, double CostSumTo);
} // namespace deficient
