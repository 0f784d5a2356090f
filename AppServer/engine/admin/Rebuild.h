#pragma once
// The admin domain: system maintenance over the whole books: the rebuild, the average-cost
// recalculation, the year end and the basic repairs.
//
// The system rebuild: every posted bill goes with its rows, lines, serial movements and
// settlements, the month-close marks with it, and the current figures start again from the
// openings. Options clear the openings too, the drafts, the orders and the member cards. Runs in
// the caller's transaction, so a failure anywhere leaves the account set as it was.
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

struct RebuildOptions
{
    bool clearOpening = false;     // opening stock, serials, amounts and partner balances
    bool clearDrafts = false;      // drafts and bills stored for posting
    bool clearOrders = false;      // orders and templates
    bool clearMemberCards = false; // member cards and their free uses
    bool keepDeliveries = false;   // orders keep what the cleared bills delivered (a year end)
    QString startDate;             // the books open again on this day ("YYYY-MM-DD"); empty: their start date
};

// Rebuilds the account set for `company`. Books that were open and keep their openings are open
// again on their start date afterwards (current figures = openings); otherwise the set is back in
// its opening phase. 0 done; a negative code of opening the books again.
int systemRebuild(Db& db, const QString& company, const RebuildOptions& options);

} // namespace tarvo::engine
