// Ends handed aside and the waits for them: the shutdown's, where a stuck end
// is waited for once and later waits see only what was handed over after it,
// and a memory return's, which follows the ends handed over before it.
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

TEST(ReleaseThread, WorkAfterEndsWaitsForTheEndsBeforeIt)
{
    std::promise<void> finish;
    std::shared_future<void> slow = finish.get_future().share();
    endAside([slow] { slow.wait(); });
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    afterEnds([&ran] { ran.set_value(); }, 10s);
    std::promise<void> later;
    std::shared_future<void> after = later.get_future().share();
    endAside([after] { after.wait(); });  // handed over after: not waited for
    EXPECT_EQ(done.wait_for(50ms), std::future_status::timeout) << "the end before it still runs";
    finish.set_value();
    EXPECT_EQ(done.wait_for(10s), std::future_status::ready);

    // An end running past the patience (here none) holds it back no more.
    std::promise<void> ranToo;
    std::future<void> doneToo = ranToo.get_future();
    afterEnds([&ranToo] { ranToo.set_value(); }, 0ms);
    EXPECT_EQ(doneToo.wait_for(10s), std::future_status::ready) << "the stuck end is passed over";
    later.set_value();
    EXPECT_TRUE(releasedWithin(10s));
}

}  // namespace
}  // namespace kvn
