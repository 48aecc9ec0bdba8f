#pragma once
// The simulated driver's clock. It runs in real time (the host's steady
// clock, from the first use on), or, for tests in the same process, stands
// still until the test moves it: advance() steps from one due event to the
// next, in time order, and returns once every worker (a capture or playout
// port's thread) has handled what was due and waits again. Times are
// microseconds.
#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>

namespace kvn::decklink::sim {

// Microseconds in another time scale (units a second).
constexpr std::int64_t inTimeScale(std::int64_t us, std::int64_t timeScale) { return us * timeScale / 1'000'000; }

class Clock {
public:
    static Clock& instance();

    std::int64_t nowUs();
    bool manual();
    // Only while no worker runs.
    void useManual(std::int64_t startUs);
    void useReal();
    // Manual clock: moves `us` ahead, stopping at each time a worker waits for.
    void advance(std::int64_t us);

    // A thread that waits on the clock; registered from construction until done().
    class Worker {
    public:
        Worker();
        ~Worker();
        Worker(const Worker&) = delete;
        Worker& operator=(const Worker&) = delete;
        // True when the clock reached `atUs`, false when wake() came first.
        bool waitUntil(std::int64_t atUs);
        // From any thread: the worker's state changed; it looks again.
        void wake();
        // The thread leaves; the clock no longer waits for it.
        void done();

    private:
        friend class Clock;
        std::int64_t next_ = INT64_MAX;
        bool waiting_ = false;
        bool woken_ = false;
    };

private:
    Clock();
    std::int64_t nowLocked() const;
    void settleLocked(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    bool manual_ = false;
    std::int64_t manualNow_ = 0;
    std::chrono::steady_clock::time_point epoch_;
    std::set<Worker*> workers_;
};

}  // namespace kvn::decklink::sim
