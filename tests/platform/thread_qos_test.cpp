/*
 * Checks against the steady clock that sleepUntil waits out a deadline and skips a past one, and
 * runs setThreadQos on short-lived threads.
 */
#include "platform/thread_qos.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kvn {

namespace {
std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

TEST(SleepUntil, NeverReturnsBeforeTheDeadline)
{
    // With 0 or 50 ns ahead the deadline may already be past when the call is made.
    for (std::int64_t ahead : {0LL, 50LL, 200'000LL, 2'000'000LL}) {
        const std::int64_t deadline = nowNs() + ahead;
        sleepUntil(deadline);
        EXPECT_GE(nowNs(), deadline - 100) << ahead;
    }
}

TEST(SleepUntil, PastDeadlinesReturnAtOnce)
{
    const std::int64_t start = nowNs();
    sleepUntil(start - 1'000'000'000);
    EXPECT_LT(nowNs() - start, 50'000'000);  // generous: only "no wait"
}

TEST(ThreadQos, EveryClassIsAcceptedOnItsOwnThread)
{
    for (int cls : {int(ThreadWorker), int(ThreadAudio), int(ThreadGui), int(ThreadTimeCritical), 5, -1}) {
        // A fresh thread each time leaves the test runner's own class unchanged.
        std::thread t([cls] {
            setThreadQos(cls);
            sleepUntil(nowNs() + 1000);
        });
        t.join();
    }
}

}  // namespace kvn
