#pragma once
// Simulated time for the render loop: the render thread never sleeps; when
// it would wait for a deadline that lies within the time the test lets run,
// time jumps to it. The test lets time run with runUntil and then finds the
// render thread idle again.
#include "render/render_clock.h"

#include <atomic>
#include <cstdint>

namespace kvn::test {

constexpr std::int64_t kMs = 1'000'000;

class SimulatedClock final : public RenderClock {
public:
    static constexpr std::int64_t kStart = 1000 * kMs;  // never 0: a time of 0 means "none"

    std::int64_t now() override { return now_.load(); }
    bool waitIdle(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                  std::optional<std::int64_t> deadline, const std::function<bool()>& idle) override;
    void sleepFor(std::int64_t ns) override { now_ += ns; }

    // Test thread: lets time run to `t`, waits until the render thread has
    // done everything due by then, and leaves the clock at `t` (or later,
    // when a stalled frame took longer).
    void runUntil(std::int64_t t);
    void runFor(std::int64_t ns) { runUntil(now() + ns); }
    // Test thread: waits until the render thread has looked at its work
    // again and found nothing to do now.
    void settle();

private:
    std::atomic<std::int64_t> now_{kStart};
    std::atomic<std::int64_t> limit_{kStart};
    std::atomic<std::int64_t> parks_{0};
};

}  // namespace kvn::test
