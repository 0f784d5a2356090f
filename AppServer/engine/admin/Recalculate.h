#pragma once
// The average-cost recalculation: every posted bill is taken back to its stored form, the current
// figures start again from the openings and the bills post again in order of date (and id), so
// lots, booked costs, ledger lines and balances are what posting the same bills afresh gives. With
// a cut-off day the figures before it become the openings and the bills before it go (the year
// end that keeps the later bills). A red reversal copy is booked again right after its original,
// from the original as posted now, so the pair cancels exactly as reversing it did; bills of types
// posting does not handle that booked lines only (card receipts) keep their lines. Month-close
// marks stay; orders keep their deliveries; member cards are not booked twice. Runs in the caller's transaction: a bill that no longer posts in
// that order refuses the whole recalculation with its code.
#include "BillStore.h"
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

namespace recalccode {
inline constexpr int kNotAverage = -139;   // a ware's costing method is not the moving average
inline constexpr int kNotReplayable = -140; // a posted bill that cannot be booked again: one of a type not posted here that moved stock, a reversal without its other half
inline constexpr int kBadDate = -141;      // the cut-off is no day after the books' start
} // namespace recalccode

// cutoff empty: recalculation only. Otherwise "YYYY-MM-DD": the figures before that day become
// the openings, the bills before it go, the books start on it; clearDrafts also clears the drafts
// and the finished orders. 0 done; a recalccode; kBooksNotOpen; or the code of a bill that did
// not post again.
int recalculateCosts(Db& db, const BillActor& who, const QString& company, const QString& cutoff, bool clearDrafts);

// The year end that keeps the year's bills: the month-close marks become one mark of the closed
// year (posting stays refused up to its end), PERIOD starts again at 1 and the year's closing
// balances are kept as the next year's openings (tv_year_balance). 0 done; kBooksNotOpen;
// kNoMonthClosed when no month of the year was closed.
inline constexpr int kNoMonthClosed = -24;
int yearEndKeepBills(Db& db);

} // namespace tarvo::engine
