#include "WriteGate.h"
#include <QHash>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace tarvo {

bool FifoPlaces::enter(qint64 deadlineMs)
{
    std::unique_lock lock(m_mutex);
    if (m_free > 0 && m_queue.empty()) {
        --m_free;
        return true;
    }
    // Shared with leave(), which wakes it after letting go of the lock: the waiter may be gone by then.
    const auto me = std::make_shared<Waiter>();
    m_queue.push_back(me);
    using Clock = std::chrono::steady_clock;
    // deadlineMs is on the same steady clock, counted in ms since its epoch.
    const Clock::time_point until{std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(deadlineMs))};
    while (!me->granted) {
        if (deadlineMs < 0) {
            me->cv.wait(lock);
        } else if (me->cv.wait_until(lock, until) == std::cv_status::timeout && !me->granted) {
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), me));
            return false;
        }
    }
    return true;
}

void FifoPlaces::leave()
{
    std::shared_ptr<Waiter> next;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty()) {
            ++m_free;
            return;
        }
        next = std::move(m_queue.front());
        m_queue.pop_front();
        next->granted = true;
    }
    // Woken once the lock is free, so it does not wake only to wait for the lock again.
    next->cv.notify_one();
}

bool FifoPlaces::runInTurn(const std::function<void()>& work, qint64 deadlineMs)
{
    std::unique_lock lock(m_mutex);
    if (!(m_free > 0 && m_queue.empty())) {
        const auto me = std::make_shared<Waiter>();
        me->work = &work;
        m_queue.push_back(me);
        using Clock = std::chrono::steady_clock;
        const Clock::time_point until{std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(deadlineMs))};
        while (!me->granted && !me->done) {
            if (deadlineMs < 0 || me->started) {
                me->cv.wait(lock);
            } else if (me->cv.wait_until(lock, until) == std::cv_status::timeout && !me->granted && !me->started) {
                m_queue.erase(std::find(m_queue.begin(), m_queue.end(), me));
                return false;
            }
        }
        if (me->done) {
            if (me->failure)
                std::rethrow_exception(me->failure);
            return true;
        }
        // Handed the place: this thread runs its own work and those queued behind it.
    } else {
        --m_free;
    }
    lock.unlock();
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
    std::unique_lock lock(m_mutex);
    for (int ran = 0; ran < kBatch && !m_queue.empty() && m_queue.front()->work && std::chrono::steady_clock::now() < until; ++ran) {
        const std::shared_ptr<Waiter> next = std::move(m_queue.front());
        m_queue.pop_front();
        next->started = true;
        m_runForOthers.fetch_add(1, std::memory_order_relaxed);
        lock.unlock();
        try {
            (*next->work)();
        } catch (...) {
            next->failure = std::current_exception();
        }
        lock.lock();
        next->done = true;
        // Its thread wakes to answer while this one goes on with the next work.
        next->cv.notify_one();
    }
    lock.unlock();
    leave();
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
