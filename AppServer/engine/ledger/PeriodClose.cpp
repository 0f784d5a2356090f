/*
 * Closes accounting months and takes the latest close back. A close is a marked row in AAAAADF,
 * and the PERIOD setting counts along with it, so the two must change together. Each close begins
 * the day after the latest mark's end, or on the books' StartDate when there is none. Dates are
 * compared as ISO text throughout.
 */
#include "PeriodClose.h"
#include "LedgerStatements.h"
#include <QDate>

namespace tarvo::engine {
namespace {

QString settingValue(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {name}).toString().trimmed();
}

void setSetting(Db& db, const QString& name, const QString& value)
{
    db.run(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES (?, ?) ON CONFLICT (Name) DO UPDATE SET Value = excluded.Value"),
           {name, value});
}

// Counts year marks as well as month marks; rows with Closed 0 are plain periods and are skipped.
// Empty when nothing is closed.
QString lastCloseEnd(Db& db)
{
    return db.scalar(QStringLiteral("SELECT substr(EndDate, 1, 10) FROM AAAAADF WHERE Closed <> 0 AND EndDate <> '' "
                                    "ORDER BY substr(EndDate, 1, 10) DESC LIMIT 1"))
        .toString();
}

// The fixed ten-character form makes text order equal date order, which the comparisons in
// closeMonth rely on.
bool isDay(const QString& text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace

// A missing, non-numeric or non-positive setting counts as period 1. After the twelfth close it is
// 13, which closeMonth refuses.
int currentPeriod(Db& db)
{
    bool ok = false;
    const int p = settingValue(db, QStringLiteral("PERIOD")).toInt(&ok);
    return ok && p > 0 ? p : 1;
}

QString monthStart(Db& db)
{
    const QString last = lastCloseEnd(db);
    return last.isEmpty() ? settingValue(db, QStringLiteral("StartDate")).left(10) : last;
}

int closeMonth(Db& db, const QString& name, const QString& endDate)
{
    const int period = currentPeriod(db);
    if (period > 12)
        return closecode::kTwelveMade;
    const QString end = endDate.trimmed().left(10);
    if (!isDay(end))
        return closecode::kFailed;
    // The close marks the end of the books as they stand: nothing posted may lie after it, and
    // it cannot end before the month it closes began.
    const QString last = lastCloseEnd(db);
    if (!last.isEmpty() && end <= last)
        return closecode::kDatedBillAfter;
    const QString booksStart = settingValue(db, QStringLiteral("StartDate")).left(10);
    if (last.isEmpty() && !booksStart.isEmpty() && end < booksStart)
        return closecode::kDatedBillAfter;
    // Bills dated on the end day itself pass; one dated the day after blocks the close.
    if (db.scalar(QStringLiteral("SELECT 1 FROM AAAAABG WHERE Draft = 2 AND substr(Date, 1, 10) > ? LIMIT 1"), {end}).isValid())
        return closecode::kDatedBillAfter;
    // A last close ending 2023-01-31 gives a start of 2023-02-01.
    const QString start = last.isEmpty() ? booksStart : QDate::fromString(last, QStringLiteral("yyyy-MM-dd")).addDays(1).toString(Qt::ISODate);
    db.run(QStringLiteral("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed, MonthName) VALUES (?, ?, ?, ?, 1, ?)"),
           {QString::number(fiscalYear(db)), period, start, end, name.trimmed()});
    setSetting(db, QStringLiteral("PERIOD"), QString::number(period + 1));
    return 0;
}

int undoMonthClose(Db& db)
{
    const int period = currentPeriod(db);
    if (period <= 1)
        return 0;
    // A month mark only: a closed year (mark 2) is not undone month by month.
    const QVariant last = db.scalar(QStringLiteral("SELECT rowid FROM AAAAADF WHERE Closed = 1 AND EndDate <> '' "
                                                   "ORDER BY substr(EndDate, 1, 10) DESC LIMIT 1"));
    if (!last.isValid())
        return 0;
    db.run(QStringLiteral("DELETE FROM AAAAADF WHERE rowid = ?"), {last});
    // With PERIOD at 4, undoing the third close sets it to 3, so that month can be closed again.
    setSetting(db, QStringLiteral("PERIOD"), QString::number(period - 1));
    return 1;
}

} // namespace tarvo::engine
