#pragma once
// Figures over bills the user picked: statistics per ware and store, two bills compared ware by
// ware, and the unit prices of drafts looked at and set in one go.
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

// The goods rows of the chosen bills ("D" drafts, "C" posted bills) per ware and store, with the
// ware's names and units, as a data packet. `ids`: bill ids joined by commas. -2 when an id is no
// whole number (or none is given), else 0.
int statChosenBills(Db& db, const QString& kind, const QString& ids, QByteArray* packet);

// Two bills ('B' draft, 'D' posted, 'O' order) side by side per ware: the first's quantity
// (OriginalQty), the second's (Quantity) and the difference, as a data packet; 0.
int compareBillWares(Db& db, QChar kind1, qint64 id1, QChar kind2, qint64 id2, QByteArray* packet);

struct DraftPriceFilter
{
    QString begin, end, client, ware, unit;
    int billType = 0;
};

// 'R': one line per ware and unit of the drafts of the type and period (and the client and the
// ware when given), into *packet; 0. 'U': the unit price of that ware and unit in those drafts,
// the rows' amounts and the bills' totals recalculated; the number of rows changed. -1 another
// mode or no ware for 'U'.
int editDraftPrices(Db& db, QChar mode, const DraftPriceFilter& f, double price, QByteArray* packet);

} // namespace tarvo::engine
