#pragma once
// The checks that hold a typed price against a ware's latest purchase price, answered without
// the purchase price itself: an operator who may not see costs still meets them.
#include <QString>

namespace tarvo {
class Db;

namespace engine {

enum class IntoPriceCheck { SaleBelowPurchase = 0, PurchaseOutOfLine = 1 };

// The ware's latest purchase price per base unit; when it has none yet and a store is named,
// what one unit on hand in that store cost. -1 when there is no such ware.
double wareIntoPrice(Db& db, const QString& company, const QString& ware, const QString& store, bool* found = nullptr);

// 1 when the check fires for `price` (per base unit): a sale below the purchase price, or a
// purchase more than a fifth above or below it (only where there is one); 0 when it does not;
// -1 no such ware.
int compareWareIntoPrice(Db& db, const QString& company, const QString& ware, const QString& store, double price, IntoPriceCheck check);

} // namespace engine
} // namespace tarvo
