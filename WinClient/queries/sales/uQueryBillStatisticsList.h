#pragma once
// `TfrmQueryBillStatisticsList` ("单据统计表"): the posted rows of one bill type over a period,
// summed per ware in the ware class tree, in the layout of the type (uBillStatisticsListRules.h).
// The server prepares every figure; the form lays them out, filters zero rows, derives the
// tax-inclusive price or the adjustment's difference and opens the account book or the
// single-ware analysis of a row.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryBillStatisticsList : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryBillStatisticsList(int BillKind);

    int BillKind = 0;
    int KindColumnCount = 15;
    QString ClientID, StaffID, DepartmentID, OutStockID, InStockID, WareID;
    QString FromDate, ToDate;

    void AddIndustryColumns() override;
    bool CanShow() override;
    void ApplyFilter() override;
    bool LoadData() override;
    void AfterFillRow(int Row, const QString& UnitName, double UnitRate) override;
    void AfterFillGrid() override;
    bool CanDrillDown() override;
    void OpenDetail() override;

    void tbQueryClick();
    void tbAnalyseClick();
    void ShowFilterLabels(QChar Side);

    QComboBox* cbxFilter;
    QLabel *Label_dw, *lab_dw, *Label_zy, *lab_zy, *Label_ck, *lab_ck, *Label_rkck, *lab_rkck;

private:
    QString linkSelfID() const;
};

void ShowQueryBillStatisticsList(int Module, int BillKind, const QString& FilterValue);
