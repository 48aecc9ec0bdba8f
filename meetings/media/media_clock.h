#pragma once
// The one clock of the meeting media layer: every time it keeps (gap
// limits, NACK spacing, reports, key-frame throttles, pacing, the playout
// tick) is microseconds of this clock. Components take it at construction,
// the steady clock unless a test hands them one it steps itself.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kvn::telemost {

class MediaClock {
public:
    virtual ~MediaClock() = default;
    virtual int64_t nowUs() const = 0;
    // Waits on `wake` (with `lock` held) until it is signalled or the clock
    // reaches `deadlineUs`; may return early, so callers check again.
    virtual void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t deadlineUs) const = 0;
    // Sleeps until the clock reaches `deadlineUs` (may return early).
    virtual void sleepUntil(int64_t deadlineUs) const = 0;
};

// The steady (monotonic) clock: its nanoseconds divided by 1000.
std::shared_ptr<MediaClock> steadyClock();

}  // namespace kvn::telemost
