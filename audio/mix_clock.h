#pragma once
#include <cstdint>
#include <functional>

namespace kvn {

// The clock the mix loop runs on: the monotonic time in nanoseconds and a
// sleep until such a time. Tests inject their own.
struct MixClock {
    std::function<std::int64_t()> now;
    std::function<void(std::int64_t deadlineNs)> sleepUntil;

    // The steady clock with the platform's precise sleep.
    static MixClock system();
};

}  // namespace kvn
