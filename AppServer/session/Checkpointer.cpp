#include "Checkpointer.h"
#include "AccountSets.h"
#include "WriteGate.h"
#include <sqlite3.h>

namespace tarvo {

void Checkpointer::start()
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return;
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

void Checkpointer::checkpoint(const Ask& a)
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
        if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logPages, nullptr) != SQLITE_OK)
            logPages = -1;
    }
    sqlite3_close(db);
    a.gate->endCheckpoint(logPages);
}

} // namespace tarvo
