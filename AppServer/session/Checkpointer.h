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

namespace tarvo {

class WriteGate;

class Checkpointer
{
public:
    Checkpointer() = default;
    ~Checkpointer() { stop(); }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Starts the thread (again after a stop).
    void start();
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
    static void checkpoint(const Ask& a);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    QHash<QString, Ask> m_asks;   // by the set's name, lower case: the latest ask of each set
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tarvo
