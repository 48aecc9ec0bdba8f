/*
 * Lets a test drive the waits of a render loop: runUntil raises limit_, the waiting thread moves
 * now_ to each deadline within it, and parks_ counts idle waits so that settle can tell when the
 * thread rests.
 */
#include "simulated_clock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kvn::test {

bool SimulatedClock::waitIdle(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                              std::optional<std::int64_t> deadline, const std::function<bool()>& idle)
{
    for (;;) {
        if (!idle())
            return false;
        // With time at 1000 ms and the limit at 1050 ms, a deadline of 1040 ms moves time there,
        // while one of 1060 ms parks. A deadline already past returns without turning time back.
        if (deadline && (*deadline <= now_.load() || *deadline <= limit_.load())) {
            if (*deadline > now_.load())
                now_.store(*deadline);
            return true;
        }
        parks_.fetch_add(1);
        // The short timeout lets a raised limit be noticed although runUntil notifies nobody.
        wake.wait_for(lock, std::chrono::microseconds(200));
    }
}

void SimulatedClock::settle()
{
    // Two parks after this point: at least one whole look at the work that started after it.
    const std::int64_t start = parks_.load();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (parks_.load() < start + 2) {
        if (std::chrono::steady_clock::now() > give_up) {
            ADD_FAILURE() << "the render thread did not come to rest";
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void SimulatedClock::runUntil(std::int64_t t)
{
    limit_.store(t);
    settle();
    if (now_.load() < t)
        now_.store(t);
    settle();
}

}  // namespace kvn::test
