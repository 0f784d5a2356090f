#pragma once
// The fiscal calendar and the statements drawn from the account lines: the twelve accounting
// periods of a fiscal year (AAAAADF rows with Closed 0), the month-close list, the monthly counts
// of posted bills, the account-subject statements (balance sheet, profit statement, cash and
// bank, fixed assets, expenses, other income), the cash and bank daily report with its manual
// adjustments (tv_cash_adjust) and the bill mapping of the finance package (AAAAAAE). Runs in the
// caller's transaction; writes only where a function says so.
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>

namespace tarvo::engine {

inline constexpr int kLedgerBad = -1; // bad input, or nothing to show; nothing written

// The current fiscal year: setting FiscalYear, else the year of the books' start date, else the
// server's current year.
int fiscalYear(Db& db);
void setFiscalYear(Db& db, int year);
// After the year end of `closedYear`: the fiscal year becomes the next one and gets twelve
// periods of a month each from `firstDay` ("YYYY-MM-DD", the day the books open again; none:
// 1 January), when it has none, so posting in it finds its periods. A year closed on 31 December
// gives the calendar months of the next.
void advanceFiscalYear(Db& db, int closedYear, const QString& firstDay);
// The first day of a fiscal year: its period 1's start date (FiscalCalendar.h).
QString yearStartDay(Db& db, int year);

// The periods of the current fiscal year. `action` "S" reads (period 0: one row per period 1..12
// in order, dates empty where one is missing, answering how many exist or -1 for none; period m:
// its row, 1, or -1 when it does not exist), "I" adds period m, "U" dates it again (0 done). Both
// dates empty make a period without dates. -1 with nothing written: a period outside 1..12, "I"
// of an existing period or "U" of a missing one, a date that is none, a start after its end, a
// range overlapping another period's or outside the fiscal year (from its first period's start),
// a period of a closed month or year. Rows: Period, StartDate, EndDate. Once the books are opened
// on a start date, "S" answers every period with the fiscal calendar's dates (FiscalCalendar.h),
// stored or not: 12 for period 0, else 1.
int accountPeriod(Db& db, int period, const QString& startDate, const QString& endDate, const QString& action, QByteArray* packet);

// The month-close marks of a fiscal year (MONTHNAME, StartDate, EndDate, PERIOD; a closed year's
// mark as period 13), in date order: their number, or -1 when there are none.
int monthCloseList(Db& db, int year, QByteArray* packet);

// Per period of the fiscal year (its calendar months when it has no periods): MONTHNAME,
// StartDate, EndDate, MasterCount (posted bills) and DetailCount (their posted goods rows and
// account lines), in the company (and those under it; blank or "00000" all). Answers the number
// of rows.
int monthBookInfo(Db& db, const QString& company, int year, QByteArray* packet);

// What an account-subject statement is asked for.
struct SubjectStatementArgs
{
    QString company;
    QString kind;       // A B C E G O S T, or Z (as A)
    int level = 5;      // levels shown, 1..5 (above 5: all)
    QString fiscalYear; // blank or no number: the current one
    int dateMode = 0;   // 0 periods, 1 dates
    int startPeriod = 0, endPeriod = 0;
    QString startText, endText; // dates "YYYY-MM-DD", or "期初" for the year's first day
};
// The subjects of the kind's roots in tree order with SumTo00 (opening), NowSumTo (lines in the
// range) and EndSumTo (lines from the year's start to the range's end), classes the sums of their
// subtrees; A, T and Z carry the profit not yet carried over (income less expenditure and costs)
// on the year's profit (0000500002) and its parents. Periods 0 with both texts blank ask for the
// openings alone. 0, or -1 for an unknown kind, a level below 1, a period outside 1..12 or a
// text that is neither "期初" nor a date.
int accountSubjectStatement(Db& db, const SubjectStatementArgs& a, QByteArray* packet);

// The cash and bank daily report of the children of `parent` (classes their subtrees' sums) in
// the company (blank: all): INISumTo opening, DEBITBEGIN/LENDBEGIN the increases/decreases from
// the year's start to the day before `start`, DEBITEND/LENDEND to `end`, and the adjustments
// stored for the period (summed over the companies for all). `red`: "" every bill, "F" none of
// the reversed bills and their copies, "T" only those. 0, or -1 for a subject that does not
// exist or a date that is none.
int cashDayReport(Db& db, const QString& company, const QString& parent, const QString& start, const QString& end,
                  const QString& red, QByteArray* packet);
// Stores the company's two adjustments of a subject for the period: 0, or -1 with nothing
// written for a blank company, an unknown subject, a date that is none or an amount beyond
// +-99,999,999.9999.
int saveCashAdjust(Db& db, const QString& company, const QString& account, double receive, double payable, const QString& start,
                   const QString& end);

// The finance package's bill mappings with the names joined: BillType, AccountID, CWAccountID,
// LongName (the bill type's), AccountName, AccountCodeName, CWAccountName, CWAccountCodeName,
// Direction, IndexID. Answers the number of rows.
int accountLinks(Db& db, QByteArray* packet);
// Adds (indexId 0) or changes a bill mapping: its IndexID, or -1 with nothing written for an
// unknown bill type or subject, a direction other than 0 and 1, a second row of one bill type
// and subject, or an IndexID without a row.
qint64 saveAccountLink(Db& db, qint64 indexId, const QString& billType, const QString& account, const QString& cwAccount,
                       int direction);

} // namespace tarvo::engine
