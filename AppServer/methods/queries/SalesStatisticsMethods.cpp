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


bool holds(MethodCall& c, int module)
{
    return engine::operatorHasRight(c.session.db(), actingOperator(c), module, 1);
}

// The bill statistics list's menus: orders and plans of purchases (459), quotations and sale
// orders (460), shop requests (481), every other type (434).
int billKindModule(int billType)
{
    switch (billType) {
    case 105: case 106: case 111: return 459;
    case 107: case 114: return 460;
    case 221: return 481;
    default: return 434;
    }
}

// The statistics lists open it from the purchase (432), sales (431) and combined (421) menus.
bool mayQueryStatistics(MethodCall& c)
{
    // The sales per client for the area totals are the sales statistics' alone.
    if (c.text(args::QueryBillStatistics::Kind).trimmed().toUpper() == QLatin1String("Z"))
        return holds(c, 431);
    // One bill type's statistics: the module of the menu that lists it.
    if (c.text(args::QueryBillStatistics::Kind).trimmed().toUpper() == QLatin1String("A"))
        return holds(c, billKindModule(int(c.integer(args::QueryBillStatistics::BillType1))));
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
    q.seesCost = seesCosts(c);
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
    if (q.kind == QLatin1String("A")) {
        const int type = q.billTypes.value(0);
        q.store2 = c.text(A::InStore).trimmed();
        if (type < 100 || type > 299 || !queries::isIdOrAll(q.store2))
            return queries::refuse(c);
    }
    // Z: a row for every client, whatever the node.
    if (q.kind == QLatin1String("Z")) {
        q.node = engine::kRoot;
        q.list = true;
    }
    answerRows(c, q);
}

// The year of the setting; without one, the latest year bills were booked in, else this one.
int currentFiscalYear(Db& db)
{
    bool ok = false;
    int year = db.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'FiscalYear'")).toString().trimmed().toInt(&ok);
    if (!ok || year < 1900)
        year = db.scalar(QStringLiteral("SELECT MAX(FiscalYear) FROM AAAAABG WHERE Draft = 2")).toInt();
    return year < 1900 ? QDate::currentDate().year() : year;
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
    q.fiscalYear = currentFiscalYear(c.session.db());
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
    q.seesCost = seesCosts(c);
    queries::mapWholeTables(c.session.db());
    queries::prepareRows(c, engine::wareMonthSale(c.session.db(), q));
    c.setResult(0);
}

// QuerySaleAllotAnalysis (OperatorID, CompanyID, GridMode, '', TransferType, three unused ids,
// StoreID, WeekFrom, WeekTo, MonthFrom, MonthTo, var Result): the whole ware tree with the week's,
// month's and fiscal year's sales, the last prices, the store's stock and what the transfer type
// moved out of it. The days are compared as text: a month may close on its "-31".
void querySaleAllotAnalysis(MethodCall& c)
{
    engine::SaleAllotQuery q;
    q.company = c.text(1);
    q.transferType = c.integer(4);
    q.store = c.text(8).trimmed();
    q.weekFrom = c.text(9).trimmed();
    q.weekTo = c.text(10).trimmed();
    q.monthFrom = c.text(11).trimmed();
    q.monthTo = c.text(12).trimmed();
    if ((q.transferType != 136 && q.transferType != 137) || !queries::isIdOrAll(q.store))
        return queries::refuse(c);
    for (const QString& d : {q.weekFrom, q.weekTo, q.monthFrom, q.monthTo})
        if (!queries::isDateText(d))
            return queries::refuse(c);
    Db& db = c.session.db();
    q.fiscalYear = currentFiscalYear(db);
    q.seesCost = seesCosts(c);
    q.recordOperator = actingOperator(c);
    const queries::FigureDecimals d = queries::figureDecimals(db);
    q.quantityDecimals = d.quantity;
    q.amountDecimals = d.amount;
    queries::mapWholeTables(db);
    int rows = 0;
    queries::prepareRows(c, engine::saleAllotAnalysis(db, q, &rows));
    c.setResult(rows);
}

// QueryInvoiceStat (OperatorID, CompanyID, GridMode, ClientID, DateFrom, DateTo, RedFilter,
// Mode, var Result): the sale (mode 1) or purchase (2) lines of the invoiced types with what was
// invoiced of each; red filter 0 every bill, 1 none reversed, 2 only reversed ones.
void queryInvoiceStat(MethodCall& c)
{
    engine::InvoiceStatQuery q;
    q.company = c.text(1);
    q.client = c.text(3).trimmed();
    q.from = queries::dayOf(c.text(4));
    q.to = queries::dayOf(c.text(5));
    q.red = c.integer(6);
    const int mode = c.integer(7);
    if (q.from.isEmpty() || q.to.isEmpty() || !queries::isIdOrAll(q.client) || q.red < 0 || q.red > 2 || (mode != 1 && mode != 2))
        return queries::refuse(c);
    q.sale = mode == 1;
    // What a purchase line cost is the purchase price right's.
    q.seesAmounts = q.sale || seesCosts(c);
    int rows = 0;
    queries::prepareRows(c, engine::invoiceStat(c.session.db(), q, &rows));
    c.setResult(rows);
}

// QueryBuySaleStockDay (OperatorID, CompanyID, Day, Filter, var Result): each ware's purchases,
// sales with cost and gross profit, and stock at the day's end; filter 0 every ware, 1 not all
// zero, 2/3/4 purchases, sales, stock not zero.
void queryBuySaleStockDay(MethodCall& c)
{
    engine::DayStockQuery q;
    q.company = c.text(1);
    q.day = queries::dayOf(c.text(2));
    q.filter = c.integer(3);
    if (q.day.isEmpty() || q.filter < 0 || q.filter > 4)
        return queries::refuse(c);
    Db& db = c.session.db();
    q.seesCost = seesCosts(c);
    q.recordOperator = actingOperator(c);
    const queries::FigureDecimals d = queries::figureDecimals(db);
    q.quantityDecimals = d.quantity;
    q.amountDecimals = d.amount;
    queries::mapWholeTables(db);
    int rows = 0;
    queries::prepareRows(c, engine::buySaleStockDay(db, q, &rows));
    c.setResult(rows);
}

} // namespace

void registerSalesStatisticsMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryBillStatistics, f, queryBillStatistics);
    r.companyArgument(disp::QueryBillStatistics, 1, CompanyUse::Read);
    r.requireRight(disp::QueryBillStatistics, MethodRight{-1, 1, mayQueryStatistics});
    r.add(disp::QueryWareMonthStat, f, queryWareMonthStat);
    r.companyArgument(disp::QueryWareMonthStat, 1, CompanyUse::Read);
    r.requireRight(disp::QueryWareMonthStat, MethodRight{-1, 1, mayQueryStatistics});
    r.add(disp::QuerySingleWareMonthSale, f, querySingleWareMonthSale);
    r.requireRight(disp::QuerySingleWareMonthSale, MethodRight{439, 1, nullptr});
    r.add(disp::QuerySaleAllotAnalysis, f, querySaleAllotAnalysis);
    r.requireRight(disp::QuerySaleAllotAnalysis, MethodRight{431, 1, nullptr});
    r.add(disp::QueryInvoiceStat, f, queryInvoiceStat);
    r.requireRight(disp::QueryInvoiceStat, MethodRight{438, 1, nullptr});
    r.add(disp::QueryBuySaleStockDay, f, queryBuySaleStockDay);
    r.requireRight(disp::QueryBuySaleStockDay, MethodRight{457, 1, nullptr});
}

} // namespace tarvo
