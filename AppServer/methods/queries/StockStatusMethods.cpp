// The stock status report: every ware of a class (or every ware, "ALL_LIST") with its stock in a
// store or all of them, now (1201) or at the end of a day (1309), valued six ways.
#include "QueryShared.h"
#include "QueryTree.h"
#include "StockFigures.h"
#include "Warnings.h"
#include "args/MethodArgs.h"
#include <QDate>

namespace tarvo {
namespace {

// The figures a ware row carries, summed into its classes: the stock, its cost value (SumTo) and
// its value at the five prices (quantity x price).
const QStringList kFigures{QStringLiteral("Quantity"), QStringLiteral("ReferQuantity"), QStringLiteral("SumTo"),
                           QStringLiteral("SumTo1"),   QStringLiteral("SumTo2"),        QStringLiteral("SumTo3"),
                           QStringLiteral("SumTo4"),   QStringLiteral("SumTo5")};

// The price of each basis beside its amount; the cost price is the average of what is in stock.
const QString kColumns = QStringLiteral(
    "CASE WHEN COALESCE(N.Quantity, 0) <> 0 THEN N.SumTo / N.Quantity ELSE 0 END AS CostPrice, "
    "T.PrepPrice1 AS prepPrice1, T.PrepPrice2 AS prepPrice2, T.PrepPrice3 AS prepPrice3, T.PriceRetail, T.IntoPrice, "
    "T.Standard, T.WareType, T.BrandName, T.ProducingArea, T.Manufacture, "
    "COALESCE((SELECT X.LongName FROM AAAAADI X WHERE X.SelfID = T.PositionID), '') AS PositionName, T.BarCode, ")
    + engine::kWareUnitColumns + QStringLiteral(", T.CostingMode");

void queryStockStatusAt(MethodCall& c, int node, int store, int position, int firstText, const QString& date)
{
    Db& db = c.session.db();
    const QString op = actingOperator(c);
    const QString nodeId = c.text(node).trimmed();
    const QString storeId = c.text(store).trimmed();
    const QString positionId = c.text(position).trimmed();
    if ((nodeId != engine::kAllList && !engine::isRecordId(nodeId)) || !queries::isIdOrAll(storeId)
        || !queries::isIdOrAll(positionId) || !queries::storeVisible(db, op, storeId))
        return queries::refuse(c);

    engine::StockScope scope;
    scope.company = c.text(1);
    scope.store = storeId;
    scope.position = positionId;
    scope.atDate = date;
    scope.dataOperator = op;
    const engine::SqlText stock = engine::stockFiguresSql(scope, engine::StockGroup::Ware);

    engine::QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.node = nodeId;
    spec.rows = nodeId == engine::kAllList ? engine::TreeRows::AllLeaves : engine::TreeRows::Children;
    // The values at the five prices come from the ware's record, which the tree joins anyway.
    spec.leafFigures = stock;
    spec.figureExpressions = {QString(), QString(), QString(), QStringLiteral("X.Quantity * T.PrepPrice1"),
                              QStringLiteral("X.Quantity * T.PrepPrice2"), QStringLiteral("X.Quantity * T.PrepPrice3"),
                              QStringLiteral("X.Quantity * T.PriceRetail"), QStringLiteral("X.Quantity * T.IntoPrice")};
    spec.figureColumns = kFigures;
    // Quantities at the account set's decimals, every value to the cent.
    const queries::FigureDecimals decimals = queries::figureDecimals(db);
    spec.figureDecimals = queries::stockFigureDecimals(decimals);
    while (spec.figureDecimals.size() < kFigures.size())
        spec.figureDecimals << decimals.amount;
    // A row is red below the lower limit its store sees, as the warning book warns.
    spec.columns = kColumns + QStringLiteral(", %1 AS WarningDown").arg(engine::warnings::lowerLimitSeenColumn(storeId));
    spec.recordOperator = op;
    spec.serviceWares = false;
    queries::wareUnitsAndSearch(db, c, firstText, op, spec);
    int rows = 0;
    queries::prepareRows(c, engine::streamQueryTree(db, spec, &rows));
    c.setResult(rows);
}

// QueryStockStatus (OperatorID, CompanyID, GridMode, Node, StoreID, PositionID, "", PriceBasis,
// eight search texts, var Result): the rows of a class, or every ware for "ALL_LIST"; the result
// is the number of rows. Every basis's price and amount travel together, so the client changes
// the basis without asking again.
void queryStockStatus(MethodCall& c)
{
    namespace A = args::QueryStockStatus;
    queryStockStatusAt(c, A::Node, A::StoreID, A::PositionID, A::AnyText, QString());
}

// QueryStockStatusAtDate (OperatorID, CompanyID, GridMode, Node, StoreID, PositionID, StockDate,
// eight search texts, var Result): the same at the end of StockDate.
void queryStockStatusAtDate(MethodCall& c)
{
    namespace A = args::QueryStockStatusAtDate;
    const QString date = c.text(A::StockDate).trimmed();
    if (!QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid())
        return queries::refuse(c);
    queryStockStatusAt(c, A::Node, A::StoreID, A::PositionID, A::AnyText, date);
}

} // namespace

void registerStockStatusMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryStockStatus, f, queryStockStatus);
    r.add(disp::QueryStockStatusAtDate, f, queryStockStatusAtDate);
    // The stock status report's module opens both.
    r.requireRight(disp::QueryStockStatus, 421, 1);
    r.requireRight(disp::QueryStockStatusAtDate, 421, 1);
    // The stock's value at cost and at the purchase price (basis 5).
    for (int d : {int(disp::QueryStockStatus), int(disp::QueryStockStatusAtDate)}) {
        r.costColumns(d, {"SumTo", "SumTo5"});
        r.companyArgument(d, 1, CompanyUse::Read);
    }
}

} // namespace tarvo
