/*
 * Turns grid cells and kind letters into the plain data the chart windows draw: bars, twelve
 * monthly values, labels and titles. Cells are read through a callback, so nothing here depends on
 * a grid class. YmdChartOf rejects a bad number, while YearValues counts it as 0.
 */
#include "uSalesChartRules.h"
#include "uMathPublic.h"

namespace saleschart {

bool YmdChartOf(QChar Kind, QChar Measure, const CellText& Cell, int LastRow, YmdChart& Out)
{
    // Clears what an earlier call left. After a false return Out may still hold the bars read so
    // far, so the caller must drop it.
    Out = {};
    QString word;
    // The comma joins both assignments into one statement under each if. An unknown kind leaves
    // the word and the note empty.
    if (Kind == QLatin1Char('Y'))
        word = QStringLiteral("年报"), Out.categoryNote = QStringLiteral("横坐标: 月(会计期间)");
    else if (Kind == QLatin1Char('M'))
        word = QStringLiteral("月报"), Out.categoryNote = QStringLiteral("横坐标: 日期");
    else if (Kind == QLatin1Char('D'))
        word = QStringLiteral("日报"), Out.categoryNote = QStringLiteral("横坐标: 单据编号");
    if (Measure == QLatin1Char('S')) {
        Out.title = QStringLiteral("销售收入 ") + word + QStringLiteral(" 统计");
        Out.valueNote = QStringLiteral("纵坐标: 销售收入");
    }
    for (int r = 1; r <= LastRow; ++r) {
        const QString income = Cell(3, r).trimmed();
        if (income.isEmpty())
            continue;
        bool ok = false;
        const double v = QString(income).remove(QLatin1Char(',')).toDouble(&ok);
        if (!ok)
            return false;
        Out.bars << Bar{Cell(1, r).trimmed(), v};
    }
    return true;
}

QList<double> YearValues(const CellText& Cell, int ColID, int RowCount)
{
    QList<double> v;
    // Month i + 1 sits in row i + 2. With RowCount 10, rows 2 to 9 fill eight months and the last
    // four become 0, so the list keeps its twelve entries and matches YearLabels.
    for (int i = 0; i < 12; ++i)
        v << (i + 2 < RowCount ? StrToFloatDef0(Cell(ColID, i + 2)) : 0.0);
    return v;
}

QStringList YearLabels()
{
    QStringList l;
    for (int m = 1; m <= 12; ++m)
        l << QString::number(m) + QStringLiteral(" 月");
    return l;
}

CompareKind CompareKindOf(QChar Kind)
{
    // Lower-case letters are accepted as well. An unknown kind returns an empty record, which the
    // caller recognises by its null kind.
    const QChar k = Kind.toUpper();
    if (k == QLatin1Char('A'))
        return {QLatin1Char('A'), QStringLiteral("图形比较-会计科目"), QStringLiteral("会计科目 : "), QStringLiteral("发生金额"), QString(),
                QStringLiteral("会计科目比较")};
    if (k == QLatin1Char('B') || k == QLatin1Char('J'))
        return {QLatin1Char('B'), QStringLiteral("图形比较-进货图形"), QStringLiteral("商 品 : "), QStringLiteral("进货数量"),
                QStringLiteral("进货金额"), QStringLiteral("月进货比较")};
    if (k == QLatin1Char('S') || k == QLatin1Char('M'))
        return {QLatin1Char('S'), QStringLiteral("图形比较-销售图形"), QStringLiteral("商 品 : "), QStringLiteral("销售数量"),
                QStringLiteral("销售金额"), QStringLiteral("月销售比较")};
    return {};
}

QString NameOrAll(const QString& ID, const QString& Name, const QString& All)
{
    const QString id = ID.trimmed();
    return id.isEmpty() || id == QLatin1String("00000") ? All : Name;
}

QStringList MonthHeaders()
{
    return {QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"), QStringLiteral("四月"), QStringLiteral("五月"), QStringLiteral("六月"),
            QStringLiteral("七月"), QStringLiteral("八月"), QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
}

} // namespace saleschart
