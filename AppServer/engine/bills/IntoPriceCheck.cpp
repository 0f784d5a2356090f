/*
 * Finds a ware's purchase price, falling back on its stock cost in one store, and tells whether a
 * typed price strays from it.
 */
#include "IntoPriceCheck.h"
#include "TarvoDb.h"

namespace tarvo::engine {

double wareIntoPrice(Db& db, const QString& company, const QString& ware, const QString& store, bool* found)
{
    const QVariant into = db.scalar(QStringLiteral("SELECT IntoPrice FROM AAAAAFT WHERE SelfID = ?"), {ware});
    if (found)
        *found = into.isValid();
    if (!into.isValid())
        return -1;
    double price = into.toDouble();
    // The sums give a weighted average: 10 units for 50 and 30 for 210 cost 260 / 40 = 6.5.
    if (price == 0 && !store.trimmed().isEmpty()) {
        const QVariant cost = db.scalar(QStringLiteral("SELECT SUM(SumTo) / SUM(Quantity) FROM AAAAAEY WHERE CompanyID = ? AND WareID = ? "
                                                       "AND StockID = ? AND StockType = 0 AND Quantity > 0"),
                                        {company, ware, store.trimmed()});
        // With no matching stock the sum is null and the price stays 0.
        if (cost.isValid() && !cost.isNull())
            price = cost.toDouble();
    }
    return price;
}

int compareWareIntoPrice(Db& db, const QString& company, const QString& ware, const QString& store, double price, IntoPriceCheck check)
{
    bool found = false;
    const double into = wareIntoPrice(db, company, ware, store, &found);
    if (!found)
        return -1;
    constexpr double kTiny = 1e-9;
    if (check == IntoPriceCheck::SaleBelowPurchase)
        return into > price + kTiny ? 1 : 0;
    // At a purchase price of 10, 8 to 12 passes and 12.01 or 7.99 fires; kTiny keeps rounding from
    // tripping the bounds.
    return into > 0 && (price > into * 1.2 + kTiny || price < into * 0.8 - kTiny) ? 1 : 0;
}

} // namespace tarvo::engine
