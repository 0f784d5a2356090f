#pragma once
// `TfrmQueryUnitFareInstanceVorn` ("单位经营情况统计"): for a date range the business result of each
// client ('B', "单位利润统计"), each staff member ('E', "职员销售统计", with three commissions) or each
// delivery person ('M', "送货员提成统计表"; in list mode 'N', "送货员提成列表", one row per person
// and bill): sales, cost, gross profit, other income, expenses, collections and profit. Clients
// and staff are walked through their class tree; without right 529 cost and profit are masked.
#include "uTreeStatForm.h"
#include <array>

class TfrmQueryUnitFareInstanceVorn : public TfrmTreeStatForm
{
    Q_OBJECT
public:
    TfrmQueryUnitFareInstanceVorn();

    enum { cNo = 0, cCode, cName, cSell, cCost, cGross, cOther, cExpense, cCollected, cProfit, cProfitBounty, cSaleBounty, cHkBounty,
           cNumber, cColumns };
    int Module = 433;
    bool ShowCost = true;
    int Level = 0;
    std::array<int, 6> LevelRows{}, LevelTops{};

    void InitGrid() override;
    bool LoadData() override;
    void FillFrom(const QString& P) override;
    bool WalkDown() override;
    void WalkUp() override;
    void OpenRowDetail() override;
    void tbListClick();
    // The grid's columns for the kind.
    int VisibleColumns() const;

private:
    void splitDeliveryBills();
};

// (module, kind 'B'/'E'/'M', filter id, list mode, parent id).
void ShowQueryUnitFareInstance(int Module, QChar Kind, const QString& FilterID, bool ListMode, const QString& ParentID);
