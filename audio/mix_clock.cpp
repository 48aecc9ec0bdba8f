/*
 * Fills a MixClock with two stateless lambdas: one reads steady_clock as nanoseconds since its
 * epoch, the other passes the deadline on to the platform's sleep.
 */
#include "audio/mix_clock.h"

#include "platform/thread_qos.h"

#include <chrono>

namespace kvn {

MixClock MixClock::system()
{
    return {[] {
                return std::int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
            },
            [](std::int64_t deadline) { kvn::sleepUntil(deadline); }};
}

}  // namespace kvn
