// The purchase, sale and stock change table's figures: the movements of a period per ware and bill
// type, those after it per ware, and the current stock per ware; each in the ware list's order
// (ascending ware id), so the client matches them to its rows in one pass.
#include "CompanyScope.h"
#include "MasterData.h"
#include "QueryShared.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

// The marker in place of the first date that asks for the movements after the second.
const QString kAfter = QStringLiteral("9999999999");

// The condition on the movements or lots of `column` prefix: the store (a class: its subtree;
// "00000", "%" or blank: every store), the company, and the stores whose stock the operator may
// not see. A store that is no id is a fault: these methods have no result to refuse with.
QString scopeCondition(const MethodCall& c, const QString& store, const QString& company, QVariantList& binds)
{
    if (!queries::isIdOrAll(store))
        throw MethodFault("the store is no store id");
    QString cond;
    if (!queries::meansAll(store)) {
        cond += QStringLiteral(" AND substr(StockID, 1, length(?)) = ?");
        binds << store.trimmed() << store.trimmed();
    }
    cond += engine::companyCondition(QStringLiteral("CompanyID"), company.trimmed(), binds);
    const QString op = actingOperator(c);
    if (!op.isEmpty() && op != engine::kRoot) {
        cond += QStringLiteral(" AND StockID NOT IN (SELECT SelfID FROM AAAAAAM WHERE PersonID = ? AND TableName = 'AAAAAEO' "
                               "AND (CanQuery = 0 OR CanData = 0))");
        binds << op;
    }
    return cond;
}

// The movements of a period are read in one pass over the log and grouped in memory: through the
// ware index, in the order of the grouping, every movement would cost a look-up of its row.
void streamRows(MethodCall& c, const QString& select, const QVariantList& binds)
{
    // A year of movements reads most of the log's pages: mapped, they are read in place instead
    // of copied through the connection's small page cache.
    queries::mapWholeTables(c.session.db());
    queries::prepareRows(c, std::make_unique<RowStream>(c.session.db().statement(select, binds)));
}

// QueryWareChangeList (OperatorID, CompanyID, GridMode, FromDate, ToDate, StoreID), no result:
// the signed sums of the movements dated from FromDate to ToDate per ware and bill type (WareID
// BILLTYPE Quantity ReferQuantity SumTo), every stock type. Each type's movements into stock and
// out of it (quantity 0 or below) are separate rows, since a two-way type belongs to an in and an
// out group; the netted types 143 and 195 give one row, none when it nets to nothing. FromDate
// "9999999999": the per-ware sums (WareID Quantity ReferQuantity SumTo) dated after ToDate.
void queryWareChangeList(MethodCall& c)
{
    namespace A = args::QueryWareChangeList;
    c.integer(A::GridMode);
    const QString from = c.text(A::FromDate).trimmed(), to = c.text(A::ToDate).trimmed();
    if ((from != kAfter && !queries::isDateText(from)) || !queries::isDateText(to))
        throw MethodFault("the period's dates are not YYYY-MM-DD");
    QVariantList binds;
    const QString scope = scopeCondition(c, c.text(A::StoreID), c.text(A::CompanyID), binds);
    if (from == kAfter) {
        streamRows(c,
                   QStringLiteral("SELECT WareID, SUM(Quantity) AS Quantity, SUM(ReferQuantity) AS ReferQuantity, SUM(SumTo) AS SumTo "
                                  "FROM tv_stock_move NOT INDEXED WHERE substr(Date, 1, 10) > ?%1 GROUP BY WareID ORDER BY WareID")
                       .arg(scope),
                   QVariantList{to} + binds);
        return;
    }
    streamRows(c,
               QStringLiteral("SELECT WareID, BillType AS BILLTYPE, SUM(Quantity) AS Quantity, SUM(ReferQuantity) AS ReferQuantity, "
                              "SUM(SumTo) AS SumTo FROM tv_stock_move NOT INDEXED WHERE substr(Date, 1, 10) BETWEEN ? AND ?%1 "
                              "GROUP BY WareID, BillType, CASE WHEN BillType IN (143, 195) THEN 0 ELSE Quantity > 0 END "
                              "HAVING BillType NOT IN (143, 195) OR SUM(Quantity) <> 0 OR SUM(ReferQuantity) <> 0 OR SUM(SumTo) <> 0 "
                              "ORDER BY WareID, BillType")
                   .arg(scope),
               QVariantList{from, to} + binds);
}

// QueryCurrentStock (OperatorID, CompanyID, GridMode, StoreID), no result: the current stock of
// every ware in the store, every stock type (SelfID Quantity ReferQuantity SumTo).
void queryCurrentStock(MethodCall& c)
{
    namespace A = args::QueryCurrentStock;
    c.integer(A::GridMode);
    QVariantList binds;
    const QString scope = scopeCondition(c, c.text(A::StoreID), c.text(A::CompanyID), binds);
    streamRows(c,
               QStringLiteral("SELECT WareID AS SelfID, SUM(Quantity) AS Quantity, SUM(ReferQuantity) AS ReferQuantity, SUM(SumTo) AS SumTo "
                              "FROM AAAAAEY WHERE 1%1 GROUP BY WareID ORDER BY WareID")
                   .arg(scope),
               binds);
}

} // namespace

void registerChangeListMethods(MethodRegistry& r)
{
    // No result code to answer a failure with: a refusal or a database failure is a fault.
    const unsigned f = NeedsDatabase | OperatorArg;
    r.add(disp::QueryWareChangeList, f, queryWareChangeList);
    r.companyArgument(disp::QueryWareChangeList, 1, CompanyUse::Read);
    r.add(disp::QueryCurrentStock, f, queryCurrentStock);
    r.companyArgument(disp::QueryCurrentStock, 1, CompanyUse::Read);
    // Only the change table (module 435) asks them.
    r.requireRight(disp::QueryWareChangeList, 435, 1);
    r.requireRight(disp::QueryCurrentStock, 435, 1);
    // The movements' and the stock's values are at cost.
    r.costColumns(disp::QueryWareChangeList, {"SumTo"});
    r.costColumns(disp::QueryCurrentStock, {"SumTo"});
}

} // namespace tarvo
