// The sales and purchase analysis: a thin adapter over the engine's SalesAnalysis. Bad input (an
// unknown kind, a date that is no day, an id that is no id, a basis the kind does not know) is
// answered with -1 and nothing to fetch; too many column entities with 2.
#include "OperatorRights.h"
#include "QueryShared.h"
#include "QueryTree.h"
#include "SalesAnalysis.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

QChar kindOf(MethodCall& c)
{
    const QString k = c.text(args::QuerySaleAnalysis::Kind).trimmed();
    return k.size() == 1 ? k.at(0).toUpper() : QChar();
}

// The view right of a module that opens the kind; a kind that is none reveals nothing and is
// refused by the method itself.
bool mayAnalyse(MethodCall& c)
{
    const QChar kind = kindOf(c);
    if (!engine::isSalesAnalysisKind(kind))
        return true;
    for (int module : engine::salesAnalysisModules(kind))
        if (engine::operatorHasRight(c.session.db(), actingOperator(c), module, 1))
            return true;
    return false;
}

// QuerySaleAnalysis (16 arguments, args::QuerySaleAnalysis): the rows of the kind for
// "QueryProvider"; the result 0, 2 for too many column entities, -1 for bad input.
void querySaleAnalysis(MethodCall& c)
{
    namespace A = args::QuerySaleAnalysis;
    engine::SalesAnalysisQuery q;
    q.kind = kindOf(c);
    if (!engine::isSalesAnalysisKind(q.kind))
        return queries::refuse(c);
    q.node = c.text(A::NodeID).trimmed();
    if (q.node != engine::kAllList && !queries::isIdOrAll(q.node))
        return queries::refuse(c);
    q.store = c.text(A::StockID).trimmed();
    q.ware = c.text(A::WareID).trimmed();
    q.person = c.text(A::PersonID).trimmed();
    q.client = c.text(A::ClientID).trimmed();
    for (const QString& id : {q.store, q.ware, q.person, q.client})
        if (!queries::isIdOrAll(id))
            return queries::refuse(c);
    const bool planKind = q.kind == QLatin1Char('D') || q.kind == QLatin1Char('E');
    if (planKind) {
        q.planDate = queries::dayOf(c.text(A::PlanDate));
        q.planBasis = c.text(A::PlanBasis).trimmed();
        q.planValue = int(c.integer(A::PlanValue));
        if (q.planDate.isEmpty() || q.planValue < 0)
            return queries::refuse(c);
    } else {
        q.from = queries::dayOf(c.text(A::DateFrom));
        q.to = queries::dayOf(c.text(A::DateTo));
        if (q.from.isEmpty() || q.to.isEmpty())
            return queries::refuse(c);
    }
    q.cardNo = c.text(A::CardNo);
    q.company = c.text(A::CompanyID);
    q.recordOperator = actingOperator(c);
    Db& db = c.session.db();
    q.seesCost = seesCosts(c);
    const queries::FigureDecimals d = queries::figureDecimals(db);
    q.quantityDecimals = d.quantity;
    q.amountDecimals = d.amount;
    queries::mapWholeTables(db);
    std::unique_ptr<RowStream> rows;
    const int result = engine::querySalesAnalysis(db, q, &rows);
    if (result != 0 || !rows)
        return queries::refuse(c, result == 0 ? -1 : result);
    queries::prepareRows(c, std::move(rows));
    c.setResult(0);
}

} // namespace

void registerSalesAnalysisMethods(MethodRegistry& r)
{
    r.add(disp::QuerySaleAnalysis, NeedsDatabase | OperatorArg | FailsAsResult, querySaleAnalysis);
    r.companyArgument(disp::QuerySaleAnalysis, 1, CompanyUse::Read);
    r.requireRight(disp::QuerySaleAnalysis, MethodRight{-1, 1, mayAnalyse});
}

} // namespace tarvo
