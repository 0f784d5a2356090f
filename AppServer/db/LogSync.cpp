/*
 * Syncs a connection's log straight through SQLite's own file object, running no statement.
 */
#include "LogSync.h"
#include <atomic>
#include <sqlite3.h>

namespace tarvo {

namespace {
std::atomic<int> g_logSyncs{0};
}

bool syncLog(Db& db)
{
    sqlite3_file* log = nullptr;
    // A file SQLite has not opened has null pMethods, leaving no xSync to call.
    if (!db.handle() || sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods)
        return false;
    ++g_logSyncs;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

int logSyncs() { return g_logSyncs.load(); }

} // namespace tarvo
