#pragma once
// Breakdowns of the posted sales beside the statistics lists: one ware's (or class's, or every
// ware's) sales in one accounting period of a fiscal year, for the single-ware analysis.
#include "TarvoDb.h"
#include <QString>
#include <memory>

namespace tarvo::engine {

struct WareMonthSaleQuery
{
    QString company;
    QString ware;          // a ware, a class (its subtree) or "0": every ware
    int fiscalYear = 0;
    int month = 0;         // 0 the whole fiscal year, 1 to 12 its accounting periods
    bool seesCost = true;  // false: CostSumTo goes out as 0
};

// One row: Quantity, DiscountSumTo (the amount after discount) and CostSumTo of the sales
// (returns less), gifts apart; zeros when there are none.
std::unique_ptr<RowStream> wareMonthSale(Db& db, const WareMonthSaleQuery& q);

} // namespace tarvo::engine
