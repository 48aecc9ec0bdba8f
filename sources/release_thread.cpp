#include "sources/release_thread.h"

#include "platform/thread_qos.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn {

namespace {

// Set once the release thread is gone at exit: an end finishing later
// releases on its own thread. Constant-initialised, so it outlives the thread's object.
std::atomic<bool> releaseThreadGone{false};

// The queue is only pushed to and popped under the mutex; releases run
// outside it, so a slow one holds back only the releases behind it.
class ReleaseThread {
public:
    void push(std::function<void()> release)
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        queue_.push_back(std::move(release));
        ++queued_;
        wake_.notify_one();
    }

    bool drained(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = queued_;
        return done_.wait_for(lock, limit, [&] { return released_ >= target; });
    }

    ~ReleaseThread()
    {
        releaseThreadGone.store(true);
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_one();
        }
        if (!thread_.joinable())
            return;
        // A release stuck in the operating system must not hold up the
        // process's exit.
        if (drained(std::chrono::milliseconds(2000)))
            thread_.join();
        else
            thread_.detach();
    }

private:
    void run()
    {
        setThreadQos(ThreadWorker);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            std::function<void()> release = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            release();
            release = nullptr;
            lock.lock();
            ++released_;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> queue_;
    std::uint64_t queued_ = 0;
    std::uint64_t released_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

ReleaseThread& releaseThread()
{
    static ReleaseThread thread;
    return thread;
}

// The ends running aside, numbered so that shutdown and memory returns can
// wait for them. An end a wait gave up on is left behind: later waits (the
// engine stops its sources more than once on the way out) wait only for
// ends handed over after it, not a second 3 s for the same stuck reader.
struct AsideEnds {
    using Clock = std::chrono::steady_clock;
    struct Waiter {
        std::uint64_t upTo;  // the ends numbered up to this one come first
        std::chrono::milliseconds patience;
        std::function<void()> then;
    };

    std::mutex mutex;
    std::condition_variable done;
    std::map<std::uint64_t, Clock::time_point> running;  // by number: when each was handed over
    std::uint64_t next = 0;
    std::uint64_t leftBehind = 0;  // ends numbered up to this one are not waited for
    std::vector<Waiter> waiters;

    bool settled() const { return running.empty() || running.rbegin()->first <= leftBehind; }

    // Under the lock: the waiters no end they follow holds back any more, taken out.
    std::vector<std::function<void()>> takeReady()
    {
        const Clock::time_point now = Clock::now();
        std::vector<std::function<void()>> ready;
        std::erase_if(waiters, [&](Waiter& waiter) {
            for (const auto& [id, since] : running) {
                if (id > waiter.upTo)
                    break;
                if (now - since < waiter.patience)
                    return false;
            }
            ready.push_back(std::move(waiter.then));
            return true;
        });
        return ready;
    }
};

AsideEnds& asideEnds()
{
    // Never destroyed: an abandoned end may finish while the process exits.
    static AsideEnds* ends = new AsideEnds;
    return *ends;
}

}  // namespace

void releaseLater(std::function<void()> release)
{
    if (releaseThreadGone.load()) {
        release();
        return;
    }
    releaseThread().push(std::move(release));
}

void endAside(std::function<void()> end)
{
    AsideEnds& ends = asideEnds();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(ends.mutex);
        id = ++ends.next;
        ends.running.emplace(id, AsideEnds::Clock::now());
    }
    std::thread([&ends, id, end = std::move(end)]() mutable {
        setThreadQos(ThreadWorker);
        end();
        end = nullptr;
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard lock(ends.mutex);
            ends.running.erase(id);
            ready = ends.takeReady();
            ends.done.notify_all();
        }
        for (std::function<void()>& then : ready)
            releaseLater(std::move(then));
    }).detach();
}

void afterEnds(std::function<void()> then, std::chrono::milliseconds patience)
{
    AsideEnds& ends = asideEnds();
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(ends.mutex);
        ends.waiters.push_back({ends.next, patience, std::move(then)});
        ready = ends.takeReady();
    }
    for (std::function<void()>& run : ready)
        releaseLater(std::move(run));
}

bool releasedWithin(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    AsideEnds& ends = asideEnds();
    {
        std::unique_lock lock(ends.mutex);
        if (!ends.done.wait_until(lock, deadline, [&] { return ends.settled(); })) {
            ends.leftBehind = ends.running.rbegin()->first;
            return false;
        }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return releaseThread().drained(std::max(left, std::chrono::milliseconds(0)));
}

}  // namespace kvn
