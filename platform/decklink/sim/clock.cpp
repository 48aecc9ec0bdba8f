/*
 * Keeps the simulated time, either real or moved by hand, and lets worker threads sleep until a
 * point in it. Workers register themselves in a shared set; one mutex guards that set, the mode
 * and every worker's state, and one condition variable announces each change. In manual mode
 * advance() alternates between letting all workers settle and stepping to the earliest time one of
 * them waits for.
 */
#include "platform/decklink/sim/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kvn::decklink::sim {

Clock& Clock::instance()
{
    static Clock* clock = new Clock;  // workers may still wait on it at exit
    return *clock;
}

Clock::Clock() : epoch_(std::chrono::steady_clock::now()) {}

std::int64_t Clock::nowLocked() const
{
    if (manual_)
        return manualNow_;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - epoch_).count();
}

std::int64_t Clock::nowUs()
{
    std::lock_guard lock(mutex_);
    return nowLocked();
}

bool Clock::manual()
{
    std::lock_guard lock(mutex_);
    return manual_;
}

void Clock::useManual(std::int64_t startUs)
{
    std::lock_guard lock(mutex_);
    manual_ = true;
    manualNow_ = startUs;
    changed_.notify_all();
}

void Clock::useReal()
{
    std::lock_guard lock(mutex_);
    manual_ = false;
    changed_.notify_all();
}

// Waits, giving up the lock meanwhile, until every worker sleeps with no wake pending and nothing
// due. Without workers it returns at once.
void Clock::settleLocked(std::unique_lock<std::mutex>& lock)
{
    const auto idle = [&] {
        return std::all_of(workers_.begin(), workers_.end(), [&](const Worker* w) {
            return w->waiting_ && !w->woken_ && w->next_ > manualNow_;
        });
    };
    // A worker stuck in a callback would stop every test: say so instead.
    if (!changed_.wait_for(lock, std::chrono::seconds(60), idle)) {
        std::fprintf(stderr, "kvn decklink sim: a capture or playout thread did not come back to the clock\n");
        std::abort();
    }
}

void Clock::advance(std::int64_t us)
{
    std::unique_lock lock(mutex_);
    if (!manual_)
        return;
    const std::int64_t target = manualNow_ + std::max<std::int64_t>(us, 0);
    for (;;) {
        settleLocked(lock);
        std::int64_t next = INT64_MAX;
        for (const Worker* w : workers_)
            next = std::min(next, w->next_);
        if (next > target)
            break;
        // From 0, advance(100000) with a worker waiting for 40000 and then 80000 stops at both
        // before it ends at 100000. Without workers, next stays INT64_MAX and the loop ends
        // directly.
        manualNow_ = std::max(manualNow_, next);
        changed_.notify_all();
    }
    manualNow_ = target;
    changed_.notify_all();
}

Clock::Worker::Worker()
{
    Clock& clock = instance();
    std::lock_guard lock(clock.mutex_);
    clock.workers_.insert(this);
}

Clock::Worker::~Worker() { done(); }

void Clock::Worker::done()
{
    Clock& clock = instance();
    std::lock_guard lock(clock.mutex_);
    // Erasing twice is harmless, so a thread may call done() and the destructor can call it again.
    clock.workers_.erase(this);
    clock.changed_.notify_all();
}

bool Clock::Worker::waitUntil(std::int64_t atUs)
{
    Clock& clock = instance();
    std::unique_lock lock(clock.mutex_);
    next_ = atUs;
    waiting_ = true;
    clock.changed_.notify_all();
    bool reached = false;
    // A wake() that came before this call is still noted in woken_, so it is not lost; it also
    // wins over a time already reached.
    while (!woken_) {
        if (clock.nowLocked() >= atUs) {
            reached = true;
            break;
        }
        // Manual time moves only by notification, and INT64_MAX means no deadline; added to the
        // epoch it would overflow.
        if (clock.manual_ || atUs == INT64_MAX)
            clock.changed_.wait(lock);
        else
            clock.changed_.wait_until(lock, clock.epoch_ + std::chrono::microseconds(atUs));
    }
    woken_ = false;
    // From here until its next wait the worker counts as busy, which holds advance() back while it
    // handles what was due.
    waiting_ = false;
    next_ = INT64_MAX;
    return reached;
}

void Clock::Worker::wake()
{
    Clock& clock = instance();
    std::lock_guard lock(clock.mutex_);
    woken_ = true;
    clock.changed_.notify_all();
}

}  // namespace kvn::decklink::sim
