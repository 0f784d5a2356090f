#pragma once
// The rules behind the area and department sales statistics, without widgets: the per-area sums
// of the clients' sales, each row's share of the total profit, and the department query's text.
#include <QList>
#include <QString>
#include <QStringList>

namespace areasale {

// The seven figures of a row: columns 3 to 9 of the three forms.
struct Figures
{
    double quantity = 0, referQuantity = 0, sumTo = 0, taxAtion = 0, taxSumTo = 0, cost = 0, profit = 0;
    Figures& operator+=(const Figures& o);
};

// One client's sales as the server prepares them (its area blank when it has none).
struct ClientSale
{
    QString areaID, codeName, longName;
    Figures figures;
};

// The sums of the clients of exactly that area (sub-areas are not added to their parent); a
// blank area id sums the clients without an area.
Figures SumOfArea(const QList<ClientSale>& Sales, const QString& AreaID);

// The clients the drill-down lists: those of the area (kind 'B') or without one (kind 'O'); with
// NonZeroOnly, not those whose quantity and amount are both 0.
QList<ClientSale> ClientsOf(const QList<ClientSale>& Sales, QChar Kind, const QString& AreaID, bool NonZeroOnly);

// Each profit's share of their total as "0.00%", signed relative to the total; all blank when the
// total is 0.
QStringList ProfitShares(const QList<double>& Profits);

// The department rows' SQL (CodeName SelfID LongName Quantity ReferQuantity SumTo TaxAtion
// TaxSumTo costSumTo), a row per department and the row "其他" for sales without one, of the
// posted, not reversed sales from From to To (days, both included). Company: the company filter.
QString DepartmentSql(const QString& OperatorID, const QString& Company, const QString& From, const QString& To);

// The department list's filter text of a filter item: all, sales <> 0, sales = 0.
QString DepartmentFilter(int Item);

} // namespace areasale
