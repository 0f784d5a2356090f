#pragma once
// The session's cache of the fiscal calendar: the start and end dates of the twelve accounting
// periods (entries 1 to 12) and, in PeriodStartDates[13], the day after period 12 ends. Filled by
// the period lookup of the finance queries; dropped at login and after every change of the
// calendar (a period written, a month closed or its close undone), so dates changed on the
// server reach the client with the next lookup.
#include <QString>

extern QString PeriodStartDates[14];
extern QString PeriodEndDates[14];

// Empties the cache: the next lookup asks the server again.
void ClearAccountPeriodCache();
