#pragma once
// The write gate of an account set: every connection of this server that is about to write the
// set waits here, in the order it came, before it begins its SQLite write transaction, and leaves
// at commit or rollback. SQLite's busy handler then never spins between our own connections, the
// lock goes to the writers in arrival order, and readers (WAL) never come here.
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvo {

// Places taken in arrival order: a newcomer never gets one before those already waiting (a
// freed place is handed to the longest waiter directly).
//
// A short piece of work can also wait in the same queue as a whole (runInTurn): when its turn
// comes while the one before it is still running, that thread runs it too, with the works queued
// behind it (up to a batch), instead of waking this one to run it. Handing a place to a sleeping
// thread costs a wake-up, and under load the woken thread waits for a core while the place stands
// idle; a run of writes in one running thread pays that once per batch, not once per write. The
// threads whose works it ran are woken after it has handed the place on: woken one by one as
// their works end, each would take the running thread's core and hold the place up. The order
// stays the order of arrival.
class FifoPlaces
{
public:
    explicit FifoPlaces(int places) : m_free(places) {}
    // Waits for a place. False, holding nothing, when deadlineMs (steady-clock ms as
    // wire::Socket::nowMs; -1 none) passes first.
    bool enter(qint64 deadlineMs);
    // Hands the place to the one that has waited longest, or frees it.
    void leave();
    // Runs `work` holding a place, in arrival order among those who enter and run, possibly in
    // another thread that holds the place before it (this one waits meanwhile). Whatever the work
    // throws is thrown here. False, the work not run, when deadlineMs passes before it starts; a
    // work once started is waited for however long it takes.
    bool runInTurn(const std::function<void()>& work, qint64 deadlineMs);
    // How many wait now.
    int waiting() const;
    // How many works a thread ahead has run for their own (since the start).
    qint64 runForOthers() const { return m_runForOthers.load(std::memory_order_relaxed); }
    // How long (microseconds, since the start) every place was taken: against the time passed,
    // how busy a one-place gate is.
    qint64 takenUs() const;
    // The most works one thread runs for others, and for how long, before it hands the place on.
    static constexpr int kBatch = 32;
    static constexpr int kBatchMs = 3;

private:
    // A waiter sleeps on its own mutex and condition, never on the queue's: waking it (the
    // place handed on, its work done by the thread ahead) neither takes the queue's lock nor
    // wakes it only to wait for that lock again. Its state moves from Queued to Granted or
    // Started under the queue's lock (so a waiter giving up at its deadline sees it there), and
    // from Started to Done under its own.
    enum State { Queued, Granted, Started, Done };
    struct Waiter
    {
        std::mutex m;
        std::condition_variable cv;
        std::atomic<int> state{Queued};
        const std::function<void()>* work = nullptr;   // a work waiting as a whole
        std::exception_ptr failure;
    };
    // Sets the waiter's state under its own lock and wakes it.
    static void signal(const std::shared_ptr<Waiter>& w, State to);
    // Waits until the place is the waiter's (or, untilDone, its work is done), the deadline
    // holding only while it is Queued; false, out of the queue, when it passes first.
    bool await(const std::shared_ptr<Waiter>& me, qint64 deadlineMs, bool untilDone);
    // Holding a place: runs the works at the head of the queue, then hands the place on.
    void runQueuedAndLeave();
    mutable std::mutex m_mutex;
    std::atomic<qint64> m_runForOthers{0};
    int m_free;
    qint64 m_takenUs = 0, m_takenSinceUs = 0;   // while none is free
    void took();
    void freed();
    std::deque<std::shared_ptr<Waiter>> m_queue;
};

// Holds a place for its lifetime, waiting as long as it takes.
class PlaceHeld
{
public:
    explicit PlaceHeld(FifoPlaces& places) : m_places(places) { m_places.enter(-1); }
    ~PlaceHeld() { m_places.leave(); }
    PlaceHeld(const PlaceHeld&) = delete;
    PlaceHeld& operator=(const PlaceHeld&) = delete;

private:
    FifoPlaces& m_places;
};

class WriteGate : public FifoPlaces
{
public:
    WriteGate() : FifoPlaces(1) {}
    // The gate of an account set (by its name, any case), made at first use and kept for the
    // server's lifetime.
    static WriteGate& of(const QString& accountSet);

    // The set's log checkpoints. While readers keep the log from starting over, it stays long,
    // and a checkpoint after every commit past the threshold copies next to nothing and syncs
    // the file each time: one is due when the log has grown by `step` pages since the last, and
    // one runs at a time.
    bool checkpointDue(int logPages, int step) const;
    // The step (pages) a server's commits use: SQLite's own automatic threshold.
    static constexpr int kCheckpointStep = 1000;
    // False when another connection is checkpointing the set now.
    bool beginCheckpoint() { return !m_checkpointing.exchange(true); }
    // logPages: the log's length the checkpoint saw (-1 when it failed).
    void endCheckpoint(int logPages);

private:
    std::atomic<bool> m_checkpointing{false};
    std::atomic<int> m_checkpointedLog{0};
};

// Runs a password hash (or other CPU-bound work of a login) on one of a bounded number of slots,
// one per core: many logins at once take their turns in arrival order instead of all sharing the
// cores, so the first are done after one hash's time and none waits on a lock of the data.
class HashSlots
{
public:
    class Lease
    {
    public:
        Lease();
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
    };
    static int size();
    // How many wait for a slot now.
    static int waiting();
};

} // namespace tarvo
