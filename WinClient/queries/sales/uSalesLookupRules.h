#pragma once
// The sales lookups' client-side rules, without widgets: the rows the lowest-price list shows,
// the year/month/day sales' texts, margins, shares and average, the slow and best sellers'
// columns, settings and choice, the day report's layout and the single ware lookup's rows.
#include <QList>
#include <QString>
#include <QStringList>

namespace saleslookup {

// The lowest-price list: the records written, in the server's order: at most five, each price
// other than the one written last (0 before the first).
QList<int> LeastPriceRows(const QList<double>& Prices);

// ---- Ware sales by year, month and day
// "2025" for 'Y' and 'M', "2025-07-10" for 'D'.
QString GoodsSaleDateText(QChar Kind, int Year, int Month, int Day);
// "2025年", "2025年7月", "2025年7月10日".
QString GoodsSalePeriodText(QChar Kind, int Year, int Month, int Day);
QString GoodsSaleTitle(QChar Kind);
// The gross margin: profit / income × 100 as "%.4f%"; empty at an income of 0.
QString MarginText(double Profit, double Income);
// A row's share of the total gross profit as "%.2f%"; empty at a total of 0.
QString ShareText(double Profit, double Total);
// The average income: the total over the periods up to the last one with sales ('Y' months,
// 'M' days of the accounting month from its first day, 'D' bills); 0 periods: no average.
double AverageIncome(double Total, int PeriodsUpToLastSale);
// The days of an accounting month from its first to its last bill date; none when it has no bills.
QStringList DaysBetween(const QString& First, const QString& Last);
// The condition dialog's month: 1 to 12, else refused.
bool ValidMonth(const QString& Text, int& Month);

// ---- Slow and best sellers
struct SellThroughSettings
{
    QChar base = QLatin1Char('E');
    double percent = 1, discount = 0;
};
struct SellThroughKeys
{
    QString base, percent, discount;
};
SellThroughKeys SettingKeys(QChar Kind);
// The settings as stored (texts): empty base 'E', else its first letter; empty or bad numbers
// the defaults.
SellThroughSettings ReadSettings(const QString& Base, const QString& Percent, const QString& Discount);
// The ratio of what sold to the base (the sold quantity itself at a base of 0), and whether the
// kind lists it: 'U' at most the threshold, 'F' at least.
double SellRatio(double Sold, double Base);
bool ListsWare(QChar Kind, double Ratio, double Percent);
// The spin edits' value of a threshold: × 100, within 0 to 100, the integer part.
int SpinValue(double Threshold);
struct SellThroughColumn
{
    QString caption, field;
};
// The base's columns after column 10.
QList<SellThroughColumn> BaseColumns(QChar Base);
QString BaseCaption(QChar Base);

// ---- Ware business day report
struct DayReportRow
{
    QString item, code, name, standard, type, quantity, amount;
    QString recNo, wareId, isSell;   // link columns; empty for section and subtotal rows
};
struct DayReportWare
{
    QString id, code, name, standard, type;
    int isSell = 0;
    double buyQuantity = 0, buyAmount = 0, sellQuantity = 0, sellAmount = 0;
};
struct DayTotals
{
    double buyQuantity = 0, buyAmount = 0, sellQuantity = 0, sellAmount = 0;
};
// The full report (rows 1 on) of the totals and the watched wares, each ware in its section;
// Round(kind, value) rounds as the account set does.
QList<DayReportRow> DayReport(const DayTotals& Totals, const QList<DayReportWare>& Wares, QString (*Round)(int, double));
// The totals-only layout of a first use: rows 1 to 6.
QList<DayReportRow> DayReportTotalsOnly(const DayTotals& Totals, QString (*Round)(int, double));

// ---- Single ware lookup
struct PriceRow
{
    bool sale = false;
    QString price, date, number, summary, handler, amount;
};
// The grid rows: sale prices, one empty numbered row, purchase prices (none before the first
// sale price); an empty PriceRow marks the separator.
QList<std::pair<bool, PriceRow>> PriceRows(const QList<PriceRow>& Records);
// "应收款:10.00" or "应付款:…".
QString BalanceText(int Payable, const QString& Balance);

} // namespace saleslookup
