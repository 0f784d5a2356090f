#pragma once
// The rules behind the sales ranking, the consignment settlement, the sales cost statistics and
// the business analysis, without widgets: each ranking kind's table and column positions, the
// shares, the level walk, the roll-up of the consignment figures into their classes, the
// settlement and bill-type filters, margins, averages and which cells a chart may draw.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace salesreport {

// ---- the ranking

struct RankColumn
{
    QString caption, field;
};
struct RankKind
{
    QChar kind;
    QString title, datePrompt;
    QChar treeKind;          // the class tree's master data; none: no tree
    int filterPage = 1;      // the filter dialog's page
    int columnCount = 0, firstFigure = 0;
    QList<RankColumn> columns;     // 1.. the descriptive columns
    QList<RankColumn> extras;      // the kind's further columns after the eight figures
    QStringList buttons;           // the tool buttons shown
};
// The kind's table; nullptr for a letter that is no kind.
const RankKind* RankKindOf(QChar Kind);
// The eight figure columns' captions, in order.
QStringList RankFigureCaptions();

// The sales share of a row: "0.00%" for a row of no amount, blank when the total is exactly 0
// (there is nothing to share), else the per cent with two decimals.
QString SalesShareText(double RowAmount, double TotalAmount);
// The profit share: blank when the total profit is nothing, "0.00%" for a row of none.
QString ProfitShareText(double RowProfit, double TotalProfit);

// Moving up from a level whose first row has FirstRowID: nothing (the top, or no row), or the
// filter of the level above ("00000" from the second level).
std::optional<QString> RankLevelUp(const QString& FirstRowID);

// The quantity filter's dataset filter (cbx_gl item 0..4).
QString RankQuantityFilter(int Item);

// ---- the consignment settlement

// One row of the server's answer with the figures it carries (classes carry none).
struct ConsignRow
{
    QString selfId, parentId;
    int nodeSum = 0, nodeIndex = 0;
    // shipped qty, shipped price, shipped amount, returned qty, settled qty, settled price,
    // settled amount, remaining qty, open amount, cost, returned amount
    double f[11] = {};
    int parentRow = -1; // the row of its class, -1 at the top
};
enum ConsignFigure { cfShipQty, cfShipPrice, cfShipSum, cfBackQty, cfSetQty, cfSetPrice, cfSetSum, cfLeftQty, cfOpenSum, cfCost, cfBackSum };
// Links every row to its class (by NodeIndex, rows in tree order) and adds each row's figures
// into all its classes; a class's prices are its amount over its quantity (0 at 0).
void RollUpConsignRows(QList<ConsignRow>& Rows);
// The settlement filter (cbFilter 0 every row, 1 not settled, 2 settled) on a row's shipped and
// remaining quantities.
bool PassesSettlement(int Item, double Shipped, double Remaining);
// Whether a ware shows in the flat ware list: under the prefix (blank: every ware), and by the
// choice (0 every ware, 1 not settled: open and shipped, 2 settled: nothing open, shipped) and
// the zero box (shipped only), both read as numbers.
bool WareListPasses(int Item, bool NoZeroShipped, const QString& Prefix, const QString& SelfID, double Shipped, double Open);

// ---- the sales cost statistics

// The bill type of the bill-type filter's item (0 all).
int CostBillTypeOf(int Item);
QStringList CostBillTypeItems();
QString CostBillTypeFilter(int BillType);

// ---- the business analysis

struct BusinessKind
{
    QChar kind;
    QString title, dateLabel, firstColumn, periodWord, xAxis;
    bool fiscalYear = true;
};
const BusinessKind* BusinessKindOf(QChar Kind);
// The margin "%.4f%" of profit over sales, blank at no sales.
QString MarginText(double Profit, double Sales);
// A row's share of the total profit "%.2f%", blank when the total is 0.
QString ProfitPartText(double Profit, double TotalProfit);
// Sales per bill (money, "0" without bills) and rows per bill (blank without bills).
QString AverageAmountText(double Sales, double Bills);
QString AverageItemsText(double Rows, double Bills);

// The chart's points from a column: (x label, value) of every row whose cell is not empty and
// whose first column is not "合计"; nothing (no chart) when a cell is not a plain number.
struct ChartPoint
{
    QString label;
    double value = 0;
};
std::optional<QList<ChartPoint>> ChartPoints(const QStringList& Labels, const QStringList& Cells);

} // namespace salesreport
