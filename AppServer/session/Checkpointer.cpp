#include "Checkpointer.h"
#include "AccountSets.h"
#include "Socket.h"
#include "WriteGate.h"
#include <QByteArray>
#include <algorithm>
#include <sqlite3.h>

namespace tarvo {

namespace {

// The first column of the first row of `sql`, -1 when it fails.
qint64 firstNumber(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// Moves whenever another connection commits to the file.
qint64 dataVersion(sqlite3* db) { return firstNumber(db, "PRAGMA data_version"); }

int logLengthAtCommit(void* pages, sqlite3*, const char*, int n)
{
    *static_cast<int*>(pages) = n;
    return SQLITE_OK;
}

} // namespace

void Checkpointer::start(int startOverPages)
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return;
    m_startOverPages = std::max(startOverPages, WriteGate::kCheckpointStep);
    m_running = true;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void Checkpointer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_stopping = true;
        m_asks.clear();
    }
    m_wake.notify_all();
    m_thread.join();
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool Checkpointer::ask(const QString& name, const QString& file, WriteGate& gate, int logPages)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running || m_stopping)
            return false;
        m_asks.insert(name.toLower(), Ask{name, file, &gate, logPages});
    }
    m_wake.notify_one();
    return true;
}

void Checkpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_asks.isEmpty(); });
        if (m_stopping)
            return;
        const Ask a = m_asks.take(m_asks.begin().key());
        lock.unlock();
        checkpoint(a);
        lock.lock();
    }
}

void Checkpointer::checkpoint(const Ask& a) const
{
    // Asked again while the last checkpoint ran, for a log that checkpoint already folded.
    if (!a.gate->checkpointDue(a.logPages, WriteGate::kCheckpointStep))
        return;
    {
        // Only a set some session has open: it exists and nobody deletes or restores it meanwhile.
        std::lock_guard lock(accountsets::setMutex(a.name));
        if (accountsets::useCount(a.name) <= 0)
            return;
        accountsets::acquire(a.name);
    }
    struct Release
    {
        const QString& name;
        ~Release() { accountsets::release(name); }
    } release{a.name};
    if (!a.gate->beginCheckpoint())
        return;   // another connection is at it; the next commit past the step asks again
    int logPages = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(a.file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        // A connection finds the set's log at its first read; a checkpoint before any finds none.
        const qint64 version = dataVersion(db);
        int copied = -1;
        if (version < 0 || sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) != SQLITE_OK)
            logPages = -1;
        else if (logPages > 0 && copied == logPages)
            startLogOver(db, *a.gate, version, logPages >= m_startOverPages, &logPages);
    }
    sqlite3_close(db);
    a.gate->endCheckpoint(logPages);
}

void Checkpointer::startLogOver(sqlite3* db, WriteGate& gate, qint64 version, bool forced, int* logPages)
{
    if (!gate.enter(wire::Socket::nowMs() + (forced ? kStartOverWaitMs : 0)))
        return;
    struct Leave
    {
        WriteGate& gate;
        ~Leave() { gate.leave(); }
    } leave{gate};
    if (dataVersion(db) != version) {
        if (!forced)
            return;
        // Committed while the copy ran: copied now, while no writer adds to it.
        int log = -1, copied = -1;
        if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &copied) != SQLITE_OK)
            return;
        *logPages = log;
        // A reader still on an older state keeps part of the log, which cannot start over under it.
        if (log != copied)
            return;
    }
    // The first commit after a whole copy writes the log from its start again, syncing its new
    // header before its pages. That commit is made here, by a write that changes no data (the
    // file's user version set to itself), so the sync is this thread's and no writer's.
    int pages = -1;
    sqlite3_wal_hook(db, &logLengthAtCommit, &pages);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    const qint64 userVersion = firstNumber(db, "PRAGMA main.user_version");
    const QByteArray same = "PRAGMA main.user_version = " + QByteArray::number(userVersion);
    if (userVersion < 0 || sqlite3_exec(db, same.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    if (pages >= 0)
        *logPages = pages;
}

} // namespace tarvo
