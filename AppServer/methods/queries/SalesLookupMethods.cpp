// The sales lookups: thin adapters over the engine's SalesLookups. Every call checks its ids,
// letters and dates and answers bad input with -1 and nothing to fetch.
#include "OperatorRights.h"
#include "QueryShared.h"
#include "SalesLookups.h"

namespace tarvo {
namespace {


bool holds(MethodCall& c, int module)
{
    return engine::operatorHasRight(c.session.db(), actingOperator(c), module, 1);
}

// The statistics list opens the price list from its purchase (432), sales (431) and combined
// (421) menus, and the monthly comparison too.
bool mayQueryStatistics(MethodCall& c)
{
    return holds(c, 431) || holds(c, 432) || holds(c, 421);
}

// The comparison of an account subject is opened from the account-subject statements (436,
// 425, 428, 429, 430), the opening accounts (407) and the account books (496).
bool mayCompareMonths(MethodCall& c)
{
    if (c.text(2).trimmed().toUpper() == QLatin1String("A")) {
        for (int module : {436, 425, 428, 429, 430, 407, 496})
            if (holds(c, module))
                return true;
        return false;
    }
    return mayQueryStatistics(c);
}

QChar letter(const MethodCall& c, int i)
{
    const QString t = c.text(i).trimmed().toUpper();
    return t.size() == 1 ? t.at(0) : QChar();
}

bool validYear(qint64 y)
{
    return y >= 1900 && y <= 9999;
}

// QueryLeastPrices (OperatorID, CompanyID, Kind, WareID, DateFrom, DateTo, var Result): B or J
// purchase prices, S or M sale prices of the ware (blank dates: every day); the number of rows.
void queryLeastPrices(MethodCall& c)
{
    engine::LeastPricesQuery q;
    const QChar kind = letter(c, 2);
    q.company = c.text(1);
    q.ware = c.text(3).trimmed();
    // The monthly lists ask no period: blank dates are no bound.
    q.from = queries::dayOf(c.text(4));
    q.to = queries::dayOf(c.text(5));
    const bool badDate = (q.from.isEmpty() && !c.text(4).trimmed().isEmpty()) || (q.to.isEmpty() && !c.text(5).trimmed().isEmpty());
    const bool buy = kind == QLatin1Char('B') || kind == QLatin1Char('J');
    if ((!buy && kind != QLatin1Char('S') && kind != QLatin1Char('M')) || badDate || q.ware.isEmpty()
        || queries::meansAll(q.ware) || !queries::isIdOrAll(q.ware))
        return queries::refuse(c);
    q.sale = !buy;
    q.seesCost = seesCosts(c);
    int rows = 0;
    queries::prepareRows(c, engine::leastPrices(c.session.db(), q, &rows));
    c.setResult(rows);
}

// QuerySalePreferential (OperatorID, CompanyID, Kind, ClientID, StaffID, StoreID, DateFrom,
// DateTo, var Result): 0.
void querySalePreferential(MethodCall& c)
{
    engine::SalePreferentialQuery q;
    q.kind = letter(c, 2);
    q.company = c.text(1);
    q.client = c.text(3).trimmed();
    q.staff = c.text(4).trimmed();
    q.store = c.text(5).trimmed();
    q.from = queries::dayOf(c.text(6));
    q.to = queries::dayOf(c.text(7));
    if (!engine::isSalePreferentialKind(q.kind) || q.from.isEmpty() || q.to.isEmpty())
        return queries::refuse(c);
    for (const QString& id : {q.client, q.staff, q.store})
        if (!queries::isIdOrAll(id))
            return queries::refuse(c);
    queries::prepareRows(c, engine::salePreferential(c.session.db(), q));
    c.setResult(0);
}

// QueryWarePriceHistory (OperatorID, CompanyID, GridMode, WareID, var Stock, var Result): 0, -1
// for a ware that is not there.
void queryWarePriceHistory(MethodCall& c)
{
    engine::PriceHistoryQuery q;
    q.company = c.text(1);
    q.ware = c.text(3).trimmed();
    q.seesCost = seesCosts(c);
    std::unique_ptr<RowStream> rows;
    double stock = 0;
    if (!queries::isIdOrAll(q.ware) || queries::meansAll(q.ware) || !engine::warePriceHistory(c.session.db(), q, &rows, &stock))
        return queries::refuse(c);
    queries::prepareRows(c, std::move(rows));
    c.set(4, stock);
    c.setResult(0);
}

// QueryClientBillHistory (OperatorID, CompanyID, ClientID, 0, var Payable, var Balance, var
// Result): 0, -1 for a partner that is not there.
void queryClientBillHistory(MethodCall& c)
{
    engine::ClientHistoryQuery q;
    q.company = c.text(1);
    q.client = c.text(2).trimmed();
    q.seesCost = seesCosts(c);
    std::unique_ptr<RowStream> rows;
    int payable = 0;
    double balance = 0;
    if (!queries::isIdOrAll(q.client) || queries::meansAll(q.client)
        || !engine::clientBillHistory(c.session.db(), q, &rows, &payable, &balance))
        return queries::refuse(c);
    queries::prepareRows(c, std::move(rows));
    c.set(4, payable);
    c.set(5, balance);
    c.setResult(0);
}

// QueryGoodsSaleStat (OperatorID, CompanyID, GridMode, DateText, Kind, FiscalYear, Month,
// ClientID, StaffID, DepartmentID, StoreID, var Result): Y per period of the year, M per day of
// its period Month, D per sale bill of the day DateText; the number of rows.
void queryGoodsSaleStat(MethodCall& c)
{
    engine::GoodsSaleStatQuery q;
    q.kind = letter(c, 4);
    q.company = c.text(1);
    q.fiscalYear = int(c.integer(5));
    q.month = int(c.integer(6));
    q.client = c.text(7).trimmed();
    q.staff = c.text(8).trimmed();
    q.department = c.text(9).trimmed();
    q.store = c.text(10).trimmed();
    if (q.kind == QLatin1Char('D')) {
        q.day = queries::dayOf(c.text(3));
        if (q.day.isEmpty())
            return queries::refuse(c);
    } else if ((q.kind != QLatin1Char('Y') && q.kind != QLatin1Char('M')) || !validYear(q.fiscalYear)
               || (q.kind == QLatin1Char('M') && (q.month < 1 || q.month > 12))) {
        return queries::refuse(c);
    }
    for (const QString& id : {q.client, q.staff, q.department, q.store})
        if (!queries::isIdOrAll(id))
            return queries::refuse(c);
    q.seesCost = seesCosts(c);
    int rows = 0;
    queries::prepareRows(c, engine::goodsSaleStat(c.session.db(), q, &rows));
    c.setResult(rows);
}

// QueryMonthCompare (OperatorID, CompanyID, Kind, AccountID, WareID, ClientID, StaffID, StoreID,
// FiscalYear, var Result): one row of twelve months; its count (1).
void queryMonthCompare(MethodCall& c)
{
    engine::MonthCompareQuery q;
    q.kind = letter(c, 2);
    q.company = c.text(1);
    q.account = c.text(3).trimmed();
    q.ware = c.text(4).trimmed();
    q.client = c.text(5).trimmed();
    q.staff = c.text(6).trimmed();
    q.store = c.text(7).trimmed();
    q.fiscalYear = int(c.integer(8));
    if ((q.kind != QLatin1Char('A') && q.kind != QLatin1Char('B') && q.kind != QLatin1Char('S')) || !validYear(q.fiscalYear))
        return queries::refuse(c);
    for (const QString& id : {q.account, q.ware, q.client, q.staff, q.store})
        if (!queries::isIdOrAll(id))
            return queries::refuse(c);
    queries::prepareRows(c, engine::monthCompare(c.session.db(), q));
    c.setResult(1);
}

// QueryWareDailyStat (OperatorID, CompanyID, Operation, WareID, IsSell, DateFrom, DateTo, var
// Result): A watches the ware (again: no change), D stops watching it, G the period's totals, R
// the watched wares' figures (-108 while none is watched); 0.
void queryWareDailyStat(MethodCall& c)
{
    Db& db = c.session.db();
    const QChar op = letter(c, 2);
    const engine::WareWatchKey key{actingOperator(c), c.text(1)};
    const QString ware = c.text(3).trimmed();
    const qint64 isSell = c.integer(4);
    if (op == QLatin1Char('A') || op == QLatin1Char('D')) {
        if ((isSell != 0 && isSell != 1) || ware.isEmpty() || queries::meansAll(ware) || !queries::isIdOrAll(ware))
            return queries::refuse(c);
        if (op == QLatin1Char('A')) {
            if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAAFT WHERE SelfID = ? AND NodeSum = 0"), {ware}).isValid())
                return queries::refuse(c);
            engine::watchWare(db, key, ware, int(isSell));
        } else {
            engine::unwatchWare(db, key, ware, int(isSell));
        }
        return c.setResult(0);
    }
    const QString from = queries::dayOf(c.text(5)), to = queries::dayOf(c.text(6));
    if ((op != QLatin1Char('G') && op != QLatin1Char('R')) || from.isEmpty() || to.isEmpty())
        return queries::refuse(c);
    if (op == QLatin1Char('G')) {
        queries::prepareRows(c, engine::dailyTotals(db, key.company, from, to));
        return c.setResult(0);
    }
    if (!engine::watchesAny(db, key))
        return queries::refuse(c, -108);
    queries::prepareRows(c, engine::watchedWares(db, key, from, to));
    c.setResult(0);
}

// QuerySellThrough (OperatorID, CompanyID, GridMode, StoreID, Base, Discount, DateFrom, DateTo,
// Kind, var Result): each ware's sales beside the base; the number of rows. The kind (U slow, F
// best sellers) is the client's choice of what to list from them.
void querySellThrough(MethodCall& c)
{
    engine::SellThroughQuery q;
    q.company = c.text(1);
    q.store = c.text(3).trimmed();
    q.base = letter(c, 4);
    q.discount = c.real(5);
    q.from = queries::dayOf(c.text(6));
    q.to = queries::dayOf(c.text(7));
    const QChar kind = letter(c, 8);
    if (!engine::isSellThroughBase(q.base) || (kind != QLatin1Char('U') && kind != QLatin1Char('F')) || q.from.isEmpty() || q.to.isEmpty()
        || !queries::isIdOrAll(q.store) || q.discount < 0 || q.discount > 1)
        return queries::refuse(c);
    Db& db = c.session.db();
    q.quantityDecimals = queries::figureDecimals(db).quantity;
    int rows = 0;
    queries::prepareRows(c, engine::sellThrough(db, q, &rows));
    c.setResult(rows);
}

} // namespace

void registerSalesLookupMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryLeastPrices, f, queryLeastPrices);
    r.requireRight(disp::QueryLeastPrices, MethodRight{-1, 1, mayQueryStatistics});
    r.add(disp::QuerySalePreferential, f, querySalePreferential);
    r.requireRight(disp::QuerySalePreferential, 462, 1);
    r.add(disp::QueryWarePriceHistory, f, queryWarePriceHistory);
    r.requireRight(disp::QueryWarePriceHistory, 453, 1);
    r.add(disp::QueryClientBillHistory, f, queryClientBillHistory);
    r.requireRight(disp::QueryClientBillHistory, 453, 1);
    r.add(disp::QueryGoodsSaleStat, f, queryGoodsSaleStat);
    r.requireRight(disp::QueryGoodsSaleStat, 445, 1);
    r.add(disp::QueryMonthCompare, f, queryMonthCompare);
    r.requireRight(disp::QueryMonthCompare, MethodRight{-1, 1, mayCompareMonths});
    r.add(disp::QueryWareDailyStat, NeedsDatabase | OperatorArg | Writes, queryWareDailyStat);
    r.requireRight(disp::QueryWareDailyStat, 443, 1);
    r.add(disp::QuerySellThrough, f, querySellThrough);
    r.requireRight(disp::QuerySellThrough, 431, 1);
}

} // namespace tarvo
