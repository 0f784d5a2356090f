/*
 * Chooses captions, columns and buttons by a one-letter kind and turns subject rows into the text
 * cells of a statement grid. Nothing is kept between calls, so a result depends on the arguments
 * alone. The column list and the grid filler must agree on a kind: four cells a row for 'B', seven
 * for 'T' and five otherwise. The filler also keeps one id per row, which ties a grid row back to
 * its subject.
 */
#include "uQueryAccountSubjectRules.h"
#include "uMathPublic.h"
#include <algorithm>

QString AccountSubjectCaption(QChar Kind)
{
    switch (Kind.unicode()) {
    case 'A': return QStringLiteral("资产负债表（树型表）");
    case 'B': return QStringLiteral("期初资产负债表（树型表）");
    case 'C': return QStringLiteral("现金及银行统计");
    case 'E': return QStringLiteral("费用支出统计");
    case 'G': return QStringLiteral("固定资产");
    case 'O': return QStringLiteral("其它收入统计");
    case 'S': return QStringLiteral("经营情况表（利润表）");
    case 'T': return QStringLiteral("资产负债表（平衡表）");
    default: return {};
    }
}

QStringList AccountSubjectColumns(QChar Kind)
{
    if (Kind == QLatin1Char('B'))
        return {QStringLiteral("行号"), QStringLiteral("科目编号"), QStringLiteral("科目全名"), QStringLiteral("累计金额;")};
    // The right side's balance captions start with a full-width blank, which keeps them distinct
    // from the left side's captions of the same wording.
    if (Kind == QLatin1Char('T'))
        return {QStringLiteral("行号"),         QStringLiteral("资产类"),       QStringLiteral("年初余额;"), QStringLiteral("期末余额;"),
                QStringLiteral("负债及权益类"), QStringLiteral("　年初余额;"), QStringLiteral("　期末余额;")};
    return {QStringLiteral("行号"), QStringLiteral("科目编号"), QStringLiteral("科目全名"), QStringLiteral("本月发生额;"),
            QStringLiteral("累计金额;")};
}

TSubjectButtons AccountSubjectButtons(QChar Kind)
{
    TSubjectButtons b;
    // A row of 'T' can pair two subjects and gets an empty id from FillAccountSubjectGrid, so
    // there is no single subject to compare or detail.
    if (Kind == QLatin1Char('T')) {
        b.Compare = b.Detail = false;
        b.Date = false;
    }
    if (Kind == QLatin1Char('B'))
        b.Compare = b.Detail = b.SelectMonth = false;
    b.Distribution = Kind == QLatin1Char('O') || Kind == QLatin1Char('S');
    return b;
}

QString AccountSubjectPeriodLabel(int StartPeriod, int EndPeriod)
{
    if (StartPeriod == EndPeriod)
        return QString::number(StartPeriod) + QStringLiteral("月");
    return QStringLiteral("%1-%2月").arg(StartPeriod).arg(EndPeriod);
}

QString AccountSubjectRangeCaption(const QString& Key, const QString& StartText, const QString& EndText)
{
    return Key + QStringLiteral("【") + StartText + QStringLiteral("】至【") + EndText + QStringLiteral("】");
}

QString IndentedSubjectName(const QString& Name, int Level)
{
    // Level 3 gives four blanks; the max keeps the count at 0 for level 1 and below.
    return QString(2 * std::max(0, Level - 1), QLatin1Char(' ')) + Name;
}

int ChosenAccountPeriod(int Chosen, int Current) { return Chosen == 13 ? Current : Chosen; }

TSubjectGrid FillAccountSubjectGrid(QChar Kind, const QList<TSubjectRow>& Rows, const TSubjectRoots& Roots)
{
    TSubjectGrid g;
    auto money = [](double v) { return RoundToKindStr(3, v); };
    if (Kind == QLatin1Char('T')) {
        // Two sides, each with its own row counter; the row number of each line is that of the
        // longer side.
        QList<QStringList> left, right;
        // Index 0 holds the opening figure and index 1 the closing one. A root that is absent from
        // Rows leaves its zeros in the total row.
        double capital[2] = {0, 0}, debt[2] = {0, 0}, power[2] = {0, 0};
        for (const TSubjectRow& r : Rows) {
            const QStringList cells{IndentedSubjectName(r.LongName, r.NodeIndex), money(r.SumTo00), money(r.SumTo00 + r.EndSumTo)};
            // The first five characters of the id decide the side, so the capital root and the
            // subjects whose ids begin with it go left and the rest go right.
            if (r.SelfID.left(5) == Roots.Capital)
                left << cells;
            else
                right << cells;
            const double figures[2] = {r.SumTo00, r.SumTo00 + r.EndSumTo};
            // Only an exact root id feeds the totals; the lines are not added up. With SumTo00
            // 1000 and EndSumTo -200 the root keeps 1000 and 800.
            double* keep = r.SelfID == Roots.Capital ? capital : r.SelfID == Roots.Debt ? debt : r.SelfID == Roots.Power ? power : nullptr;
            if (keep)
                std::copy(figures, figures + 2, keep);
        }
        const int n = int(std::max(left.size(), right.size()));
        for (int i = 0; i < n; ++i) {
            QStringList row{QString::number(i + 1)};
            // The shorter side is padded with three empty cells, so the right side's cells stay in
            // their columns.
            row << (i < left.size() ? left[i] : QStringList{QString(), QString(), QString()});
            row << (i < right.size() ? right[i] : QStringList{QString(), QString(), QString()});
            g.Rows << row;
            g.IDs << QString();
        }
        g.Rows << QStringList{QString(), QStringLiteral("资产总计："), money(capital[0]), money(capital[1]),
                              QStringLiteral("负债及权益总计："), money(debt[0] + power[0]), money(debt[1] + power[1])};
        g.IDs << QString();
    } else {
        // Index 0 is the month's figure, index 1 the accumulated one.
        double income[2] = {0, 0}, outlay[2] = {0, 0};
        for (const TSubjectRow& r : Rows) {
            QStringList row{QString::number(g.Rows.size() + 1), r.CodeName, IndentedSubjectName(r.LongName, r.NodeIndex)};
            if (Kind == QLatin1Char('B'))
                row << money(r.SumTo00);
            else
                row << money(r.NowSumTo) << money(r.SumTo00 + r.EndSumTo);
            g.Rows << row;
            g.IDs << r.SelfID;
            if (r.SelfID == Roots.Income) {
                income[0] = r.NowSumTo;
                income[1] = r.SumTo00 + r.EndSumTo;
            } else if (r.SelfID == Roots.Outlay) {
                outlay[0] = r.NowSumTo;
                outlay[1] = r.SumTo00 + r.EndSumTo;
            }
        }
        // Profit is income less outlay per column: 900 and 600 give 300. The row carries the
        // profit account's id, so it has a subject behind it although the server sent no such row.
        if (Kind == QLatin1Char('S')) {
            g.Rows << QStringList{QString::number(g.Rows.size() + 1), QString(), QStringLiteral("【利润】"), money(income[0] - outlay[0]),
                                  money(income[1] - outlay[1])};
            g.IDs << Roots.GainMargin;
        }
    }
    // Two rows beyond the data are kept: 30 lines give 32, while 26 or fewer stay at 28.
    g.RowCount = std::max(28, int(g.Rows.size()) + 2);
    return g;
}
