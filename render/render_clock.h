#pragma once
// The render thread's sense of time: a monotonic clock in nanoseconds and
// the waits of the render loop. Tests put a simulated clock in its place.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace kvn {

class RenderClock {
public:
    virtual ~RenderClock() = default;

    // Monotonic nanoseconds (the steady clock's epoch).
    virtual std::int64_t now() = 0;

    // Render thread, `lock` held: waits on `wake` while `idle` holds, until
    // `deadline` (none: without a limit). True when the deadline passed with
    // `idle` still holding; false when `idle` stopped holding.
    virtual bool waitIdle(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                          std::optional<std::int64_t> deadline, const std::function<bool()>& idle) = 0;

    // Render thread: lets `ns` pass (the test harness's render stall).
    virtual void sleepFor(std::int64_t ns) = 0;

    // The process's steady clock.
    static RenderClock& steady();
};

}  // namespace kvn
