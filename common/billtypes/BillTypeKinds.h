#pragma once
// The kinds of bill types the bill forms test: which types take goods out of stock, which bring
// goods in valued at cost, which are trade, stock-change, money and sale-out types.
#include <initializer_list>
#include <utility>

namespace billtypes {

// Whether a type lies in one of the inclusive ranges {from, to}.
bool TypeInRanges(int billType, std::initializer_list<std::pair<int, int>> ranges);

// Grid number: 1 the first grid of the production and exchange bills (and of every single-grid
// bill), 2 the second.
bool IsStockOutBill(int billType, int gridNumber);
// Goods coming in on a non-purchase bill; they are valued at cost only while configuration item
// 55 is on, which the caller passes.
bool IsCostPricedInBill(int billType, bool costPricedItemOn);
bool IsTradeBillType(int billType);
bool IsStockChangeBillType(int billType);
bool IsMoneyBill(int billType);
bool IsSaleOutBill(int billType);

} // namespace billtypes
