#pragma once
// Production and exchange bills: the assembly (135) turns materials into products, the purchase
// and sale exchanges (119, 120) swap goods with a partner. postBill hands them to the engine's
// production posting once their header is checked; this header holds what the methods reach.
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

// Whether the type is a production form's: 119, 120, 135.
bool isProductionType(int billType);

// What the client may still exchange at the bill date: its ChangeRate percent of its posted,
// unreversed sales (a 120) or purchases (a 119) in the ChangeDay days up to that date, less the
// goods it exchanged there (the amounts of the goods given back on 119 and 120 bills). -1 when
// the client is unknown; 0 with *limit otherwise.
int clientExchangeLimit(Db& db, const QString& company, const QString& client, const QString& date, int billType, double* limit);

} // namespace tarvo::engine
