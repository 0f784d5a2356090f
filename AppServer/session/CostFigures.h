#pragma once
// The cost figures: what an operator without the right to see costs never receives. One list for
// the whole server: the stored columns client SQL reads as NULL, and the names of the result
// columns every method's packets send as NULL (the method registry applies it to each call).
#include "TarvoDb.h"
#include <QByteArray>
#include <QList>
#include <memory>

namespace tarvo::costfigures {

// The right (operation 1) to see costs, purchase prices and what is worked from them.
constexpr int kCostRight = 529;

// Whether a result column of this name (any case) carries a cost: cost prices and amounts, stock
// values at cost, purchase prices, profits and what is worked from them.
bool isCostColumn(const char* name);

// Whether a stored column is one client SQL reads as NULL for such an operator.
bool isCostTableColumn(const char* table, const char* column);

// The mask of a call: the common names, and the method's own (lower-case) cost columns whose names
// alone do not tell (a lot's Price and SumTo), less the common names the method masks itself.
std::shared_ptr<const ColumnMask> maskFor(const QList<QByteArray>& methodColumns, const QList<QByteArray>& ownColumns = {});

} // namespace tarvo::costfigures
