/*
 * Reads the steady and wall clocks as single 64-bit counts and sleeps against the steady one, so a
 * deadline must be built from monotonicNs.
 */
#include "platform/netvideo_sim/sim_clock.h"

#include <time.h>

namespace kvn::netsim {

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t realtime100ns()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

void sleepUntilNs(std::int64_t deadlineNs)
{
    // 2500000000 splits into 2 s and 500000000 ns.
    const timespec until{time_t(deadlineNs / 1000000000), long(deadlineNs % 1000000000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
}

}  // namespace kvn::netsim
