// The serial worker: jobs in posting order on one thread, and what a stop
// does with the jobs not begun under each policy.
#include "platform/serial_worker.h"

#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn {
namespace {

TEST(SerialWorker, AStopRunsOrDropsTheJobsNotBegun)
{
    struct Case {
        StopPolicy policy;
        std::vector<int> ran;
        std::size_t dropped;
    };
    const Case cases[] = {
        {StopPolicy::RunQueued, {1, 2, 3, 4}, 0},
        {StopPolicy::DropQueued, {1}, 3},
    };
    for (const Case& c : cases) {
        std::mutex mutex;
        std::vector<int> ran;
        std::vector<std::thread::id> threads;
        std::promise<void> posted;
        std::promise<void> stopped;
        std::size_t droppedByTheJob = 99;
        SerialWorker worker(c.policy);
        const auto record = [&](int job) {
            std::lock_guard lock(mutex);
            ran.push_back(job);
            threads.push_back(std::this_thread::get_id());
        };
        // The first job waits until the others are queued, then stops the
        // worker from its own thread (which only marks the stop).
        ASSERT_TRUE(worker.post([&, done = posted.get_future().share()] {
            done.wait();
            record(1);
            droppedByTheJob = worker.stop();
            stopped.set_value();
        }));
        for (int job = 2; job <= 4; ++job)
            ASSERT_TRUE(worker.post([&record, job] { record(job); }));
        posted.set_value();
        stopped.get_future().wait();
        worker.stop();  // joins
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(droppedByTheJob, c.dropped);
        EXPECT_FALSE(worker.post([&record] { record(5); })) << "nothing is taken once stopping";
        EXPECT_EQ(ran.size(), c.ran.size());
        for (const std::thread::id id : threads) {
            EXPECT_EQ(id, threads.front()) << "one thread runs them all";
            EXPECT_NE(id, std::this_thread::get_id());
        }
    }
}

}  // namespace
}  // namespace kvn
