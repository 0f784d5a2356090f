// The sales statistics: thin adapters over the engine's SalesStatistics. Every call checks its
// ids and dates and answers bad input with -1 and nothing to fetch.
#include "CompanyScope.h"
#include "OperatorRights.h"
#include "QueryShared.h"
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
    return holds(c, 431) || holds(c, 432) || holds(c, 421);
}

// A period's day: "YYYY-MM-DD" of a real day in the years 1900 to 9999.
bool isDay(const QString& text)
{
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return queries::isDateText(text) && d.isValid() && d.year() >= 1900 && d.year() <= 9999;
}

// QueryBillStatistics (27 arguments, args::QueryBillStatistics): the rows of the kind under the
// node (WareID for the ware kinds, ClientID for the partner kinds), or every leaf under it in list
// mode; the result is the number of rows, -1 for bad input.
void queryBillStatistics(MethodCall& c)
{
    namespace A = args::QueryBillStatistics;
    Db& db = c.session.db();
    engine::BillStatisticsQuery q;
    q.kind = c.text(A::Kind).trimmed().toUpper();
    if (!engine::isBillStatisticsKind(q.kind))
        return queries::refuse(c);
    for (int i = A::BillType1; i <= A::BillType9; ++i)
        q.billTypes << c.integer(i);
    const bool partners = q.kind == QLatin1String("I") || q.kind == QLatin1String("O");
    const QString ware = c.text(A::WareID).trimmed(), client = c.text(A::ClientID).trimmed();
    q.staff = c.text(A::StaffID).trimmed();
    q.department = c.text(A::DepartmentID).trimmed();
    q.store = c.text(A::StoreID).trimmed();
    q.from = c.text(A::DateFrom).trimmed();
    q.to = c.text(A::DateTo).trimmed();
    for (const QString& id : {ware, client, q.staff, q.department, q.store})
        if (!queries::isIdOrAll(id))
            return queries::refuse(c);
    if (!isDay(q.from) || !isDay(q.to))
        return queries::refuse(c);
    // The tree's dimension comes from the node; the other filters the lines.
    q.node = queries::meansAll(partners ? client : ware) ? engine::kRoot : (partners ? client : ware);
    if (partners)
        q.ware = ware;
    else
        q.client = client;
    q.company = c.text(A::CompanyID);
    q.fareType = c.integer(A::FareType);
    q.list = c.integer(A::ListMode) == 1;
    const QString op = actingOperator(c);
    q.seesCost = holds(c, kCostRight);
    q.recordOperator = op;
    const queries::FigureDecimals d = queries::figureDecimals(db);
    q.quantityDecimals = d.quantity;
    q.amountDecimals = d.amount;
    queries::mapWholeTables(db);
    int rows = 0;
    queries::prepareRows(c, engine::queryBillStatistics(db, q, &rows));
    c.setResult(rows);
}

} // namespace

void registerSalesStatisticsMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryBillStatistics, f, queryBillStatistics);
    r.requireRight(disp::QueryBillStatistics, MethodRight{-1, 1, mayQueryStatistics});
}

} // namespace tarvo
