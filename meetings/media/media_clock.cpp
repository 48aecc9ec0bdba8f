/*
 * Implements MediaClock on std::chrono::steady_clock and hands out one shared instance, made at
 * the first call of steadyClock(). Both waits turn an absolute deadline into the time still left,
 * so a deadline already past returns at once.
 */
#include "meetings/media/media_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kvn::telemost {
namespace {

class SteadyClock final : public MediaClock {
public:
    int64_t nowUs() const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                   .count() /
               1000;
    }
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t deadlineUs) const override
    {
        const int64_t left = deadlineUs - nowUs();
        if (left > 0)
            wake.wait_for(lock, std::chrono::microseconds(left));
    }
    // With 2500 us left it sleeps 2 ms, then measures again; a rest under 1 ms is rounded up to 1,
    // since a zero sleep would make the loop spin.
    void sleepUntil(int64_t deadlineUs) const override
    {
        // Whole milliseconds, repeated: the system's sleep is that coarse anyway.
        for (int64_t left = deadlineUs - nowUs(); left > 0; left = deadlineUs - nowUs())
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max<int64_t>(1, left / 1000)));
    }
};

}  // namespace

std::shared_ptr<MediaClock> steadyClock()
{
    static const std::shared_ptr<MediaClock> clock = std::make_shared<SteadyClock>();
    return clock;
}

}  // namespace kvn::telemost
