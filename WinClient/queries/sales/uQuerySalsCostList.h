#pragma once
// `TfrmQuerySalsCostList` ("销售成本统计"): the sale bills of a period with their amount, cost,
// discount and gross profit, narrowed to one bill type without asking the server again; a row
// opens its bill or `TfrmQuerySalsCostListDetial` ("销售成本统计明细账"), the bill's wares.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQuerySalsCostList : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQuerySalsCostList();

    QString DateFrom, DateTo;
    QString WareID, ClientID, StaffID, DeptID, StoreID;
    int BillTypeFilter = 0;
    QComboBox* cbBillType;
    QLabel *lab_dw, *lab_zy, *lab_ck, *lab_sp;
    int LoadCount = 0;   // server calls made, for the refilters that make none

    void InitGrid() override;
    void ApplyFilter() override;
    // Fills the grid, from the server when the dataset is not open; false when the call failed.
    bool Load();
    void ShowLabels();
    // 查询条件: the period and the filters; a cancel keeps everything as it was.
    bool QueryStep(bool Opening);
    void tbEditClick();
    void tbDetailClick();
    void TreeDown() override { tbEditClick(); }
    void TreeUp() override {}

protected:
    bool event(QEvent* e) override;
};

void ShowQuerySalsCostList(int Module, const QString& FilterValue);

class TfrmQuerySalsCostListDetial : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQuerySalsCostListDetial(int BillType, const QString& DateText, int BillID);
    int BillType = 0, BillID = 0;
    QString DateText;
    bool Load();
    void TreeDown() override {}
    void TreeUp() override {}
};

void ShowQuerySalsCostListDetial(int BillType, const QString& DateText, int BillID);
