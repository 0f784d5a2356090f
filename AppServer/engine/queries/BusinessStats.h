#pragma once
// The business statistics of the finance queries: what each client, staff member and delivery
// person sold, cost, earned besides, spent and collected in a period, with the staff members'
// commissions; the money each cashier took in per receiving account; the expenses by staff member,
// subject and month; the goods rows of purchase and sale bills with what settled them by ware; and
// the cash carriers collect on delivery.
//
// Every figure is worked from the ledger lines the posting engine writes (AAAAAAN): a reversed
// bill's copy carries negated lines, so the pair counts nothing; bill counts and bill rows leave
// both out. A company covers itself and the companies under it (blank or "00000": every company).
// Dates are "YYYY-MM-DD" and both days are included. Every refusal answers -1 and no rows.
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>

namespace tarvo::engine {

namespace bizcode {
inline constexpr int kBad = -1;
} // namespace bizcode

struct StatRange
{
    QString company;
    QString from, to;
};

// 1116. Kind 'B' per client, 'E' per staff member: IndexID (the record's tree index), SelfID, Sell
// (sales income net of returns), xscb (its cost), qtsr (other income, 175/183), fyhj (lines under
// 0000400003), hkSumTo (money received: paid now on sale-side bills and the money rows of 171, 180,
// 229), and for 'E' ProfitSumBounty, SaleSumBounty and HkSumBounty at the staff member's SaleBounty
// per cent of Sell − xscb, Sell and hkSumTo. 'M' and 'N': one row per sale-side bill whose MemoOne
// names delivery persons, with MemoOne, the eight figures (commissions at the rate of the bill's
// staff member) and for 'N' BillID, BillType, Date and Number. Without `seesCost` the cost and the
// profit commission are sent as 0.
int unitFareStat(Db& db, const StatRange& r, const QString& kind, bool seesCost, QByteArray* packet);

// 1117. Kind 'B' or 'E': IndexID, SelfID and SumTo, the money received (as hkSumTo above).
int receiveStat(Db& db, const StatRange& r, const QString& kind, QByteArray* packet);
// 1184. The clients of one staff member's money received: SelfID, CodeName, LongName, s.
int staffCollectionDetail(Db& db, const StatRange& r, const QString& staff, QByteArray* packet);
// 1118. Per staff member: IndexID, SelfID, SumTo, what the member's bills moved the receivable.
int staffReceivableStat(Db& db, const StatRange& r, QByteArray* packet);
// 1121. The same per client of one staff member: SelfID, CodeName, LongName, Address, SumTo;
// -1 when there is none.
int staffReceivableDetail(Db& db, const StatRange& r, const QString& staff, QByteArray* packet);

// The retail records' states as the cashier statistics show and filter them.
inline constexpr int kCashierSaved = 3, kCashierMerged = -100;

struct CashierFilter
{
    StatRange range;
    QString mode;     // "R" retail records, "S" sale-side bills, "X" car repair
    int settled = 0;  // R: 0 every record, 3 the saved ones, -100 the merged ones
    QString cashier;  // the maker; blank: every cashier
};
// 1316. Per cashier: CodeName, LongName, SelfID, one field per receiving account (the leaves of
// cash and bank, named by their LongName) and "次数", the bills that took money.
int cashierReceiptStat(Db& db, const CashierFilter& f, QByteArray* packet);
// 1317. The bills behind it, one row each (BillID … Draft, the detail form's fields).
int cashierReceiptDetail(Db& db, const CashierFilter& f, QByteArray* packet);

// 1178. Mode "EMP": per staff node under `node` (view "TREE" its children with their subtrees
// summed, "FLAT" its leaves) the expense lines of [first, second]; mode "FEE": per subject node
// under `node` the lines of the staff members in `first` (IndexIDs, digits and commas; blank:
// everyone). Lines under 00004, or under `subject` when given (it must lie under 00004).
int staffExpense(Db& db, const QString& company, const QString& mode, const QString& node, const QString& first,
                 const QString& second, const QString& subject, const QString& view, QByteArray* packet);
// 1179. Mode "YEAR": every subject under 00004 with SumTo01 … SumTo12, its lines of each month of
// the year, classes summed.
int yearExpense(Db& db, const QString& company, const QString& mode, int year, QByteArray* packet);

// 30019 with bill type 0: one row per posted, unreversed goods row of the purchase ("Buy"), sale
// ("Sell") or both ("%") bills of the settlement list in the range, with what the money bills
// settled of it by ware, its cost and gain split by the settled quantity; mode 0 the rows settled
// in part or whole, 1 those with something open, 2 all. Without `seesCost` cost and gain are 0.
int wareSettlementRows(Db& db, const StatRange& r, const QString& kind, int mode, bool seesCost, QByteArray* packet);

// 1312. The sale bills with a carrier: what the carrier collects (total − paid now − discount), the
// freight (0: no bill stores it), what the receipts settled of it and what stands open.
int cashOnDelivery(Db& db, const StatRange& r, const QString& client, const QString& carrier, QByteArray* packet);

} // namespace tarvo::engine
