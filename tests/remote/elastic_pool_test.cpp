// The HTTP server's worker pool grows while every thread is busy and gives
// its extra threads back once they idle.
#include "remote/elastic_pool.h"

#include <QDeadlineTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace kvn::net {
namespace {

// Both tests hold the pool's jobs on a flag or a latch, so that thread counts can be read at a
// known moment. The counts change on other threads, so the first test polls them through this
// helper, every 2 ms for about 10 s at most, and gets false instead of hanging. The second polls
// nothing, because it expects shutdown() to return only after the queued jobs have run.
bool eventually(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(ElasticPool, GrowsToTheCeilingQueuesTheRestAndShrinksBackToTheBase)
{
    ElasticPool pool({.base = 1, .ceiling = 3, .idleRetire = std::chrono::milliseconds(20)});
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < 5; ++i)
        pool.enqueue([&] {
            ++started;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++finished;
        });
    ASSERT_TRUE(eventually([&] { return started == 3; }));
    EXPECT_EQ(pool.threads(), 3u);  // the ceiling: two jobs wait
    EXPECT_EQ(pool.busy(), 3u);
    release = true;
    ASSERT_TRUE(eventually([&] { return finished == 5; }));
    EXPECT_TRUE(eventually([&] { return pool.threads() == 1; }));  // extra threads retire, the base stays
    std::atomic<bool> ran{false};
    pool.enqueue([&] { ran = true; });
    EXPECT_TRUE(eventually([&] { return ran.load(); }));
}

TEST(ElasticPool, ShutdownRunsWhatWasQueuedAndRefusesMore)
{
    ElasticPool pool({.base = 1, .ceiling = 1, .idleRetire = std::chrono::milliseconds(1000)});
    std::latch gate(1);
    std::atomic<int> ran{0};
    pool.enqueue([&] {
        gate.wait();
        ++ran;
    });
    pool.enqueue([&] { ++ran; });
    // The gate has to open from another thread, since this one is blocked in shutdown() waiting
    // for the job held there. The 20 ms give shutdown() time to begin while the second job is
    // still queued.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.count_down();
    });
    pool.shutdown();
    opener.join();
    EXPECT_EQ(ran, 2);
    pool.enqueue([&] { ++ran; });
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(pool.threads(), 0u);
}

}  // namespace
}  // namespace kvn::net
