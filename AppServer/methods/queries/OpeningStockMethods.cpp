// The opening stock status list: every ware of a class (or every ware under it in list mode) with
// the opening lots entered for a store or all of them, summed into the classes.
#include "QueryShared.h"
#include "QueryTree.h"
#include "CompanyScope.h"
#include "OpeningConsign.h"
#include "StockFigures.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

const QStringList kFigures{QStringLiteral("Quantity"), QStringLiteral("ReferQuantity"), QStringLiteral("SumTo")};

const QString kColumns = QStringLiteral(
    "CASE WHEN COALESCE(N.Quantity, 0) <> 0 THEN N.SumTo / N.Quantity ELSE 0 END AS Price, "
    "T.Standard, T.WareType, T.ProducingArea, T.BarCode, T.UnitName0, 1.0 AS UnitRate0, "
    "COALESCE(U1.UnitName, '') AS UnitName1, COALESCE(U1.UnitRate, 0) AS UnitRate1, COALESCE(U2.UnitName, '') AS UnitName2, "
    "COALESCE(U2.UnitRate, 0) AS UnitRate2, COALESCE(U3.UnitName, '') AS UnitName3, COALESCE(U3.UnitRate, 0) AS UnitRate3, "
    "T.CostingMode");

// QueryOpeningStock (OperatorID, CompanyID, GridMode, Node, StoreID, PositionID, ListMode, eight
// search texts, var Result): the rows to fetch; the result is their number.
void queryOpeningStock(MethodCall& c)
{
    namespace A = args::QueryOpeningStock;
    Db& db = c.session.db();
    const QString op = actingOperator(c);
    const QString nodeId = c.text(A::Node).trimmed();
    const QString storeId = c.text(A::StoreID).trimmed();
    const QString positionId = c.text(A::PositionID).trimmed();
    if ((nodeId != engine::kAllList && !engine::isRecordId(nodeId)) || !queries::isIdOrAll(storeId)
        || !queries::isIdOrAll(positionId) || !queries::storeVisible(db, op, storeId))
        return queries::refuse(c);
    engine::StockScope scope;
    scope.company = c.text(A::CompanyID);
    scope.store = storeId;
    scope.position = positionId;
    scope.opening = true;
    scope.dataOperator = op;

    engine::QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    const bool list = c.integer(A::ListMode) == 1 || nodeId == engine::kAllList;
    spec.node = nodeId == engine::kAllList ? engine::kRoot : nodeId;
    spec.rows = list ? engine::TreeRows::AllLeaves : engine::TreeRows::Children;
    spec.leafFigures = engine::stockFiguresSql(scope, engine::StockGroup::Ware);
    spec.figureColumns = kFigures;
    const queries::FigureDecimals decimals = queries::figureDecimals(db);
    spec.figureDecimals = queries::stockFigureDecimals(decimals);
    spec.columns = kColumns;
    spec.recordOperator = op;
    spec.serviceWares = false;
    queries::wareUnitsAndSearch(db, c, A::AnyText, op, spec);
    int rows = 0;
    queries::prepareRows(c, engine::streamQueryTree(db, spec, &rows));
    c.setResult(rows);
}

// QueryOpeningEntrustStock (OperatorID, CompanyID, ClientID, Kind, Node, var Result): the opening
// consignment stock of a kind (1 out, 5 in) for one partner or all ("%"), one level of the ware
// tree under the node or (ALL_LIST) every ware; the result is the number of rows.
void queryOpeningEntrustStock(MethodCall& c)
{
    Db& db = c.session.db();
    const QString op = actingOperator(c);
    const QString nodeId = c.text(4).trimmed();
    const QString client = c.text(2).trimmed();
    const int kind = int(c.integer(3));
    if ((nodeId != engine::kAllList && !engine::isRecordId(nodeId)) || (client != QLatin1String("%") && !engine::isRecordId(client))
        || (kind != 1 && kind != 5))
        return queries::refuse(c);
    engine::QueryTreeSpec spec;
    spec.table = QStringLiteral("AAAAAFT");
    spec.node = nodeId == engine::kAllList ? engine::kRoot : nodeId;
    spec.rows = nodeId == engine::kAllList ? engine::TreeRows::AllLeaves : engine::TreeRows::Children;
    spec.leafFigures = engine::openingConsignFigures(c.text(1), client, kind);
    spec.figureColumns = {QStringLiteral("Quantity"), QStringLiteral("ReferQuantity"), QStringLiteral("TaxAtion"), QStringLiteral("CostSumTo")};
    const queries::FigureDecimals d = queries::figureDecimals(db);
    spec.figureDecimals = {d.quantity, d.quantity, d.amount, d.amount};
    spec.columns = QStringLiteral("T.CodeName AS pCodeName, T.LongName AS pLongName, T.Standard, T.WareType, T.ProducingArea, "
                                  "T.UnitName0 AS UnitName");
    spec.recordOperator = op;
    spec.serviceWares = false;
    int rows = 0;
    queries::prepareRows(c, engine::streamQueryTree(db, spec, &rows));
    c.setResult(0);
}

} // namespace

void registerOpeningStockMethods(MethodRegistry& r)
{
    r.add(disp::QueryOpeningStock, NeedsDatabase | OperatorArg | FailsAsResult, queryOpeningStock);
    r.companyArgument(disp::QueryOpeningStock, 1, CompanyUse::Read);
    // The opening stock's module shows the list.
    r.requireRight(disp::QueryOpeningStock, 407, 1);
    r.add(disp::QueryOpeningEntrustStock, NeedsDatabase | OperatorArg | FailsAsResult, queryOpeningEntrustStock);
    r.requireRight(disp::QueryOpeningEntrustStock, 407, 1);
}

} // namespace tarvo
