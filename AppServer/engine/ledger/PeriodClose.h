#pragma once
// The month closes of an account set's business year: each close leaves a mark in the periods
// table (AAAAADF, Closed 1) with the month's name, start and end date, and moves the setting
// PERIOD on by one (1 before the first close, 13 after the twelfth). Posting refuses any date up
// to the last mark. Runs in the caller's transaction.
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

namespace closecode {
inline constexpr int kDatedBillAfter = -23; // a posted bill lies after the end date (or the end is before the start)
inline constexpr int kTwelveMade = -21;      // twelve closes already made this year
inline constexpr int kFailed = -20;          // the close could not be recorded
} // namespace closecode

// The end date ("YYYY-MM-DD") of the last month close, or the books' start date while no month is
// closed (empty when the books were never opened).
QString monthStart(Db& db);

// Closes the month `name` ending on `endDate`: 0 done, or a closecode.
int closeMonth(Db& db, const QString& name, const QString& endDate);

// Removes the last month close: 1 done, 0 when there is none (or the books are not open).
int undoMonthClose(Db& db);

// The current accounting month (setting PERIOD, 1 when unset).
int currentPeriod(Db& db);

} // namespace tarvo::engine
