#pragma once
// What the order tracking list needs from the books: the open orders' delivered quantities and
// finished flags brought up to date from the posted bills that deliver them, and who may touch an
// order (its maker and its handler, or whoever holds the right to see every order).
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

// The bill types kept in the order table as orders: inquiries, plans, quotes, orders, shop
// requests and distribution plans.
bool isOrderBillType(int billType);

// For the open orders (OrderOver 0, Draft 0) of the type whose company begins with the company
// filter (empty or "00000": every company), every ware row's ToQuantity and ToReferQuantity
// become the sums of |Quantity| and |ReferQuantity| of the posted, unreversed rows linked to it,
// and OrderOver becomes 1 once every ware row is fully delivered. 0 done; -1 a type that is no
// order type.
int queryOrderState(Db& db, const QString& companyFilter, int billType);

// Whether the operator may change or delete the order: "00000", the order's maker or handler, or
// an operator with right (544, 1). A bill that is no order (a stock-count bill, none at all) is
// not restricted here.
bool mayTouchOrder(Db& db, const QString& operatorId, qint64 billId);

} // namespace tarvo::engine
