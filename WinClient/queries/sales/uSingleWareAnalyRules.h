#pragma once
// The single-ware analysis' figures, without widgets: from the quantity, amount and cost of the
// ware, its class and every ware in the year (column 0) and each of its twelve periods, the
// thirteen rows of the grid as text.
#include <QString>
#include <QStringList>
#include <array>

namespace singleware {

struct Sale
{
    double quantity = 0, amount = 0, cost = 0;
};
using Year = std::array<Sale, 13>;   // 0 the whole year, 1 to 12 the periods

// The row labels, 1 to 13.
QStringList RowLabels();
// The rows (13) of texts per column (13): quantity, amount, profit, margin, the class shares, the
// all-wares shares and the shares of the ware's year; a share whose divisor is 0 is "0".
std::array<std::array<QString, 13>, 13> Rows(const Year& Ware, const Year& Class, const Year& All);
// The rows a user without the cost right does not see (1-based, bottom-up).
inline constexpr int kCostRows[] = {13, 10, 7, 4, 3};
// The class of a ware: its id without the last 5 characters; "0" (every ware) at the top level.
QString ClassOf(const QString& WareID);

} // namespace singleware
