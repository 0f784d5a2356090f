#include "SalesBreakdowns.h"
#include "SalesLines.h"

namespace tarvo::engine {

std::unique_ptr<RowStream> wareMonthSale(Db& db, const WareMonthSaleQuery& q)
{
    SalesLineScope scope;
    scope.side = LineSide::Sale;
    scope.company = q.company;
    scope.ware = q.ware.trimmed() == QLatin1String("0") ? QString() : q.ware;
    scope.fiscalYear = q.fiscalYear;
    const SqlText lines = salesLinesSql(scope);
    QVariantList binds = lines.binds;
    QString when = QStringLiteral("L.IsGift = 0");
    if (q.month > 0) {
        when += QStringLiteral(" AND L.Period = ?");
        binds << q.month;
    }
    const QString cost = q.seesCost ? QStringLiteral("COALESCE(SUM(L.CostSumTo), 0)") : QStringLiteral("0");
    const QString text = QStringLiteral("SELECT COALESCE(SUM(L.Quantity), 0) AS Quantity, COALESCE(SUM(L.SumTo), 0) AS DiscountSumTo, "
                                        "%1 AS CostSumTo FROM (%2) L WHERE %3")
                             .arg(cost, lines.text, when);
    return std::make_unique<RowStream>(db.statement(text, binds));
}

} // namespace tarvo::engine
