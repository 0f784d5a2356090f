#include "FiscalCalendar.h"
#include "LedgerStatements.h"
#include <QDate>

namespace tarvo::engine {
namespace {

QDate dayOf(const QVariant& v)
{
    const QString t = v.toString().trimmed().left(10);
    return t.size() == 10 ? QDate::fromString(t, QStringLiteral("yyyy-MM-dd")) : QDate();
}

// The day the fiscal year `year` starts when it has no period 1 of its own: the start of the
// nearest year that has one, else the books' opening day, else 1 January, moved by whole years.
QDate derivedYearStart(Db& db, int year)
{
    const auto stored = db.rows(QStringLiteral("SELECT CAST(FiscalYear AS INTEGER), trim(StartDate) FROM AAAAADF WHERE Period = 1 AND "
                                               "Closed IN (0, 1) AND length(trim(StartDate)) >= 10 AND CAST(FiscalYear AS INTEGER) > 0 "
                                               "ORDER BY abs(CAST(FiscalYear AS INTEGER) - ?), Closed DESC LIMIT 1"),
                                {year});
    if (!stored.isEmpty())
        if (const QDate d = dayOf(stored[0].value(1)); d.isValid())
            return d.addYears(year - stored[0].value(0).toInt());
    const QDate opened = dayOf(db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'StartDate'")));
    if (opened.isValid())
        return opened.addYears(year - opened.year());
    return QDate(year, 1, 1);
}

} // namespace

std::array<PeriodRange, 12> yearPeriods(Db& db, int year)
{
    // A month close's dates first, then the period table's.
    std::array<QPair<QDate, QDate>, 12> own{};
    std::array<bool, 12> closed{};
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT Period, Closed, StartDate, EndDate FROM AAAAADF WHERE FiscalYear = ? AND "
                                                        "Period BETWEEN 1 AND 12 AND Closed IN (0, 1) ORDER BY Closed"),
                                         {QString::number(year)})) {
        const int i = r.value(0).toInt() - 1;
        const QDate a = dayOf(r.value(2)), b = dayOf(r.value(3));
        if (!a.isValid() || !b.isValid() || a > b || (closed[i] && r.value(1).toInt() == 0))
            continue;
        own[i] = {a, b};
        closed[i] = r.value(1).toInt() == 1;
    }
    const QDate start = own[0].first.isValid() ? own[0].first : derivedYearStart(db, year);
    std::array<PeriodRange, 12> out;
    for (int i = 0; i < 12; ++i) {
        const QPair<QDate, QDate> d = own[i].first.isValid() ? own[i] : qMakePair(start.addMonths(i), start.addMonths(i + 1).addDays(-1));
        out[i] = {d.first.toString(Qt::ISODate), d.second.toString(Qt::ISODate)};
    }
    return out;
}

PeriodRange periodDates(Db& db, int year, int period)
{
    if (period < 1 || period > 12)
        return {};
    return yearPeriods(db, year)[period - 1];
}

FiscalPeriod fiscalPeriodOf(Db& db, const QString& date)
{
    const int current = fiscalYear(db);
    const QString day = date.trimmed().left(10);
    if (!dayOf(day).isValid())
        return {current, 1};
    int year = current;
    // A day before or after the year is looked for in the years around it, one at a time.
    for (int step = 0, direction = 0; step < 200; ++step) {
        const auto p = yearPeriods(db, year);
        if (day < p[0].first && direction <= 0) {
            direction = -1;
            --year;
            continue;
        }
        if (day > p[11].second && direction >= 0) {
            direction = 1;
            ++year;
            continue;
        }
        // Inside the year: the last period begun by the day (a gap between stored periods
        // belongs to the one before it).
        int period = 1;
        for (int i = 0; i < 12; ++i)
            if (p[i].first <= day)
                period = i + 1;
        return {year, period};
    }
    return {current, 1};
}

void periodsFromOpening(Db& db, const QString& openingDay, int givenYear)
{
    const QDate open = dayOf(openingDay);
    if (!open.isValid())
        return;
    // The year the books open in: the one set, else the opening day's (the start date is not
    // yet stored while the opening runs).
    bool set = false;
    const int setYear = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'FiscalYear'")).toString().trimmed().toInt(&set);
    const QString year = QString::number(givenYear > 0 ? givenYear : set && setYear > 0 ? setYear : open.year());
    const QString day = open.toString(Qt::ISODate);
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAADF WHERE Closed = 0 AND FiscalYear = ? AND substr(StartDate, 1, 10) <= ? AND "
                                 "substr(EndDate, 1, 10) >= ? AND length(trim(StartDate)) >= 10"),
                  {year, day, day})
            .isValid())
        return;
    // Periods that do not hold the opening day would count the year from another day: they go,
    // and the year's months count from the opening (the start date the opening stores).
    db.run(QStringLiteral("DELETE FROM AAAAADF WHERE Closed = 0 AND FiscalYear = ?"), {year});
}

bool booksCountPeriods(Db& db)
{
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER'")).toString().trimmed() == QLatin1String("1")
        && dayOf(db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'StartDate'"))).isValid();
}

} // namespace tarvo::engine
