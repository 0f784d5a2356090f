#pragma once
// Bills made from earlier bills. A row taken over from an order or a posted bill keeps the
// source's bill type, bill id and row id (OrderBillType, OrderMasterID, OrderDetailID); posting
// the new bill raises the source row's delivered quantity (ToQuantity) by the row's quantity (an
// order row also its ToReferQuantity by the row's reference quantity) and closes an order all of
// whose ware rows are delivered (OrderOver); a red reversal gives it back.
#include "BillIds.h"
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>

namespace tarvo::engine {

// The rows of one source bill as the importing form reads them: its ware rows (Orientation 1001)
// with the ware's master data, the unit's name, the ordered and delivered quantity (TOQuantity),
// the row's cost (CostPrice) and the store's (StoreCostPrice: the datasets' field names are
// case-blind, so it cannot be a second "COSTPRICE"), its account line (Orientation 1010:
// AccountID, SumTo), and on every row the master's partner, store, clerk, summary and memo. The source is an order (not a
// template) or a posted bill. *rows -1 for an id that is not a number, names no bill, or names a
// draft or template.
QByteArray openSourceRows(Db& db, const QString& billIdText, int* rows);

// The posted bill's rows taken from other bills move their sources' delivered quantities by
// sign (+1 posting, -1 reversing) times the row's quantity, and the orders among the sources are
// marked finished or open again.
void fulfilSources(Db& db, qint64 billId, int sign);

// With the setting BillQtyNotOverOrder (absent: on) a draft whose rows, summed per order row in
// base units, would take the order row's delivered quantity past its quantity names the ware of
// the first such row; empty when the post may deliver them (or the setting is "0", which records
// the over-delivery).
QString orderOverDelivered(Db& db, qint64 billId);

} // namespace tarvo::engine
