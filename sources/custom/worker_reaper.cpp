/*
 * Destroys retired workers on one background thread, so the caller does not wait. retire() queues
 * a worker, run() takes it out and destroys it, and join() waits until pending_ is zero. pending_
 * covers queued workers and the one being destroyed, which the queue no longer holds. The mutex
 * guards the queue, the count and the quitting flag.
 */
#include "sources/custom/worker_reaper.h"

#include "sources/custom/custom_worker.h"

#include <QCoreApplication>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kvn::custom {

namespace {

// One thread joins the retired workers in turn; their children are all
// asked to stop at once, so the turns overlap.
class Reaper {
public:
    static Reaper& instance()
    {
        static Reaper reaper;
        return reaper;
    }

    ~Reaper()
    {
        {
            // Set under the lock, so the thread cannot miss it between testing its condition and
            // going to sleep.
            std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void retire(std::unique_ptr<Worker> worker)
    {
        worker->release();
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(worker));
            ++pending_;
            // The first retirement starts the thread and registers the quit routine, both once.
            // The new thread waits for the mutex held here.
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { run(); });
                // The children go before Qt does, wherever the program quits.
                qAddPostRoutine(&joinRetiredWorkers);
            }
        }
        wake_.notify_all();
    }

    void join()
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
    }

    int pending()
    {
        std::lock_guard lock(mutex_);
        return pending_;
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quitting_ || !queue_.empty(); });
            // Empty after a wake means quitting. Workers still queued are finished first, even
            // when quitting.
            if (queue_.empty())
                return;
            std::unique_ptr<Worker> worker = std::move(queue_.front());
            queue_.pop_front();
            // The slow join runs unlocked, so retire() and pending() are not held up by it.
            lock.unlock();
            worker.reset();  // joins the thread: quit line, grace, kill
            lock.lock();
            // Counted down after the worker is gone, so join() cannot return while one is still
            // being destroyed.
            --pending_;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::unique_ptr<Worker>> queue_;
    int pending_ = 0;
    bool quitting_ = false;
    std::thread thread_;
};

}  // namespace

void retireWorker(std::unique_ptr<Worker> worker)
{
    if (worker)
        Reaper::instance().retire(std::move(worker));
}

void joinRetiredWorkers() { Reaper::instance().join(); }

int retiredWorkers() { return Reaper::instance().pending(); }

}  // namespace kvn::custom
