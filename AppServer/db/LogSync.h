#pragma once
// Making what a connection committed durable at a moment of the caller's choosing: a commit under
// synchronous=NORMAL is in the write-ahead log but not yet on disk; syncing the log then is what
// a commit under synchronous=FULL does, but it can run after the write gate is left, so the other
// writers of the account set do not wait for the disk.
#include "TarvoDb.h"

namespace tarvo {

// Syncs the write-ahead log of db's connection; false when the sync failed (or db is not open).
bool syncLog(Db& db);
// The log syncs made so far in this process (for the benchmarks and tests).
int logSyncs();

} // namespace tarvo
