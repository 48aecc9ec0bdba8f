/*
 * Draws from one generator seeded on the first call, which the language runs once; the mutex
 * orders the draws.
 */
#include "platform/rtc/random.h"

#include <mutex>
#include <random>

namespace kvn::rtc {

std::uint32_t random32()
{
    static std::mutex mutex;
    static std::mt19937 generator = [] {
        std::random_device device;
        return std::mt19937(device());
    }();
    std::lock_guard lock(mutex);
    return std::uint32_t(generator());
}

}  // namespace kvn::rtc
