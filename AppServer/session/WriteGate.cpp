#include "WriteGate.h"
#include <QHash>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tarvo {

namespace {
qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

void FifoPlaces::took()
{
    if (--m_free == 0)
        m_takenSinceUs = nowUs();
}

void FifoPlaces::freed()
{
    if (m_free++ == 0)
        m_takenUs += nowUs() - m_takenSinceUs;
}

qint64 FifoPlaces::takenUs() const
{
    std::lock_guard lock(m_mutex);
    return m_takenUs + (m_free == 0 ? nowUs() - m_takenSinceUs : 0);
}

void FifoPlaces::signal(const std::shared_ptr<Waiter>& w, State to)
{
    {
        std::lock_guard lock(w->m);
        w->state.store(to);
    }
    w->cv.notify_one();
}

bool FifoPlaces::await(const std::shared_ptr<Waiter>& me, qint64 deadlineMs, bool untilDone)
{
    using Clock = std::chrono::steady_clock;
    // deadlineMs is on the same steady clock, counted in ms since its epoch.
    const Clock::time_point until{std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(deadlineMs))};
    std::unique_lock own(me->m);
    for (;;) {
        const int s = me->state.load();
        if (s == Granted || (untilDone && s == Done))
            return true;
        // A work once started is waited for however long it takes.
        if (deadlineMs < 0 || s == Started) {
            me->cv.wait(own);
            continue;
        }
        if (me->cv.wait_until(own, until) != std::cv_status::timeout)
            continue;
        own.unlock();
        {
            std::lock_guard lock(m_mutex);
            if (me->state.load() == Queued) {
                m_queue.erase(std::find(m_queue.begin(), m_queue.end(), me));
                return false;
            }
        }
        own.lock();   // handed the place or started just now: seen on the next round
    }
}

bool FifoPlaces::enter(qint64 deadlineMs)
{
    std::shared_ptr<Waiter> me;
    {
        std::lock_guard lock(m_mutex);
        if (m_free > 0 && m_queue.empty()) {
            took();
            return true;
        }
        // Shared with leave(), which wakes it after letting go of the lock: the waiter may be gone by then.
        me = std::make_shared<Waiter>();
        m_queue.push_back(me);
    }
    return await(me, deadlineMs, false);
}

void FifoPlaces::leave()
{
    std::shared_ptr<Waiter> next;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty()) {
            freed();
            return;
        }
        next = std::move(m_queue.front());
        m_queue.pop_front();
        next->state.store(Granted);
    }
    // Woken once the queue's lock is free.
    signal(next, Granted);
}

bool FifoPlaces::runInTurn(const std::function<void()>& work, qint64 deadlineMs)
{
    std::shared_ptr<Waiter> me;
    {
        std::lock_guard lock(m_mutex);
        if (m_free > 0 && m_queue.empty()) {
            took();
        } else {
            me = std::make_shared<Waiter>();
            me->work = &work;
            m_queue.push_back(me);
        }
    }
    if (me) {
        if (!await(me, deadlineMs, true))
            return false;
        if (me->state.load() == Done) {
            if (me->failure)
                std::rethrow_exception(me->failure);
            return true;
        }
        // Handed the place: this thread runs its own work and those queued behind it.
    }
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    runQueuedAndLeave();
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

void FifoPlaces::runQueuedAndLeave()
{
    // A long work among them (a rebuild, say) ends the batch: this thread's own caller waits.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBatchMs);
    // Their threads are woken once the place is handed on: a thread woken while this one still
    // runs works takes its core (the scheduler favours the woken), and the place stands still
    // until this one runs again.
    std::vector<std::shared_ptr<Waiter>> done;
    for (int ran = 0; ran < kBatch && std::chrono::steady_clock::now() < until; ++ran) {
        std::shared_ptr<Waiter> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty() || !m_queue.front()->work)
                break;
            next = std::move(m_queue.front());
            m_queue.pop_front();
            next->state.store(Started);
        }
        m_runForOthers.fetch_add(1, std::memory_order_relaxed);
        try {
            (*next->work)();
        } catch (...) {
            next->failure = std::current_exception();
        }
        done.push_back(std::move(next));
    }
    leave();
    for (const auto& w : done)
        signal(w, Done);
}

int FifoPlaces::waiting() const
{
    std::lock_guard lock(m_mutex);
    return int(m_queue.size());
}

WriteGate& WriteGate::of(const QString& accountSet)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<WriteGate>> gates;
    std::lock_guard lock(mutex);
    auto& g = gates[accountSet.toLower()];
    if (!g)
        g = std::make_shared<WriteGate>();
    return *g;
}

bool WriteGate::checkpointDue(int logPages, int step) const
{
    const int last = m_checkpointedLog.load();
    // Shorter than at the last checkpoint: the log started over since, and has grown again.
    return logPages >= step && (logPages < last || logPages >= last + step);
}

void WriteGate::endCheckpoint(int logPages)
{
    m_checkpointedLog = std::max(0, logPages);
    m_checkpointing = false;
}

namespace {
FifoPlaces& hashPlaces()
{
    static FifoPlaces places(HashSlots::size());
    return places;
}
} // namespace

int HashSlots::size()
{
    static const int n = int(std::max(1u, std::thread::hardware_concurrency()));
    return n;
}

int HashSlots::waiting() { return hashPlaces().waiting(); }

HashSlots::Lease::Lease() { hashPlaces().enter(-1); }
HashSlots::Lease::~Lease() { hashPlaces().leave(); }

} // namespace tarvo
