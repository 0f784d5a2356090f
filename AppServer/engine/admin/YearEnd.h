#pragma once
// The year end that carries the year into the openings: the current stock lots, serials, account
// and partner balances become the opening ones, and the year's bills go as in a system rebuild;
// the books open again the day after the year's last close (or last posted bill). Runs in the
// caller's transaction.
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

inline constexpr int kBooksNotOpen = -127; // the books are not open: nothing to close

// The current figures become the openings: lots holding stock (each priced at its value per
// unit, as an opening lot is), serials, account and partner balances.
void carryIntoOpenings(Db& db);

// Orders delivered in full go with their rows (clearing "drafts and finished orders" at a year
// end); open orders stay with what was delivered on them.
void clearFinishedOrders(Db& db);

// Orders keep what the year's bills delivered; clearDrafts also clears the drafts and the
// finished orders. 0 done; kBooksNotOpen; or a negative code of opening the books again.
int yearEndClose(Db& db, const QString& company, bool clearDrafts);

} // namespace tarvo::engine
