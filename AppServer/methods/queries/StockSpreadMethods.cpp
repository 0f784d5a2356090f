// One ware's stock spread over the stores (1100) and over the storage positions (1298): the
// whole tree at once, the client walks its levels.
#include "QueryShared.h"
#include "QueryTree.h"
#include "StockFigures.h"

namespace tarvo {
namespace {

void prepareSpread(MethodCall& c, const QString& table, engine::StockGroup by, const QString& store, const QString& ware,
                   const QString& openingFlag)
{
    Db& db = c.session.db();
    const QString op = actingOperator(c);
    engine::StockScope scope;
    scope.company = c.text(1);
    scope.store = store;
    scope.opening = !openingFlag.trimmed().isEmpty();
    scope.dataOperator = op;
    engine::QueryTreeSpec spec;
    spec.table = table;
    spec.rows = engine::TreeRows::Subtree;
    spec.leafFigures = engine::stockFiguresSql(scope, by, ware);
    spec.figureColumns = {QStringLiteral("Quantity"), QStringLiteral("ReferQuantity"), QStringLiteral("SumTo")};
    spec.figureDecimals = queries::stockFigureDecimals(queries::figureDecimals(db));
    spec.recordOperator = op;
    if (by == engine::StockGroup::Position && !queries::meansAll(store))
        spec.matches = {QStringLiteral("SELECT SelfID FROM AAAAADI WHERE StockID = ?"), {store}};
    queries::prepareRows(c, engine::streamQueryTree(db, spec));
    c.setResult(0);
}

// OpenWareStockSpread (OperatorID, CompanyID, WareID, OpeningFlag, var Result): every store with
// the ware's stock (its opening stock when the flag is not blank), classes summing their stores.
void openWareStockSpread(MethodCall& c)
{
    const QString ware = c.text(2).trimmed();
    if (!engine::isRecordId(ware))
        return queries::refuse(c);
    prepareSpread(c, QStringLiteral("AAAAAEO"), engine::StockGroup::Store, QString(), ware, c.text(3));
}

// OpenWarePositionSpread (OperatorID, CompanyID, StoreID, WareID, OpeningFlag, var Result): the
// positions of the store ("%" or "00000": of every store) with the ware's stock at each.
void openWarePositionSpread(MethodCall& c)
{
    const QString store = c.text(2).trimmed();
    const QString ware = c.text(3).trimmed();
    if (!engine::isRecordId(ware) || !queries::isIdOrAll(store) || !queries::storeVisible(c.session.db(), actingOperator(c), store))
        return queries::refuse(c);
    prepareSpread(c, QStringLiteral("AAAAADI"), engine::StockGroup::Position, store, ware, c.text(4));
}

} // namespace

void registerStockSpreadMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::OpenWareStockSpread, f, openWareStockSpread);
    r.openToAll(disp::OpenWareStockSpread, "a ware's stock per store, shown beside the bill row being entered; costs masked");
    r.add(disp::OpenWarePositionSpread, f, openWarePositionSpread);
    r.openToAll(disp::OpenWarePositionSpread, "a ware's stock per position, shown beside the bill row being entered; costs masked");
    // The spread's value is the stock at cost.
    for (int d : {int(disp::OpenWareStockSpread), int(disp::OpenWarePositionSpread)}) {
        r.costColumns(d, {"SumTo"});
        r.companyArgument(d, 1, CompanyUse::Read);
    }
}

} // namespace tarvo
