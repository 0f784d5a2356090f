// The sales statistics: thin adapters over the engine's SalesStatistics. Every call checks its
// ids and dates and answers bad input with -1 and nothing to fetch.
#include "CompanyScope.h"
#include "OperatorRights.h"
#include "QueryShared.h"
#include "SalesBreakdowns.h"
#include "SalesStatistics.h"
#include "args/MethodArgs.h"
#include <QDate>

namespace tarvo {
namespace {

constexpr int kCostRight = 529;

bool holds(MethodCall& c, int module)
{
    return engine::operatorHasRight(c.session.db(), actingOperator(c), module, 1);
}

// The statistics lists open it from the purchase (432), sales (431) and combined (421) menus.
bool mayQueryStatistics(MethodCall& c)
{
    // The sales per client for the area totals are the sales statistics' alone.
    if (c.text(args::QueryBillStatistics::Kind).trimmed().toUpper() == QLatin1String("Z"))
        return holds(c, 431);
    return holds(c, 431) || holds(c, 432) || holds(c, 421);
}

// The filters both methods share; false for an id that is no id.
bool readFilters(MethodCall& c, engine::BillStatisticsQuery& q, int firstType, int ware, int client, int staff, int department, int store)
{
    for (int i = firstType; i < firstType + 9; ++i)
        q.billTypes << c.integer(i);
    const bool partners = q.kind == QLatin1String("I") || q.kind == QLatin1String("O");
    const QString wareId = c.text(ware).trimmed(), clientId = c.text(client).trimmed();
    q.staff = c.text(staff).trimmed();
    q.department = department < 0 ? QString() : c.text(department).trimmed();
    q.store = c.text(store).trimmed();
    for (const QString& id : {wareId, clientId, q.staff, q.department, q.store})
        if (!queries::isIdOrAll(id))
            return false;
    // The tree's dimension comes from the node; the other filters the lines.
    const QString node = partners ? clientId : wareId;
    q.node = queries::meansAll(node) ? engine::kRoot : node;
    if (partners)
        q.ware = wareId;
    else
        q.client = clientId;
    q.company = c.text(1);
    q.seesCost = holds(c, kCostRight);
    q.recordOperator = actingOperator(c);
    const queries::FigureDecimals d = queries::figureDecimals(c.session.db());
    q.quantityDecimals = d.quantity;
    q.amountDecimals = d.amount;
    return true;
}

void answerRows(MethodCall& c, const engine::BillStatisticsQuery& q)
{
    Db& db = c.session.db();
    queries::mapWholeTables(db);
    int rows = 0;
    queries::prepareRows(c, engine::queryBillStatistics(db, q, &rows));
    c.setResult(rows);
}

// QueryBillStatistics (27 arguments, args::QueryBillStatistics): the rows of the kind under the
// node (WareID for the ware kinds, ClientID for the partner kinds), or every leaf under it in list
// mode; the result is the number of rows, -1 for bad input.
void queryBillStatistics(MethodCall& c)
{
    namespace A = args::QueryBillStatistics;
    engine::BillStatisticsQuery q;
    q.kind = c.text(A::Kind).trimmed().toUpper();
    if (!engine::isBillStatisticsKind(q.kind) || q.kind == QLatin1String("J") || q.kind == QLatin1String("M")
        || !readFilters(c, q, A::BillType1, A::WareID, A::ClientID, A::StaffID, A::DepartmentID, A::StoreID))
        return queries::refuse(c);
    q.from = queries::dayOf(c.text(A::DateFrom));
    q.to = queries::dayOf(c.text(A::DateTo));
    if (q.from.isEmpty() || q.to.isEmpty())
        return queries::refuse(c);
    q.fareType = c.integer(A::FareType);
    q.list = c.integer(A::ListMode) == 1;
    // Z: a row for every client, whatever the node.
    if (q.kind == QLatin1String("Z")) {
        q.node = engine::kRoot;
        q.list = true;
    }
    answerRows(c, q);
}

// QueryWareMonthStat (21 arguments, args::QueryWareMonthStat): J purchases or M sales of the
// wares under the node (WareID) per period of the account set's fiscal year; the result is the
// number of rows, -1 for bad input.
void queryWareMonthStat(MethodCall& c)
{
    namespace A = args::QueryWareMonthStat;
    engine::BillStatisticsQuery q;
    q.kind = c.text(A::Kind).trimmed().toUpper();
    const int mode = c.integer(A::PriceMode);
    if ((q.kind != QLatin1String("J") && q.kind != QLatin1String("M")) || (mode != 0 && mode != 1)
        || !readFilters(c, q, A::BillType1, A::WareID, A::ClientID, A::StaffID, -1, A::StoreID))
        return queries::refuse(c);
    q.withTax = mode == 1;
    q.list = c.integer(A::ListMode) == 1;
    // The year of the setting; without one, the latest year bills were booked in, else this one.
    bool ok = false;
    Db& db = c.session.db();
    q.fiscalYear = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'FiscalYear'")).toString().trimmed().toInt(&ok);
    if (!ok || q.fiscalYear < 1900)
        q.fiscalYear = db.scalar(QStringLiteral("SELECT MAX(FiscalYear) FROM AAAAABG WHERE Draft = 2")).toInt();
    if (q.fiscalYear < 1900)
        q.fiscalYear = QDate::currentDate().year();
    answerRows(c, q);
}

// QuerySingleWareMonthSale (OperatorID, CompanyID, GridMode, WareID, FiscalYear, Month, var
// Result): one row of the sales of a ware, a class or "0" (every ware) in a period of the fiscal
// year (month 0: the whole year); -1 for bad input.
void querySingleWareMonthSale(MethodCall& c)
{
    engine::WareMonthSaleQuery q;
    q.company = c.text(1);
    q.ware = c.text(3).trimmed();
    bool yearOk = false, monthOk = false;
    q.fiscalYear = c.text(4).trimmed().toInt(&yearOk);
    q.month = c.text(5).trimmed().toInt(&monthOk);
    if (!yearOk || !monthOk || q.fiscalYear < 1900 || q.fiscalYear > 9999 || q.month < 0 || q.month > 12
        || (q.ware != QLatin1String("0") && !queries::isIdOrAll(q.ware)))
        return queries::refuse(c);
    q.seesCost = holds(c, kCostRight);
    queries::prepareRows(c, engine::wareMonthSale(c.session.db(), q));
    c.setResult(0);
}

} // namespace

void registerSalesStatisticsMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryBillStatistics, f, queryBillStatistics);
    r.requireRight(disp::QueryBillStatistics, MethodRight{-1, 1, mayQueryStatistics});
    r.add(disp::QueryWareMonthStat, f, queryWareMonthStat);
    r.requireRight(disp::QueryWareMonthStat, MethodRight{-1, 1, mayQueryStatistics});
    r.add(disp::QuerySingleWareMonthSale, f, querySingleWareMonthSale);
    r.requireRight(disp::QuerySingleWareMonthSale, MethodRight{439, 1, nullptr});
}

} // namespace tarvo
