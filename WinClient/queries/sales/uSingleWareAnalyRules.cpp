/*
 * Turns thirteen columns of quantity, amount and cost into the thirteen text rows of the analysis
 * grid. Rows sends each column through shown first, so percentages are worked out from rounded
 * amounts and profits. RowLabels must keep the order in which Rows fills its rows.
 */
#include "uSingleWareAnalyRules.h"
#include "uMathPublic.h"

namespace singleware {

QStringList RowLabels()
{
    return {QStringLiteral("销售数量"), QStringLiteral("销售金额"), QStringLiteral("销售利润"), QStringLiteral("销售毛利率(%)"),
            QStringLiteral("销售数量占本类商品的百分比(%)"), QStringLiteral("销售金额占本类商品的百分比(%)"),
            QStringLiteral("销售利润占本类商品的百分比(%)"), QStringLiteral("销售数量占全部商品的百分比(%)"),
            QStringLiteral("销售金额占全部商品的百分比(%)"), QStringLiteral("销售利润占全部商品的百分比(%)"),
            QStringLiteral("当月销售量占全年销售量的百分比(%)"), QStringLiteral("当月销售额占全年销售额的百分比(%)"),
            QStringLiteral("当月销售毛利占全年销售毛利的百分比(%)")};
}

namespace {

// Quantity, amount and profit of one column as the grid shows them, read back as numbers.
std::array<double, 3> shown(const Sale& s)
{
    const double amount = StrToFloatDef0(RoundToKindStr(3, s.amount));
    return {s.quantity, amount, StrToFloatDef0(RoundToKindStr(3, amount - s.cost))};
}

QString share(double part, double whole)
{
    return whole == 0 ? QStringLiteral("0") : RoundToKindStr(3, part / whole * 100);
}

} // namespace

std::array<std::array<QString, 13>, 13> Rows(const Year& Ware, const Year& Class, const Year& All)
{
    std::array<std::array<QString, 13>, 13> out;
    const std::array<double, 3> year = shown(Ware[0]);
    for (size_t c = 0; c < 13; ++c) {
        const std::array<double, 3> w = shown(Ware[c]), k = shown(Class[c]), a = shown(All[c]);
        out[0][c] = QString::number(Ware[c].quantity);
        out[1][c] = QString::number(Ware[c].amount);
        out[2][c] = RoundToKindStr(3, w[1] - Ware[c].cost);
        // An amount of 200 with a cost of 150 leaves a profit of 50 and a margin of 25 percent.
        out[3][c] = w[1] == 0 ? QStringLiteral("0") : RoundToKindStr(3, w[2] / w[1] * 100);
        // i runs over quantity, amount and profit, so one pass fills a row in each group of three
        // shares: i = 1 fills rows 5, 8 and 11.
        for (size_t i = 0; i < 3; ++i) {
            out[4 + i][c] = share(w[i], k[i]);
            out[7 + i][c] = share(w[i], a[i]);
            out[10 + i][c] = share(w[i], year[i]);
        }
    }
    return out;
}

// A 12-character id gives its first 7 characters, while a 9-character id would leave 4 and gives
// "0". The max matters because left() returns the whole string for a negative length.
QString ClassOf(const QString& WareID)
{
    const QString id = WareID.trimmed();
    const QString cls = id.left(std::max<qsizetype>(0, id.size() - 5));
    return cls.trimmed().size() < 5 ? QStringLiteral("0") : cls;
}

} // namespace singleware
