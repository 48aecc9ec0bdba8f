/*
 * Implements the render loop's clock and waits on std::chrono::steady_clock, as one instance
 * shared by the process.
 */
#include "render/render_clock.h"

#include <chrono>
#include <thread>

namespace kvn {

namespace {

using Steady = std::chrono::steady_clock;

class SteadyClock final : public RenderClock {
public:
    std::int64_t now() override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count();
    }

    bool waitIdle(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                  std::optional<std::int64_t> deadline, const std::function<bool()>& idle) override
    {
        if (!deadline) {
            wake.wait(lock, [&] { return !idle(); });
            return false;
        }
        // The deadline counts from the same epoch as now(), so it is a point in time and not a
        // duration.
        const Steady::time_point until{std::chrono::nanoseconds(*deadline)};
        // wait_until returns the predicate's last value, so a wake-up arriving right at the
        // deadline still counts as woken.
        return !wake.wait_until(lock, until, [&] { return !idle(); });
    }

    void sleepFor(std::int64_t ns) override { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }
};

}  // namespace

RenderClock& RenderClock::steady()
{
    static SteadyClock clock;
    return clock;
}

}  // namespace kvn
