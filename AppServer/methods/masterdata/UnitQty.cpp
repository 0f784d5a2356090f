/*
 * Splits a quantity greedily over the units, largest rate first; quantityText writes each number
 * without trailing zeros.
 */
#include "UnitQty.h"
#include <algorithm>
#include <cmath>

namespace tarvo {
namespace {

QString quantityText(double q)
{
    QString s = QString::number(q, 'f', 4);
    // 10.0000 ends as 10: once the point is gone, its zeros stay.
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s;
}

} // namespace

QString multiUnitText(double qty, QList<UnitStep> units, const QString& baseName)
{
    std::sort(units.begin(), units.end(), [](const UnitStep& a, const UnitStep& b) { return a.rate > b.rate; });
    double rest = std::fabs(qty);
    QString text;
    for (const UnitStep& u : units) {
        // The 1e-9 keeps a quotient of 2.9999999999 from flooring to 2.
        const double n = std::floor(rest / u.rate + 1e-9);
        if (n >= 1) {
            text += quantityText(n) + u.name;
            rest -= n * u.rate;
        }
    }
    // A zero quantity still writes 0 and the base unit.
    if (rest > 1e-9 || text.isEmpty())
        text += quantityText(rest) + baseName;
    if (qty < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace tarvo
