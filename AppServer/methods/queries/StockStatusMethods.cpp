// The stock status report: every ware of a class (or every ware, "ALL_LIST") with its stock in a
// store or all of them, now (1201) or at the end of a day (1309), valued six ways.
#include "QueryShared.h"
#include "QueryTree.h"
#include "StockFigures.h"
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
    "COALESCE((SELECT X.LongName FROM AAAAADI X WHERE X.SelfID = T.PositionID), '') AS PositionName, T.BarCode, "
    "T.UnitName0, 1.0 AS UnitRate0, "
    "COALESCE((SELECT U.UnitName FROM AAAAAFX U WHERE U.WareID = T.SelfID AND U.UnitRowNumber = 1), '') AS UnitName1, "
    "COALESCE((SELECT U.UnitRate FROM AAAAAFX U WHERE U.WareID = T.SelfID AND U.UnitRowNumber = 1), 0) AS UnitRate1, "
    "COALESCE((SELECT U.UnitName FROM AAAAAFX U WHERE U.WareID = T.SelfID AND U.UnitRowNumber = 2), '') AS UnitName2, "
    "COALESCE((SELECT U.UnitRate FROM AAAAAFX U WHERE U.WareID = T.SelfID AND U.UnitRowNumber = 2), 0) AS UnitRate2, "
    "COALESCE((SELECT U.UnitName FROM AAAAAFX U WHERE U.WareID = T.SelfID AND U.UnitRowNumber = 3), '') AS UnitName3, "
    "COALESCE((SELECT U.UnitRate FROM AAAAAFX U WHERE U.WareID = T.SelfID AND U.UnitRowNumber = 3), 0) AS UnitRate3, "
    "T.CostingMode, T.WarningDown");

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
    spec.leafFigures.text = QStringLiteral("SELECT F.SelfID, F.Quantity, F.ReferQuantity, F.SumTo, F.Quantity * W.PrepPrice1 AS SumTo1, "
                                           "F.Quantity * W.PrepPrice2 AS SumTo2, F.Quantity * W.PrepPrice3 AS SumTo3, "
                                           "F.Quantity * W.PriceRetail AS SumTo4, F.Quantity * W.IntoPrice AS SumTo5 "
                                           "FROM (%1) F JOIN AAAAAFT W ON W.SelfID = F.SelfID")
                                .arg(stock.text);
    spec.leafFigures.binds = stock.binds;
    spec.figureColumns = kFigures;
    spec.columns = kColumns;
    spec.recordOperator = op;
    spec.serviceWares = false;
    const QStringList texts = queries::searchTexts(c, firstText);
    if (!texts.isEmpty()) {
        const engine::SqlText m = engine::searchBasicRows(db, QLatin1Char('P'), texts, op, op);
        spec.matches = {QStringLiteral("SELECT S.SelfID FROM (%1) S").arg(m.text), m.binds};
    }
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
}

} // namespace tarvo
