#pragma once
// The running counters behind bill numbers. A counter belongs to a number prefix (the client's
// machine number) and a bill type, or to the prefix alone when every type counts in one series
// (setting "BillNumberSeries" 1). By "BillNumberIncrease" it starts again each year (0), month
// (1) or day (2) of the server's date; by "BillNumberEffect" a number takes effect as soon as it
// is handed out (0), or only when the bill is posted or saved (1, 2: the client then advances).
#include "TarvoDb.h"
#include <QDate>
#include <QString>

namespace tarvo::engine {

// GetNewBillNumber's answer. Mode 1: "yes" when a posted bill of the type (any type for type 0)
// uses the number text, else "no". Mode 2: the counter the next number is made from (advanced
// under effect 0). Mode 3: the latest date of a posted bill of the type (any for 0), "" for none.
// Mode 4: advances the counter and answers it. Any other mode: "".
QString billNumberAnswer(Db& db, const QString& prefix, int mode, int billType, const QString& text, const QDate& today);

// The next number of the type's series for a bill of that date: the counter advanced and written
// by the type's number format behind the prefix. A type without a format of its own uses
// `fallback` (empty: the number is the prefix alone).
QString takeBillNumber(Db& db, const QString& prefix, int billType, const QDate& billDate, const QString& fallback = QString());

} // namespace tarvo::engine
