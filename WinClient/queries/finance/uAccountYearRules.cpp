/*
 * Turns day counts into adjoining ageing brackets, once as titles counting forward from day 1 and
 * once as date intervals walking back from a cut-off, and totals the report's amounts. The
 * functions share no state; values pass only through arguments and results.
 */
#include "uAccountYearRules.h"
#include "uMathPublic.h"

QStringList DefaultAgeingDays()
{
    QStringList d;
    for (int i = 0; i < kAgeingBracketRows - 1; ++i)
        d << QStringLiteral("30");
    d << QStringLiteral("99999");
    return d;
}

TAgeingTitles ComputeAgeingTitles(const QStringList& DayCells)
{
    TAgeingTitles t;
    t.Days = DayCells;
    // Short input is padded so that each of the eight rows can be indexed below.
    while (t.Days.size() < kAgeingBracketRows)
        t.Days << QString();
    for (int i = 0; i < kAgeingBracketRows; ++i)
        t.Titles << QString();
    qint64 start = 1;
    for (int i = 0; i < kAgeingBracketRows; ++i) {
        const QString cell = t.Days[i].trimmed();
        if (cell.isEmpty())
            continue;
        // Text comparison orders digits correctly only at equal length, hence the separate length
        // test. Titles already built for earlier rows are kept; this row and later ones stay
        // untitled.
        if (cell.size() > 10 || (cell.size() == 10 && cell > QLatin1String("2147483647"))) {
            t.Days[i] = QStringLiteral("2147483647");
            t.Overflow = true;
            return t;
        }
        const qint64 days = StrToIntDef0(cell);
        t.Days[i] = QString::number(days);
        // A blank row does not move the start: 30, blank, 60 gives 1至30天, no title, 31至90天.
        t.Titles[i] = i == kAgeingBracketRows - 1 ? QStringLiteral("%1天以上").arg(start)
                                                  : QStringLiteral("%1至%2天").arg(start).arg(start + days - 1);
        start += days;
    }
    return t;
}

QList<QPair<QString, QString>> AgeingIntervals(const QDate& CutOff, const QList<qint64>& Days)
{
    QList<QPair<QString, QString>> out;
    QDate end = CutOff;
    for (const qint64 d : Days) {
        const QDate start = end.addDays(-d);
        out << qMakePair(start.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd")));
        end = start;
    }
    return out;
}

TAgeingTotals AgeingTotals(const QList<QStringList>& Rows)
{
    TAgeingTotals t;
    int columns = 0;
    for (const QStringList& r : Rows)
        columns = std::max<int>(columns, r.size());
    // The extra last slot gathers the grand total; rows may be shorter than the widest one.
    QList<double> sums(columns + 1, 0.0);
    for (const QStringList& r : Rows) {
        double row = 0;
        for (int c = 0; c < r.size(); ++c) {
            const double v = StrToFloatDef0(r[c]);
            row += v;
            sums[c] += v;
        }
        row = RoundToKind(3, row);
        // The grand total adds the rounded row totals, so it can differ slightly from the sum of
        // the columns.
        sums[columns] += row;
        t.RowTotals << RoundToKindStr(3, row);
    }
    const double grand = RoundToKind(3, sums[columns]);
    for (int c = 0; c <= columns; ++c) {
        t.ColumnTotals << RoundToKindStr(3, sums[c]);
        // A column of 25 in a grand total of 200 gives 12.5; a zero total must not become the
        // divisor.
        t.Percents << (grand == 0 ? QStringLiteral("0") : RoundToKindStr(3, RoundToKind(3, sums[c]) / grand * 100));
    }
    return t;
}
