/*
 * Exercises the way of a picture from a source into its feed and on to a reader. A delivery either
 * replaces the latest picture at once or waits in a queue until the render side takes it,
 * depending on the source's queued and genlock flags. Tagged frames show which picture came
 * through, and the serial counts what was published. One test runs two threads against each other
 * to check how a pull callback is removed.
 */
#include "source_test_support.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace kvn {

using test::makeInput;
using test::tagOf;
using test::taggedFrame;

namespace {

// Shared by the tests that install the hook; TearDown empties it so that one test's calls are not
// counted in the next.
std::vector<std::string> hookCalls;
void recordHook(const std::string& key) { hookCalls.push_back(key); }

}  // namespace

struct FeedFixture : ::testing::Test {
    Source source{makeInput("Camera", "cam")};
    // Refers into the source, so the source has to be declared before it.
    FrameFeed& feed = *source.feed;

    void TearDown() override
    {
        // The hook is set through a free function and would outlast the fixture, so it is taken
        // out after each test.
        setGenlockHook(nullptr);
        hookCalls.clear();
    }
};


TEST_F(FeedFixture, LatestWinsKeepsOnlyTheNewestPicture)
{
    for (int i = 0; i < 10; ++i)
        source.deliver(taggedFrame(i));
    EXPECT_EQ(feed.serial.load(), 10);
    EXPECT_EQ(tagOf(feed.latestFrame()), 9);
    EXPECT_TRUE(feed.queue.empty());
}

TEST_F(FeedFixture, QueuedModeKeepsTheNewestEightUntilALatestWinsDelivery)
{
    source.queued = true;
    for (int i = 0; i < 12; ++i)
        source.deliver(taggedFrame(i));
    // Queued pictures are not published yet, so the serial stands still. Of the pictures 0 to 11
    // the newest eight remain, which makes 4 the oldest.
    EXPECT_EQ(feed.serial.load(), 0);
    ASSERT_EQ(feed.queue.size(), FrameFeed::kMaxQueued);
    EXPECT_EQ(tagOf(feed.queue.front()), 4);
    EXPECT_TRUE(feed.pending.load());

    source.queued = false;
    // Switching modes must empty the queue, or older pictures could still be taken after 99 was
    // shown.
    source.deliver(taggedFrame(99));
    EXPECT_TRUE(feed.queue.empty());
    EXPECT_FALSE(feed.pending.load());
    EXPECT_EQ(tagOf(feed.latestFrame()), 99);
}

TEST_F(FeedFixture, GenlockSourceNeverQueuesAndCallsTheHookPerPicture)
{
    setGenlockHook(recordHook);
    source.queued = true;
    source.genlock = true;
    source.deliver(taggedFrame(1));
    source.deliver(taggedFrame(2));
    EXPECT_TRUE(feed.queue.empty());
    EXPECT_EQ(feed.serial.load(), 2);
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"cam", "cam"}));

    source.genlock = false;
    source.queued = false;
    source.deliver(taggedFrame(3));
    EXPECT_EQ(hookCalls.size(), 2u);
}

TEST_F(FeedFixture, TakeQueuedPublishesTheOldestKeptPictureAndCountsTheSurplus)
{
    std::int64_t dropped = 0;
    // With nothing queued the take answers false and leaves the published picture and the serial
    // alone.
    EXPECT_FALSE(feed.takeQueued(1, &dropped));
    EXPECT_EQ(feed.serial.load(), 0);

    for (int i = 0; i < 5; ++i)
        feed.enqueue(taggedFrame(i));
    // Five are waiting and one may stay, so 0 to 3 are dropped and 4 is published.
    ASSERT_TRUE(feed.takeQueued(1, &dropped));
    EXPECT_EQ(dropped, 4);
    EXPECT_EQ(tagOf(feed.latestFrame()), 4);
    EXPECT_EQ(feed.serial.load(), 1);
    EXPECT_TRUE(feed.pending.load());  // stays set; the next take answers false
    EXPECT_FALSE(feed.takeQueued(1, &dropped));

    for (int i = 10; i < 13; ++i)
        feed.enqueue(taggedFrame(i));
    ASSERT_TRUE(feed.takeQueued(2, nullptr));  // keep 2: drop 10, show 11
    EXPECT_EQ(tagOf(feed.latestFrame()), 11);
    ASSERT_TRUE(feed.takeQueued(0, nullptr));  // keep counts as at least 1
    EXPECT_EQ(tagOf(feed.latestFrame()), 12);
}

TEST_F(FeedFixture, ClearingThePullWaitsForARunningCallback)
{
    // The first promise tells the test that the callback is running, the second holds it there.
    // This fixes the order of the threads without sleeping.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls{0};
    feed.setPull([&] {
        ++calls;
        if (calls == 1) {
            entered.set_value();
            released.wait();
            // Delivers while the other thread waits in setPull, so a delivery must not need
            // anything that the waiting call holds.
            source.deliver(taggedFrame(7));
        }
    });
    std::thread render([&] { feed.runPull(); });
    entered.get_future().wait();

    std::atomic<bool> cleared{false};
    std::thread gui([&] {
        feed.setPull({});
        cleared = true;
    });
    // The GUI thread is stuck until the callback returns.
    for (int i = 0; i < 1000 && !cleared; ++i)
        std::this_thread::yield();
    // Had setPull returned early, the flag would most likely have been set during the thousand
    // yields above.
    EXPECT_FALSE(cleared.load());
    // Must come before the joins: both threads are waiting on it, and joining first would hang the
    // test.
    release.set_value();
    gui.join();
    render.join();
    EXPECT_TRUE(cleared.load());

    feed.runPull();  // nothing installed: nothing runs
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(tagOf(feed.latestFrame()), 7);
}

TEST_F(FeedFixture, AnEmptyPictureMeansNoPicture)
{
    setGenlockHook(recordHook);
    source.genlock = true;
    source.deliver(taggedFrame(1));
    // A marker value, so that an empty delivery writing a new arrival time would be noticed.
    source.lastArrivalUs = 5;
    source.deliver(nullptr);
    EXPECT_EQ(feed.latestFrame(), nullptr);  // the input shows nothing
    EXPECT_EQ(feed.serial.load(), 2);        // readers notice the change
    EXPECT_EQ(source.lastArrivalUs.load(), 5);  // not an arrival
    EXPECT_EQ(hookCalls.size(), 1u);         // nor a genlock picture

    source.genlock = false;
    source.queued = true;
    // An empty picture takes its place in the queue like any other: the take answers true and then
    // publishes nothing to show.
    source.deliver(nullptr);
    std::int64_t dropped = 0;
    ASSERT_TRUE(feed.takeQueued(1, &dropped));
    EXPECT_EQ(feed.latestFrame(), nullptr);
}

}  // namespace kvn
