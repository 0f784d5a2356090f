#pragma once
// Folds the account sets' write-ahead logs into their files on a thread of its own. A commit that
// finds its set's log grown by a step only asks (ask()), which takes microseconds; the copy and
// its sync then never delay the committing call's answer nor the writers after it. The thread
// checkpoints on a SQLite connection of its own, opened for the checkpoint and closed after it,
// while it counts itself in to the set (accountsets::acquire), so a set being deleted or restored
// is never opened under it. One checkpoint of a set at a time (WriteGate::beginCheckpoint).
#include <QHash>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace tarvo {

class WriteGate;

class Checkpointer
{
public:
    Checkpointer() = default;
    ~Checkpointer() { stop(); }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Starts the thread (again after a stop); a log of startOverPages or more is made to start
    // over once copied (ServerConfig::logStartOverPages).
    void start(int startOverPages = 16000);
    // Waits for a checkpoint under way, drops the asks not yet taken up and joins the thread.
    void stop();
    // Asks for a checkpoint of the account set `name` (its file, its gate) whose log had `logPages`
    // pages at a commit. False when the thread is not running: the caller checkpoints itself.
    bool ask(const QString& name, const QString& file, WriteGate& gate, int logPages);

private:
    struct Ask
    {
        QString name;
        QString file;
        WriteGate* gate = nullptr;
        int logPages = 0;
    };
    void run();
    void checkpoint(const Ask& a) const;
    // After a copy of the log: holding the set's write gate, makes the log start over, so that
    // it does not grow without end under writers that never pause (a copy alone never lets it:
    // some writer's commit always lands while the copy runs). A long log (`forced`) waits its turn
    // in the gate and copies what came meanwhile; otherwise only a gate nobody holds or waits for,
    // and a log nothing was committed to since `dataVersion` (read before the copy), so nothing
    // is copied or synced while writers wait. logPages: the log's length after.
    static void startLogOver(sqlite3* db, WriteGate& gate, qint64 dataVersion, bool forced, int* logPages);

    // How long a forced start over waits for the gate before leaving it to the next step.
    static constexpr int kStartOverWaitMs = 500;
    int m_startOverPages = 16000;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    QHash<QString, Ask> m_asks;   // by the set's name, lower case: the latest ask of each set
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tarvo
