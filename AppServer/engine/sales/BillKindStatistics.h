#pragma once
// Kind "A" of the bill statistics: the posted rows of one bill type summed per ware in the ware
// tree, in the layout the type's statistics list shows (one-sided with tax, with retail values,
// plain, the price adjustment's before and after values, a transfer's or assembly's in and out
// sides, an order's ordered, filled and open quantities).
#include "SalesStatistics.h"

namespace tarvo::engine {

enum class BillKindLayout { WithTax, Retail, Plain, Adjustment, TwoSided, Orders };

// The layout of a bill type; the types no list names are summed as WithTax.
BillKindLayout billKindLayout(int billType);

// The figures of the type's rows (q.billTypes' first entry): the tree's columns, the layout's
// figures, Price and TaxPrice, the ware's units, Standard, WareType, ProducingArea, PriceRetail.
// Without the cost right the amounts the type's list clears go out as 0.
std::unique_ptr<RowStream> queryBillKindStatistics(Db& db, const BillStatisticsQuery& q, int* count);

} // namespace tarvo::engine
