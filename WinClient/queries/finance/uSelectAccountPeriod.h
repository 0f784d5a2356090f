#pragma once
// The fiscal calendar of the client: the dates of an accounting period from the session's cache
// (syspublic/uAccountPeriodCache), filled from the server; when the server has no usable periods
// yet, they are first created as the calendar months of the business year.
#include <QString>

// The start and end date of accounting period `Period` (1..12). A period without dates stands for
// the opening period (server setting "period"), and Period is replaced by it. False, with empty
// dates, for a period outside 1..12 or a failed lookup.
bool GetAccountPeriodDates(int& Period, QString& StartDate, QString& EndDate);
// Fills the cache from the server when it is incomplete (any of periods 1..12 without a start).
void LoadAccountPeriods();
// Creates the missing or dateless periods of the server as calendar months of the business year.
void CreateDefaultAccountPeriods();
// The calendar month m (1..12) of year y as "YYYY-MM-DD" texts.
void DefaultPeriodDates(int Year, int Month, QString& StartDate, QString& EndDate);
