/*
 * Media time comes from a replaceable function held in one atomic pointer, with the steady clock
 * as fallback; epoch time reads the system clock directly.
 */
#include "outputs/clock.h"
#include "outputs/encoder/encoder_params.h"

#include <atomic>
#include <chrono>

namespace kvn {

namespace {
std::atomic<NowUsFn> gNowUsClock{nullptr};
}  // namespace

std::int64_t nowUs()
{
    // Loaded once, so a clock removed between the test and the call cannot become a null call.
    if (const NowUsFn clock = gNowUsClock.load(std::memory_order_acquire))
        return clock();
    return steadyUs();
}

std::int64_t steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void setNowUsClock(NowUsFn clock) { gNowUsClock.store(clock, std::memory_order_release); }

}  // namespace kvn

namespace kvn::enc {

double epochMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace kvn::enc
