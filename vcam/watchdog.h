#pragma once
// The camera library's small building blocks: a watchdog that runs either
// a heartbeat (a thread calling a function at a fixed interval) or a
// monitor (a thread sampling a function, declaring its source dead once
// the value stops changing); a timer on the monotonic clock; and a sleep
// that keeps millisecond accuracy (absolute clock_nanosleep).
#include <cstdint>
#include <functional>
#include <memory>

namespace softcam {

class Watchdog {
public:
    Watchdog() = default;  // empty: owns nothing, never alive

    // A thread that calls `beat` every `interval` seconds until the last
    // copy of the watchdog goes. Empty when the thread cannot be started.
    static Watchdog createHeartbeat(float interval, std::function<void()> beat);
    // A thread that samples `value` every `interval` seconds; alive() turns
    // false for good once the value has stayed the same for longer than
    // `timeout`. Empty when the thread cannot be started.
    static Watchdog createMonitor(float interval, float timeout, std::function<std::uint32_t()> value);

    bool alive() const;
    bool empty() const { return record_ == nullptr; }

private:
    struct Record;
    std::shared_ptr<Record> record_;  // the last copy stops and joins the thread
};

// Seconds since a start on CLOCK_MONOTONIC.
class PerfTimer {
public:
    PerfTimer();  // started now
    float elapsed() const;
    void reset();  // start = now
    // Moves the start on by exactly `seconds` (rounded to whole nanoseconds),
    // so repeated advances do not drift.
    void advance(float seconds);

private:
    std::int64_t startNs_;
};

// Returns after about `seconds`, to the millisecond (rounded; at least 1 ms);
// at once for 0 or less.
void preciseSleep(float seconds);

// Nanoseconds on CLOCK_MONOTONIC.
std::int64_t monotonicNs();

}  // namespace softcam
