/*
 * Timing on the monotonic clock, and background threads built on it that either call a function or
 * watch a value for change. The thread and its owner share one record holding a stop flag and an
 * alive flag. Dropping the last watchdog copy sets the stop flag and waits for the thread.
 */
#include "vcam/watchdog.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <system_error>
#include <thread>

namespace softcam {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

void sleepUntilNs(std::int64_t deadline)
{
    timespec at{time_t(deadline / kNsPerSecond), long(deadline % kNsPerSecond)};
    // The deadline is absolute, so resuming after a signal does not lengthen the sleep.
    // clock_nanosleep returns the error code itself rather than setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

}  // namespace

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void preciseSleep(float seconds)
{
    // Written as a negation so that NaN also returns at once. Past this test, 0.0004 s rounds to 0
    // ms and is raised to 1.
    if (!(seconds > 0))
        return;
    long long ms = std::llround(seconds * 1000.0f);
    if (ms == 0)
        ms = 1;
    sleepUntilNs(monotonicNs() + ms * 1'000'000);
}

PerfTimer::PerfTimer() : startNs_(monotonicNs()) {}

float PerfTimer::elapsed() const { return float(double(monotonicNs() - startNs_) / double(kNsPerSecond)); }

void PerfTimer::reset() { startNs_ = monotonicNs(); }

void PerfTimer::advance(float seconds) { startNs_ += std::llround(double(kNsPerSecond) * double(seconds)); }

// ---- Watchdog

struct Watchdog::Record {
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> alive{true};
    std::thread thread;
    // The thread holds a plain pointer to this record, which stays valid because the join comes
    // before the members are destroyed. The last copy must go on another thread, since a thread
    // cannot join itself.
    ~Record()
    {
        stopRequested.exchange(true);
        if (thread.joinable())
            thread.join();
    }
};

Watchdog Watchdog::createHeartbeat(float interval, std::function<void()> beat)
{
    Watchdog watchdog;
    auto record = std::make_shared<Record>();
    try {
        record->thread = std::thread([state = record.get(), interval, beat = std::move(beat)] {
            // The first beat comes after one interval. A stop during the sleep is noticed only
            // after one more beat, so whatever `beat` uses must live until the join.
            while (!state->stopRequested.load()) {
                preciseSleep(interval);
                beat();
            }
        });
    } catch (const std::system_error&) {
        return watchdog;  // no thread: nothing claims to be alive
    }
    watchdog.record_ = std::move(record);
    return watchdog;
}

Watchdog Watchdog::createMonitor(float interval, float timeout, std::function<std::uint32_t()> value)
{
    Watchdog watchdog;
    auto record = std::make_shared<Record>();
    try {
        record->thread = std::thread([state = record.get(), interval, timeout, value = std::move(value)] {
            std::uint32_t previous = value();
            PerfTimer unchanged;
            while (!state->stopRequested.load()) {
                preciseSleep(interval);
                const std::uint32_t current = value();
                // A change restarts the timer before the timeout test, so a changing value
                // survives even an interval longer than the timeout. With interval 1 and timeout
                // 2.5, a value that never changes is declared dead at the third sample.
                if (current != previous) {
                    previous = current;
                    unchanged.reset();
                }
                if (unchanged.elapsed() > timeout) {
                    state->alive.exchange(false);
                    return;
                }
            }
        });
    } catch (const std::system_error&) {
        return watchdog;
    }
    watchdog.record_ = std::move(record);
    return watchdog;
}

bool Watchdog::alive() const { return record_ && record_->alive.load(); }

}  // namespace softcam
