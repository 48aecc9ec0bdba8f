#include "platform/cpu_set.h"
#include "tests/support/held_cores.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

using kvn::test::HeldCores;

cpu_set_t affinityOf(pthread_t thread)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(thread, sizeof set, &set);
    return set;
}

// A thread that pins itself to `wide`, as x265's pool workers and Mesa's
// shader-cache queue do, then waits until it is let go.
class PinnedThread {
public:
    explicit PinnedThread(const cpu_set_t& wide)
        : thread_([this, wide] {
              pthread_setaffinity_np(pthread_self(), sizeof wide, &wide);
              std::unique_lock lock(mutex_);
              pinned_ = true;
              cond_.notify_all();
              cond_.wait(lock, [this] { return done_; });
          })
    {
        std::unique_lock lock(mutex_);
        cond_.wait(lock, [this] { return pinned_; });
    }
    ~PinnedThread()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cond_.notify_all();
        thread_.join();
    }
    pthread_t handle() { return thread_.native_handle(); }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool pinned_ = false;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

TEST(CpuSetTest, CodecThreadsFollowTheSetAndTheirCap)
{
    HeldCores two(2);
    ASSERT_TRUE(two.held());
    EXPECT_EQ(kvn::usableThreads(), two.cores());
    EXPECT_EQ(kvn::codecThreads(), two.cores());
    EXPECT_EQ(kvn::codecThreads(1), 1);
    EXPECT_EQ(kvn::codecThreads(8), two.cores());
}

// A thread that pinned itself to every processor is brought back into the
// set, one pinned outside it only gets the whole set, and one narrower than
// the set keeps its own.
TEST(CpuSetTest, ThreadsPinnedOutsideTheSetAreBroughtBack)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 4)
        GTEST_SKIP() << "needs four processors";
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all))
            cpus.push_back(cpu);
    auto only = [](int cpu) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        return set;
    };
    cpu_set_t set = all;  // all but the first and the last
    CPU_CLR(cpus.front(), &set);
    CPU_CLR(cpus.back(), &set);

    PinnedThread wide(all);
    PinnedThread outside(only(cpus.front()));
    const cpu_set_t one = only(cpus[1]);
    PinnedThread inside(one);
    EXPECT_GE(kvn::narrowThreadsTo(set), 2);  // and this test's own thread
    cpu_set_t got = affinityOf(wide.handle());
    EXPECT_TRUE(CPU_EQUAL(&got, &set)) << kvn::cpuListText(got);
    got = affinityOf(outside.handle());
    EXPECT_TRUE(CPU_EQUAL(&got, &set)) << kvn::cpuListText(got);
    got = affinityOf(inside.handle());
    EXPECT_TRUE(CPU_EQUAL(&got, &one)) << kvn::cpuListText(got);
    EXPECT_EQ(kvn::narrowThreadsTo(set), 0) << "nothing left outside";
    sched_setaffinity(0, sizeof all, &all);
}

TEST(CpuSetTest, ListsReadAsTheKernelWritesThem)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(kvn::cpuListText(set), "");
    for (const int cpu : {0, 2, 5, 6, 7})
        CPU_SET(cpu, &set);
    EXPECT_EQ(kvn::cpuListText(set), "0,2,5-7");
}
