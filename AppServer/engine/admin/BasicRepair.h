#pragma once
// Repairs of the factory reset: the child counts of the master-data trees, and stock rows left
// empty by older postings. Each reports how many rows it changed. Runs in the caller's transaction.
#include "TarvoDb.h"

namespace tarvo::engine {

// Sets every NodeSum of the ware, client and store trees to the number of its children (deleted
// ones included, as they still hang in the tree): the rows changed.
int repairClassCounts(Db& db);

// Deletes the current and opening stock rows holding neither quantity nor value (a row still
// holding value stays): the rows deleted.
int deleteEmptyStockRows(Db& db);

} // namespace tarvo::engine
