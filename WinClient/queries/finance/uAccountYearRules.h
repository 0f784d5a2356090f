#pragma once
// The ageing analysis's rules, without widgets: the bracket titles computed from their days, the
// defaults, each bracket's date interval back from the cut-off, and the report's totals.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

inline constexpr int kAgeingBracketRows = 8;

// Seven brackets of 30 days and a last of 99999.
QStringList DefaultAgeingDays();

struct TAgeingTitles
{
    QStringList Days;    // the cells as rewritten (integer text; an overflow becomes "2147483647")
    QStringList Titles;  // per row; empty where the row has no days
    bool Overflow = false; // a value past the integer range stopped the computation
};
// Rows 1 … 8 of the "天数" column: 1至30天, 31至60天, …, the last row "s天以上".
TAgeingTitles ComputeAgeingTitles(const QStringList& DayCells);

// Each bracket's interval (start, end) as "YYYY-MM-DD": the first ends at the cut-off, each
// starts its days before its end, the next ends where it starts.
QList<QPair<QString, QString>> AgeingIntervals(const QDate& CutOff, const QList<qint64>& Days);

// The totals of the report's amounts (rows of cells, each row's brackets and opening): a total
// per row, a total per column with the grand total last, and each column's share in percent
// ("0" when the grand total is 0), all as amount texts.
struct TAgeingTotals
{
    QStringList RowTotals;
    QStringList ColumnTotals; // per amount column, then the grand total
    QStringList Percents;     // per amount column, then "100" (or "0")
};
TAgeingTotals AgeingTotals(const QList<QStringList>& Rows);
