#pragma once
// The warning book's lists and what silences them: wares past their stock limits, batches past or
// near the end of their shelf life, overdue receivable and payable bills, partners over their
// credit limits and orders that have fallen due; the stock limits themselves (all-store on the
// ware, per store in tv_stock_limit); the silencing entries (tv_warning_delay) that cancel a
// warning for good or postpone it to a date.
//
// Dates travel as "YYYY-MM-DD" and compare as their first ten characters.
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace tarvo::engine::warnings {

// The kinds of warning, as the book and the silencing entries number them.
namespace kind {
inline constexpr int kStockUp = 1, kStockDown = 2, kExpired = 3, kNearExpiry = 4, kOverdueSale = 5, kOverduePurchase = 6,
                     kReceiveLimit = 7, kPayLimit = 8, kPurchaseOrder = 9, kSaleOrder = 10, kShopRequest = 11, kMemo = 14;
} // namespace kind

// The kinds a silencing entry may name.
bool isSilenceable(int kind);

// The first ten characters of a text when they are a real day ("2025-02-30" is none), else empty.
QString dayOf(const QString& text);

// Blank, "00000", "%" or "%%": every store (or the all-store limits).
bool meansAllStores(const QString& store);
// The lower stock limit a store sees, as a column over the ware's record T: the store's own
// (tv_stock_limit), else the ware's; for all stores the ware's. The warning book and the stock
// status report's red rows use this one rule.
QString lowerLimitSeenColumn(const QString& store);

// Whether a store record exists (a leaf or a class).
bool storeExists(Db& db, const QString& store);

// A list's statement and its values: what each list below runs (the benchmarks step the same).
struct Select
{
    QString sql;
    QVariantList binds;
};

// Whether a list has any row, stepped to its first one only.
bool anyRow(Db& db, const Select& s);

// The company's own stock (StockType 0) per ware in the store (prefix: a store class covers its
// stores; all stores when meansAllStores), against the limits the store sees: mode 0 wares above
// their upper limit, mode 1 below their lower limit; a limit of 0 is none, a ware without lots
// has 0. Services, deleted wares and classes never warn. Fields SelfID, CodeName, LongName,
// Standard, WareType, ProducingArea, Manufacture, Quantity, WarningUp, WarningDown.
// `op`: the operator whose record rights hide stores and wares (blank: none).
QByteArray stockLimitWarning(Db& db, const QString& company, const QString& store, int mode, int* rows, const QString& op = QString());
// wholeList false: the statement a probe for the first row steps (stockLimitWarning lists with true).
Select stockLimitSelect(const QString& company, const QString& store, int mode, bool wholeList = true, const QString& op = QString());

struct ExpiryFilter
{
    QString company, store, ware;
    int mode = 0; // 0 every batch, 1 near expiry, 2 expired
    int days = 0; // the near window; 0: each ware's own (NearUsefulLifee)
    QString day;
    QString op;   // whose record rights hide stores and wares (blank: none)
};
// The company's own batches with stock whose expiry is known: the lot's OverdueDate, else its
// ProduceDate plus the ware's UsefulLifeDay. Status 2 expired (before the day), 1 near (within
// the window), 0 safe. The ware is both SelfID and WareID; the store's name is kLongName.
QByteArray expiryWarning(Db& db, const ExpiryFilter& f, int* rows);
Select expirySelect(const ExpiryFilter& f);

struct OverdueFilter
{
    QString company;
    int side = 1;         // +1 receivable ('S'), -1 payable ('B')
    bool silenced = false; // the rows a silencing entry hides instead of the active ones
    QString day;
    QString client; // blank: every partner
};
// Posted, unreversed bills of the side whose due date (ToDate) is before the day and whose open
// amount for the side, as the settlement counts it, is more than half a cent: BillID, BillType,
// Number, LongName (the partner), SumTo (the bill's total), ReceiveSumTo (open), GatheringDate
// (the due date); silenced lists add DelayID, DelayMode and DelayDate.
QByteArray overdueBills(Db& db, const OverdueFilter& f, int* rows);
Select overdueSelect(const OverdueFilter& f);

// Partners whose net balance of the side (0 receivable, 1 payable) is above their limit (> 0) of
// the company (blank or "00000": the sums over companies): SelfID, CodeName, LongName, then
// ReceiveSumTo and ReceiveLimit, or PayableSumTo and PayableLimit.
QByteArray creditLimitWarning(Db& db, const QString& company, bool silenced, int side, const QString& day, int* rows);
Select creditLimitSelect(const QString& company, bool silenced, int side, const QString& day);

// Open orders (0 purchase 111, 1 sale 114, 2 shop request 221) neither filled nor closed by hand
// whose delivery date (ToDate) is on or before the day: BillID, BillType, Date, Number, CodeName,
// BName, ToDate, EName, Summary.
QByteArray dueOrders(Db& db, const QString& company, bool silenced, int orderKind, const QString& day, int* rows);
Select dueOrdersSelect(const QString& company, bool silenced, int orderKind, const QString& day);

// Every ware's limits as the store sees them (its row in tv_stock_limit, else the ware's own;
// meansAllStores: the ware's own): SelfID, IndexID, WarningUp, WarningDown.
QByteArray wareStockLimits(Db& db, const QString& store, int* rows);
Select wareStockLimitsSelect(const QString& store);

inline constexpr double kLimitMax = 99999999.9999;
// Sets the limits of a ware, of every ware of a class or of every ware ("%"): for a store id its
// rows; for blank, "00000" or "%%" the all-store limits; for "%" the all-store limits, dropping
// the wares' store rows. 0, or -1 for an unknown ware, class or store, or limits out of range
// (0 … kLimitMax, the lower below the upper unless either is 0).
int saveWareStockLimits(Db& db, const QString& id, const QString& store, double upper, double lower);

struct WarningState
{
    int action = 0; // 0 create or replace, 1 change entry delayId, 2 delete it
    qint64 delayId = 0;
    int kind = 0;
    QString record; // the warned bill, order or partner (action 0)
    int mode = 1;   // 1 cancel, 2 postpone to day
    QString day;
    QString company, op;
    QString now; // when it was set
};
// Stores a silencing entry. Action 0 answers the entry's DelayID, 1 and 2 answer 0; -1 for a kind
// outside 5 … 11, a record that is not of the kind (a posted, unreversed bill of the side, a
// partner, an order of the type), an unknown entry, a bad mode or a postponement without a day.
int setWarningState(Db& db, const WarningState& s);

} // namespace tarvo::engine::warnings
