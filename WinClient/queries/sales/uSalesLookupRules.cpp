/*
 * Holds the calculations and row layouts behind several sales lookups: lowest prices, sales by
 * period, sell-through lists, the purchase and sales day report and price history. Most functions
 * are independent and work only on their arguments. The sell-through ones form a chain:
 * SettingKeys names the stored settings, ReadSettings turns their texts into values, and SellRatio
 * feeds ListsWare. The day report receives its rounding as a function, so the layout does not fix
 * the number of decimals.
 */
#include "uSalesLookupRules.h"
#include <QDate>
#include <cmath>

namespace saleslookup {

// Returns at most five row indexes, one for each run of equal prices. Only neighbours are
// compared, so equal prices must stand together to be merged. Prices 0, 3, 3, 5, 8 give rows 1, 3
// and 4: the leading 0 equals the starting value of last and is skipped.
QList<int> LeastPriceRows(const QList<double>& Prices)
{
    QList<int> rows;
    double last = 0;
    for (int i = 0; i < Prices.size() && rows.size() < 5; ++i) {
        if (Prices[i] == last)
            continue;
        rows << i;
        last = Prices[i];
    }
    return rows;
}

QString GoodsSaleDateText(QChar Kind, int Year, int Month, int Day)
{
    // Only 'D' sends a full date, and an impossible one gives an empty text. Other kinds, 'M'
    // included, send just the year, padded to four digits.
    if (Kind == QLatin1Char('D'))
        return QDate(Year, Month, Day).toString(QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("%1").arg(Year, 4, 10, QLatin1Char('0'));
}

QString GoodsSalePeriodText(QChar Kind, int Year, int Month, int Day)
{
    QString t = QString::number(Year) + QStringLiteral("年");
    if (Kind == QLatin1Char('M') || Kind == QLatin1Char('D'))
        t += QString::number(Month) + QStringLiteral("月");
    if (Kind == QLatin1Char('D'))
        t += QString::number(Day) + QStringLiteral("日");
    return t;
}

QString GoodsSaleTitle(QChar Kind)
{
    if (Kind == QLatin1Char('Y'))
        return QStringLiteral("商品年销售统计");
    if (Kind == QLatin1Char('M'))
        return QStringLiteral("商品月销售统计");
    return QStringLiteral("商品日销售统计");
}

QString MarginText(double Profit, double Income)
{
    // Without income there is no margin, so the cell stays blank instead of dividing by zero.
    // Profit 25 on income 200 gives "12.5000%".
    if (Income == 0)
        return QString();
    return QString::asprintf("%.4f", Profit / Income * 100) + QLatin1Char('%');
}

QString ShareText(double Profit, double Total)
{
    if (Total == 0)
        return QString();
    return QString::asprintf("%.2f", Profit / Total * 100) + QLatin1Char('%');
}

double AverageIncome(double Total, int PeriodsUpToLastSale)
{
    return PeriodsUpToLastSale > 0 ? Total / PeriodsUpToLastSale : 0;
}

QStringList DaysBetween(const QString& First, const QString& Last)
{
    const QDate a = QDate::fromString(First.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate b = QDate::fromString(Last.left(10), QStringLiteral("yyyy-MM-dd"));
    QStringList days;
    if (!a.isValid() || !b.isValid())
        return days;
    // Both ends are included: 2024-02-28 to 2024-03-01 gives three days. If First is later than
    // Last, the list is empty.
    for (QDate d = a; d <= b; d = d.addDays(1))
        days << d.toString(QStringLiteral("yyyy-MM-dd"));
    return days;
}

// Month is written only on success, so the caller keeps its former value after a bad entry.
bool ValidMonth(const QString& Text, int& Month)
{
    bool ok = false;
    const int m = Text.trimmed().toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return false;
    Month = m;
    return true;
}

SellThroughKeys SettingKeys(QChar Kind)
{
    if (Kind == QLatin1Char('F'))
        return {QStringLiteral("FULLSALENAME"), QStringLiteral("FULLSALEPERCENT"), QStringLiteral("FULLSALEDISCOUNTPERCENT")};
    return {QStringLiteral("UNSALENAME"), QStringLiteral("UNSALEPERCENT"), QStringLiteral("UNSALEDISCOUNTPERCENT")};
}

SellThroughSettings ReadSettings(const QString& Base, const QString& Percent, const QString& Discount)
{
    SellThroughSettings s;
    const QString b = Base.trimmed().toUpper();
    // Only the first letter counts, and it must be one of the four known bases. Each of the three
    // settings falls back to its own default when its text is unusable.
    if (!b.isEmpty() && QStringLiteral("BNEO").contains(b.at(0)))
        s.base = b.at(0);
    bool ok = false;
    const double p = Percent.trimmed().toDouble(&ok);
    if (ok)
        s.percent = p;
    const double d = Discount.trimmed().toDouble(&ok);
    if (ok)
        s.discount = d;
    return s;
}

double SellRatio(double Sold, double Base)
{
    // With a base of 0 the sold quantity itself serves as the ratio: 5 sold counts as 5, that is
    // 500 percent, and nothing sold counts as 0.
    return Base != 0 ? Sold / Base : Sold;
}

bool ListsWare(QChar Kind, double Ratio, double Percent)
{
    // Figures worked out from rounded quantities: a hair's difference is none.
    constexpr double eps = 1e-9;
    // 'F' lists wares at or above the threshold, other kinds those at or below it. The tolerance
    // widens the list on both sides, so a ware exactly on the threshold is not lost to
    // floating-point error.
    return Kind == QLatin1Char('F') ? Ratio >= Percent - eps : Ratio <= Percent + eps;
}

int SpinValue(double Threshold)
{
    const double v = Threshold * 100;
    if (v > 100)
        return 100;
    if (v < 0)
        return 0;
    // The small addition saves whole percentages from being cut: 0.29 * 100 is slightly below 29
    // in floating point and would otherwise floor to 28.
    return int(std::floor(v + 1e-9));
}

QList<SellThroughColumn> BaseColumns(QChar Base)
{
    const SellThroughColumn in{QStringLiteral("进货"), QStringLiteral("INSTOCKQUANTITY")},
        inRef{QStringLiteral("进货（参考）"), QStringLiteral("INSTOCKREFERQUANTITY")};
    if (Base == QLatin1Char('B'))
        return {in, inRef};
    // 'E' and 'N' read the same stock fields under different captions, last period's stock here
    // and this period's below.
    if (Base == QLatin1Char('E'))
        return {in, inRef, {QStringLiteral("上期库存"), QStringLiteral("NOWSTOCKQUANTITY")},
                {QStringLiteral("上期库存（参考）"), QStringLiteral("NOWSTOCKREFERQUANTITY")}};
    if (Base == QLatin1Char('N'))
        return {{QStringLiteral("本期库存"), QStringLiteral("NOWSTOCKQUANTITY")}, {QStringLiteral("本期库存（参考）"), QStringLiteral("NOWSTOCKREFERQUANTITY")}};
    return {{QStringLiteral("本期入库"), QStringLiteral("OTHERSTOCKQUANTITY")}, {QStringLiteral("本期入库（参考）"), QStringLiteral("OTHERSTOCKREFERQUANTITY")}};
}

QString BaseCaption(QChar Base)
{
    if (Base == QLatin1Char('B'))
        return QStringLiteral("本期进货为基数");
    if (Base == QLatin1Char('N'))
        return QStringLiteral("本期库存为基数");
    if (Base == QLatin1Char('O'))
        return QStringLiteral("本期入库");
    return QStringLiteral("上期库存+本期进货");
}

QList<DayReportRow> DayReport(const DayTotals& T, const QList<DayReportWare>& Wares, QString (*Round)(int, double))
{
    QList<DayReportRow> rows;
    // Purchases come first, then sales. Each block has the total of all wares, the listed wares of
    // that side and their subtotal, even when no ware is listed.
    for (const int sell : {0, 1}) {
        const bool s = sell == 1;
        rows << DayReportRow{s ? QStringLiteral("销售") : QStringLiteral("进货"), QString(), QStringLiteral("所有商品"), QString(), QString(),
                             Round(1, s ? T.sellQuantity : T.buyQuantity), Round(3, s ? T.sellAmount : T.buyAmount), {}, {}, {}};
        double q = 0, a = 0;
        for (int i = 0; i < Wares.size(); ++i) {
            const DayReportWare& w = Wares[i];
            if (w.isSell != sell)
                continue;
            const double wq = s ? w.sellQuantity : w.buyQuantity, wa = s ? w.sellAmount : w.buyAmount;
            // The subtotal adds unrounded figures and is rounded once at the end, so it can differ
            // slightly from the sum of the rounded rows.
            q += wq;
            a += wa;
            // The number is the ware's place in the whole list, not in its block. If the sides run
            // purchase, sale, purchase, the purchase block shows 1 and 3.
            rows << DayReportRow{QString(), w.code, w.name, w.standard, w.type, Round(1, wq), Round(3, wa), QString::number(i + 1), w.id,
                                 QString::number(sell)};
        }
        rows << DayReportRow{s ? QStringLiteral("销售小计") : QStringLiteral("进货小计"), {}, {}, {}, {}, Round(1, q), Round(3, a), {}, {}, {}};
    }
    return rows;
}

QList<DayReportRow> DayReportTotalsOnly(const DayTotals& T, QString (*Round)(int, double))
{
    // Each side gets its total, an empty row and a row with only the side's name, so there are six
    // rows whatever the figures.
    return {DayReportRow{QStringLiteral("进货"), {}, QStringLiteral("所有商品"), {}, {}, Round(1, T.buyQuantity), Round(3, T.buyAmount), {}, {}, {}},
            DayReportRow{},
            DayReportRow{QStringLiteral("进货"), {}, {}, {}, {}, {}, {}, {}, {}, {}},
            DayReportRow{QStringLiteral("销售"), {}, QStringLiteral("所有商品"), {}, {}, Round(1, T.sellQuantity), Round(3, T.sellAmount), {}, {}, {}},
            DayReportRow{},
            DayReportRow{QStringLiteral("销售"), {}, {}, {}, {}, {}, {}, {}, {}, {}}};
}

QList<std::pair<bool, PriceRow>> PriceRows(const QList<PriceRow>& Records)
{
    QList<std::pair<bool, PriceRow>> rows;
    bool sawSale = false, separated = false;
    for (const PriceRow& r : Records) {
        if (r.sale) {
            // One separator, marked true, goes before the first non-sale record that follows a
            // sale. Two sales and two others make five rows; a list without sales gets none.
            sawSale = true;
        } else if (sawSale && !separated) {
            rows << std::pair{true, PriceRow{}};
            separated = true;
        }
        rows << std::pair{false, r};
    }
    return rows;
}

QString BalanceText(int Payable, const QString& Balance)
{
    return (Payable == 0 ? QStringLiteral("应收款:") : QStringLiteral("应付款:")) + Balance;
}

} // namespace saleslookup
