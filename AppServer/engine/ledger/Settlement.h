#pragma once
// Settling receipts and payments against the party's open business. A receipt (171, 180, 229)
// settles the party's receivable-side bills, a payment (172, 228) its payable-side bills, each
// either by bill or by goods line, and either may settle the party's opening balance of the side
// (settled id -100, type 100).
//
// An item's open amount is kept in net-receivable terms: its own effect on the party's net
// receivable (what its lines booked on the receivable less the payable: a sale +400, a return -50,
// a purchase -200; the opening item the side's opening balance, a payable negative) plus the
// Effect of the settlements stored by posted, unreversed money bills. The lists show it "for the
// side": as it stands for receipts, negated for payments, so a purchase of 200 is open at 200.
// A draft's stored settlement only reloads; it counts once the draft is posted.
//
// Settlements move no balances: posting the money bill already moved the party's balance.
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>

namespace tarvo::engine {

namespace settlecode {
inline constexpr int kBad = -1;      // an unknown or reversed bill, a bill of another party or side, a bad save kind
inline constexpr int kOverOpen = -3; // an item's settlements would leave its sign or exceed its open amount or quantity
inline constexpr int kOverBill = -4; // the money bill's settlements would exceed its rows plus discount
} // namespace settlecode

// +1 for the receipts (171, 180, 229), -1 for the payments (172, 228), 0 for every other type.
int settleSideOf(int moneyType);

// The opening item's settled id and type.
inline constexpr qint64 kOpeningItem = -100;
inline constexpr int kOpeningType = 100;

struct OpenItemFilter
{
    QString company;   // blank or "00000": every company
    QString client;
    QString from, to;  // "YYYY-MM-DD"; blank: no bound
    int moneyType = 0; // the settling bill's type
    bool prepay = false;
};

// The party's open bills of the money type's side (its posted, unreversed bills, money bills
// excepted, dated in the range, open amount not 0) and the opening item, with Date, Number,
// fLongName, Summary, VchSumTo, ConveySumTo (0), BalanceSumTo (open for the side), BillID,
// BillType. A prepayment lists nothing: an advance is not set against bills.
QByteArray queryUnsettledBills(Db& db, const OpenItemFilter& f, int* rows);

// billId 0: the party's open goods lines of the side (NotQuantity and NotSumTo for the side, a
// return line negative; lines of bills with nothing open left out); else the lines bill `billId`
// settled, with what it settled in JieQuantity and JieSumTo.
QByteArray queryMoneyLinkWares(Db& db, const OpenItemFilter& f, qint64 billId, int* rows);

// The by-bill settlement stored for money bill `billId` (Date, Number, fLongName, Summary,
// VchSumTo, ConveySumTo, JieSumTo, BillID and BillType of each settled item).
QByteArray openBillSettlement(Db& db, qint64 billId, int* rows);

// Stores one by-bill row: money bill `billId` settles `amount` (negated for payments, as the
// form sends it) of item `settledId` (-100 the opening item) of party `client`; saveKind 1
// receipt, 2 payment. settledId 0 deletes the bill's stored by-bill rows. 0 or a settlecode.
int saveBillSettlement(Db& db, const QString& client, qint64 settledId, qint64 billId, double amount, int saveKind);

struct WareSettleRow
{
    QString client;
    qint64 settledId = 0, detailId = 0;
    int settledType = 0;
    QString ware;
    qint64 billId = 0;
    double quantity = 0, amount = 0;
    int saveKind = 0;
};
// Stores one by-ware row (the amount and quantity for the side, as the grid shows them);
// settledId 0 deletes the bill's stored by-ware rows. 0 or a settlecode.
int saveWareSettlement(Db& db, const WareSettleRow& r);

// Checks again the settlement stored with money bill `billId`, now posted: every item and line
// within its open amount and quantity, the whole within the bill. 0 or a settlecode.
int recheckSettlement(Db& db, qint64 billId);

// The open amount of posted bill `billId` in net-receivable terms (0 for an unknown bill).
double itemOpenAmount(Db& db, qint64 billId);

// The same as an SQL expression over a bill index row aliased G (unrounded), for the lists that
// filter on it.
QString itemOpenSql();

// The bill types whose bills a side's (+1 receivable, -1 payable) money bills settle, as a
// comma-separated list for SQL.
QString settledTypesSql(int side);

} // namespace tarvo::engine
