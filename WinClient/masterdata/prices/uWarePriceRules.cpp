/*
 * Pure calculations and tests on values passed in, with no state kept between calls, so each
 * function can be used alone and in any order.
 */
#include "uWarePriceRules.h"
#include "uMathPublic.h"

namespace prices {

QString MarginText(double cost, double price)
{
    if (price == 0)
        return QStringLiteral("0.00");
    // The margin is a share of the price, not of the cost: cost 8 and price 10 give 20, cost 10
    // and price 8 give -25.
    return RoundToKindStr(3, (price - cost) / price * 100);
}

QString PriceDifferenceText(double a, double b)
{
    return RoundToKindStr(2, a != 0 && b != 0 ? a - b : 0);
}

QString NodePattern(const QString& node)
{
    const QString n = node.trimmed();
    return n.isEmpty() || n == QLatin1String("00000") ? QStringLiteral("%") : n + QLatin1Char('%');
}

bool KeptByMargin(QChar kind, double lower, double upper, double wholesaleMargin, double retailMargin)
{
    // A margin equal to a bound is dropped: with 10 and 20, 10 fails and 10.5 stays.
    if (kind == QLatin1Char('P'))
        return lower < wholesaleMargin && wholesaleMargin < upper;
    if (kind == QLatin1Char('R'))
        return lower < retailMargin && retailMargin < upper;
    return true;
}

bool HasPurchaseDifference(double intoPrice, double intoPriceHis)
{
    return intoPrice != 0 && intoPriceHis != 0 && intoPrice != intoPriceHis;
}

bool IsOtherCompany(const QString& operatorId, const QString& formCompany, const QString& operatorCompany)
{
    return operatorId.trimmed() != QLatin1String("00000") && formCompany.trimmed() != operatorCompany.trimmed();
}

} // namespace prices
