// Ends handed aside and the shutdown's wait for them: a stuck end is waited
// for once, and later waits see only what was handed over after it.
#include "sources/release_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace kvn {
namespace {

using namespace std::chrono_literals;

TEST(ReleaseThread, AStuckEndIsWaitedForOnceAndLaterEndsStillAre)
{
    std::promise<void> unstick;
    std::shared_future<void> stuck = unstick.get_future().share();
    endAside([stuck] { stuck.wait(); });
    EXPECT_FALSE(releasedWithin(50ms)) << "the stuck end is waited for";
    // Nothing new since: true at once, where waiting for the stuck end again
    // would give false after the whole limit.
    EXPECT_TRUE(releasedWithin(10s));

    // An end handed over later is waited for, stuck or not.
    std::promise<void> finish;
    std::shared_future<void> slow = finish.get_future().share();
    endAside([slow] { slow.wait(); });
    EXPECT_FALSE(releasedWithin(20ms));
    std::promise<void> second;
    std::shared_future<void> quick = second.get_future().share();
    endAside([quick] { quick.wait(); });
    second.set_value();
    EXPECT_TRUE(releasedWithin(10s)) << "the quick end finished; the slow one was left behind";

    int released = 0;
    releaseLater([&released] { ++released; });
    EXPECT_TRUE(releasedWithin(10s));
    EXPECT_EQ(released, 1) << "the release thread's queue is waited for too";

    unstick.set_value();
    finish.set_value();
}

}  // namespace
}  // namespace kvn
