#pragma once
// The sales charts' rules, without widgets: the bars of the year/month/day sales chart read from
// its grid (label and sales income per row), the twelve values of the monthly chart, and the
// monthly comparison's kinds (titles, line names, the chart's title).
#include <QList>
#include <QString>
#include <functional>

namespace saleschart {

// A grid's cell by column id and row.
using CellText = std::function<QString(int ColID, int Row)>;

struct Bar
{
    QString label;
    double value = 0;
};

struct YmdChart
{
    QString title;         // "销售收入 年报 统计" …; empty unless the measure is 'S'
    QString valueNote;     // "纵坐标: 销售收入" (measure 'S')
    QString categoryNote;  // "横坐标: 月(会计期间)" …
    QList<Bar> bars;
};

// The sales chart of the kind ('Y', 'M', 'D') from rows 1 to LastRow: every row whose sales
// income (column 3) is not blank is a bar labelled by column 1. False when an income is no number.
bool YmdChartOf(QChar Kind, QChar Measure, const CellText& Cell, int LastRow, YmdChart& Out);

// The twelve monthly values of column ColID, rows 2 to 13 (blank or bad text: 0).
QList<double> YearValues(const CellText& Cell, int ColID, int RowCount);
// The labels of the twelve bars: "1 月" … "12 月".
QStringList YearLabels();

// The monthly comparison of a kind. The monthly lists pass 'J' (purchases) and 'M' (sales): they
// compare as 'B' and 'S'.
struct CompareKind
{
    QChar kind;            // the kind sent to the server: 'A', 'B' or 'S'; null for an unknown one
    QString title;         // "图形比较-销售图形" …
    QString infoPrefix;    // "商 品 : " or "会计科目 : "
    QString line1, line2;  // the lines' names; line2 empty for 'A'
    QString chartTitle;    // "月销售比较" …
};
CompareKind CompareKindOf(QChar Kind);
// "全部科目" … for an id that is "00000" or empty, else the name looked up.
QString NameOrAll(const QString& ID, const QString& Name, const QString& All);
// The twelve month headers "一月" … "十二月".
QStringList MonthHeaders();

} // namespace saleschart
