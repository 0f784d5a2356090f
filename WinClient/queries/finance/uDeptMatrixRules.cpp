/*
 * Builds the cells of a subject-by-department matrix from flat amounts. BuildDeptMatrix sorts each
 * amount into a raw table, adds subtrees into a second table, then renders the subject rows and
 * the optional unlisted and profit rows. Calculation stays in whole ten-thousandths until the text
 * is made, and Rows and IDs grow together so that an index means the same row in both.
 */
#include "uDeptMatrixRules.h"
#include <QHash>
#include <cmath>

namespace {

QString cell(double v, int decimals) { return QString::asprintf("%10.*f", decimals, v); }

} // namespace

// Blank gives "%", "00000" gives "00000%", and any other company is returned trimmed, matching
// itself alone.
QString DeptMatrixCompanyPattern(const QString& CompanyID)
{
    const QString c = CompanyID.trimmed();
    return c.isEmpty() || c == QLatin1String("00000") ? c + QLatin1Char('%') : c;
}

TDeptMatrix BuildDeptMatrix(const QList<TMatrixEntity>& Subjects, const QList<TMatrixEntity>& Departments,
                            const QList<TMatrixAmount>& Amounts, const TDeptMatrixSpec& Spec)
{
    const int s = int(Subjects.size()), d = int(Departments.size());
    const int other = d; // the index of "其它部门" among the amount columns
    // Raw amounts per subject row (s: the unlisted row) and amount column, in ten-thousandths.
    QList<QList<qint64>> raw(s + 1, QList<qint64>(d + 1, 0));
    QHash<QString, int> rowOf, colOf;
    // Filled from the end because insert() replaces an existing key: of two entries with the same
    // id, the first keeps the amounts.
    for (int i = s - 1; i >= 0; --i)
        rowOf.insert(Subjects[i].SelfID.trimmed(), i);
    for (int j = d - 1; j >= 0; --j)
        colOf.insert(Departments[j].SelfID.trimmed(), j);
    for (const TMatrixAmount& a : Amounts) {
        const int r = rowOf.value(a.AccountID.trimmed(), -1);
        if (r < 0 && !Spec.UnlistedRow)
            continue;
        // Integers keep the sums exact, so 0.1 and 0.2 are added as 1000 and 2000, and amounts
        // that cancel out reach exactly 0 for the blank-cell test below. An unknown department
        // lands in the last column.
        raw[r < 0 ? s : r][colOf.value(a.BranchID.trimmed(), other)] += std::llround(a.SumTo * 10000.0);
    }
    // Every subject row the sum of itself and the rows after it that lie in its subtree.
    QList<QList<qint64>> sums = raw;
    // Needs Subjects in id order, since the inner loop ends at the first id without the prefix. It
    // adds from raw, not sums: a grandchild already summed into its parent would otherwise count
    // twice.
    for (int r = 0; r < s; ++r) {
        const QString id = Subjects[r].SelfID.trimmed();
        for (int k = r + 1; k < s && Subjects[k].SelfID.trimmed().startsWith(id); ++k)
            for (int c = 0; c <= d; ++c)
                sums[r][c] += raw[k][c];
    }
    TDeptMatrix m;
    auto rowCells = [&](int number, const QString& name, const QList<qint64>& v) {
        QStringList cells{QString::number(number), name};
        qint64 total = 0;
        for (qint64 x : v)
            total += x;
        cells << cell(double(total) / 10000.0, Spec.Decimals);
        // Blank means exactly zero, not rounded to zero: 0.004 at two decimals still prints 0.00.
        // The total before it is printed even when it is 0.
        for (qint64 x : v)
            cells << (x != 0 ? cell(double(x) / 10000.0, Spec.Decimals) : QString());
        return cells;
    };
    for (int r = 0; r < s; ++r) {
        // Five characters make a level: a 5-character id has level 0 and no indent, a 10-character
        // id level 1 and three blanks.
        const int level = int(Subjects[r].SelfID.trimmed().size()) / 5 - 1;
        m.Rows << rowCells(r + 1, QString(3 * std::max(0, level), QLatin1Char(' ')) + Subjects[r].LongName.trimmed(), sums[r]);
        m.IDs << Subjects[r].SelfID.trimmed();
    }
    if (Spec.UnlistedRow) {
        QStringList cells = rowCells(0, QString(), raw[s]);
        cells[0].clear();
        m.Rows << cells;
        m.IDs << QString();
    }
    if (Spec.ProfitRow && !Spec.IncomeID.isEmpty() && !Spec.OutlayID.isEmpty()) {
        QList<qint64> profit(d + 1, 0);
        for (int r = 0; r < s; ++r) {
            const QString id = Subjects[r].SelfID.trimmed();
            // Uses the subtree sums of the two subjects: income 1000 and outlay 600 give 400. A
            // subject that isn't listed adds nothing.
            const int sign = (id == Spec.IncomeID ? 1 : 0) - (id == Spec.OutlayID ? 1 : 0);
            for (int c = 0; c <= d && sign != 0; ++c)
                profit[c] += sign * sums[r][c];
        }
        QStringList cells = rowCells(s + 1, QStringLiteral("【利润】"), profit);
        // rowCells leaves zeros blank; the profit row shows them as numbers instead.
        for (int c = 3; c < cells.size(); ++c)
            if (cells[c].isEmpty())
                cells[c] = cell(0, Spec.Decimals);
        m.Rows << cells;
        m.IDs << Spec.ProfitID;
    }
    return m;
}
