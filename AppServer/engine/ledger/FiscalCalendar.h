#pragma once
// The fiscal calendar: the twelve accounting periods of a fiscal year and the period a day
// belongs to. One rule serves posting (the Period and FiscalYear a bill and its lines carry, so
// the monthly balances and every report grouped by period), the period table's answers and the
// statements that read a period by its dates.
//
// A period's dates are, in this order: those of its month close (a close may end on any day),
// those stored in the period table, else its month counted from the year's start. The year's
// start is its stored period 1, else the books' first fiscal year's start moved by whole years:
// the books' opening day for the year they opened in, so a set opened on 1 December counts
// December as its period 1.
#include "TarvoDb.h"
#include <QPair>
#include <QString>
#include <array>

namespace tarvo::engine {

using PeriodRange = QPair<QString, QString>; // first and last day, "YYYY-MM-DD"

struct FiscalPeriod
{
    int year = 0;
    int period = 1;
};

// The dates of periods 1..12 of a fiscal year (index 0 is period 1).
std::array<PeriodRange, 12> yearPeriods(Db& db, int year);
// The dates of one period (1..12) of a fiscal year; empty for another number.
PeriodRange periodDates(Db& db, int year, int period);
// The fiscal year and period a day ("YYYY-MM-DD...") lies in; a day that is none gets the
// current fiscal year's period 1.
FiscalPeriod fiscalPeriodOf(Db& db, const QString& date);
// When the books open on `openingDay` in fiscal year `year` (0: the one set, else the day's):
// the year's stored open periods go unless one holds that day, so its months count from it.
void periodsFromOpening(Db& db, const QString& openingDay, int year = 0);
// True once the books were opened on a start date: the period table then answers every period
// of the year with the dates above, stored or not.
bool booksCountPeriods(Db& db);

} // namespace tarvo::engine
