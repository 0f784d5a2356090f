#pragma once
// What the order tracking list needs from the books: the open orders' delivered quantities and
// finished flags brought up to date from the posted bills that deliver them, and who may touch an
// order (its maker and its handler, or whoever holds the right to see every order).
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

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
// The two SELECTs it runs: every open ware row with its delivered sums (rowsBinds), and the
// open orders that are delivered in full (binds).
struct OrderStateStatements
{
    QString rows, finished;
    QVariantList rowsBinds, binds;
};
OrderStateStatements orderStateStatements(const QString& companyFilter, int billType);

// Whether the operator may change or delete the order: "00000", the order's maker or handler, or
// an operator with right (544, 1). A bill that is no order (a stock-count bill, none at all) is
// not restricted here.
bool mayTouchOrder(Db& db, const QString& operatorId, qint64 billId);

// The price-inquiry comparison's condition: the inquiries (105, Draft 0) of the company (a prefix;
// empty or "00000": every company) dated from `from` to `to` ("YYYY-MM-DD"), of the supplier and
// the ware when given, whose number contains `number` (empty: any).
struct ConsultQuery
{
    QString company, wareId, supplierId, from, to, number;
};

// The comparison's answer as SQL, for whoever measures the method against it: the number of
// suppliers of the qualifying quotes, then, for that many suppliers as columns 1 … N, one row per
// ware. Its rows, encoded as a statement's rows are, are the packet consultCompare builds.
struct ConsultStatements
{
    QString suppliersSql;
    QVariantList suppliersBinds;
    QString rows(int suppliers) const;
    QVariantList rowsBinds;
};
ConsultStatements consultStatements(const ConsultQuery& q);

// The comparison's rows as a data packet, one per ware in code order: Checked "1", the ware's
// CodeName, WareName, Standard, WareType, ProducingArea, UnitName0 and SelfID; AccordCount the
// largest quantity quoted; IntoClient, IntoClientID and IntoPrice the supplier and tax-inclusive
// unit price of the ware's latest posted, unreversed purchase (112, 122, 224), else the ware's own
// IntoPrice and no supplier; and for each supplier k = 1 … N the latest quote of that supplier for
// the ware: CkClientName, CkPrice (tax-inclusive, per base unit), CkClientID, CkQuantity (base
// units), empty where the supplier quoted nothing for it. *suppliers gets N (0: nothing matched;
// the packet is then empty). -1 for a date that is no day. The quote rows are read once, in the
// order they are stored; the latest quotes are kept as they go by.
int consultCompare(Db& db, const ConsultQuery& q, QByteArray* packet, int* suppliers);

} // namespace tarvo::engine
