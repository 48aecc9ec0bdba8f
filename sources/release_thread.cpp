#include "sources/release_thread.h"

#include "platform/thread_qos.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

namespace kvn {

namespace {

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

// The ends running aside, numbered so that shutdown can wait for them. An
// end a wait gave up on is left behind: later waits (the engine stops its
// sources more than once on the way out) wait only for ends handed over
// after it, not a second 3 s for the same stuck reader.
struct AsideEnds {
    std::mutex mutex;
    std::condition_variable done;
    std::set<std::uint64_t> running;
    std::uint64_t next = 0;
    std::uint64_t leftBehind = 0;  // ends numbered up to this one are not waited for

    bool settled() const { return running.empty() || *running.rbegin() <= leftBehind; }
};

AsideEnds& asideEnds()
{
    // Never destroyed: an abandoned end may finish while the process exits.
    static AsideEnds* ends = new AsideEnds;
    return *ends;
}

}  // namespace

void releaseLater(std::function<void()> release) { releaseThread().push(std::move(release)); }

void endAside(std::function<void()> end)
{
    AsideEnds& ends = asideEnds();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(ends.mutex);
        id = ++ends.next;
        ends.running.insert(id);
    }
    std::thread([&ends, id, end = std::move(end)]() mutable {
        setThreadQos(ThreadWorker);
        end();
        end = nullptr;
        std::lock_guard lock(ends.mutex);
        ends.running.erase(id);
        ends.done.notify_all();
    }).detach();
}

bool releasedWithin(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    AsideEnds& ends = asideEnds();
    {
        std::unique_lock lock(ends.mutex);
        if (!ends.done.wait_until(lock, deadline, [&] { return ends.settled(); })) {
            ends.leftBehind = *ends.running.rbegin();
            return false;
        }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return releaseThread().drained(std::max(left, std::chrono::milliseconds(0)));
}

}  // namespace kvn
