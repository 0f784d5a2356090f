/*
 * Defines both date arrays and clears all 14 entries of each together.
 */
#include "uAccountPeriodCache.h"

QString PeriodStartDates[14];
QString PeriodEndDates[14];

void ClearAccountPeriodCache()
{
    for (int i = 0; i < 14; ++i) {
        PeriodStartDates[i].clear();
        PeriodEndDates[i].clear();
    }
}
