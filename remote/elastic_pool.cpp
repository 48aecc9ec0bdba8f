#include "remote/elastic_pool.h"

#include "platform/thread_qos.h"

#include <QtGlobal>
#include <pthread.h>

namespace kvn::net {

ElasticPool::ElasticPool(Limits limits) : limits_(limits) {}

ElasticPool::~ElasticPool() { shutdown(); }

void ElasticPool::enqueue(std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    if (stopping_)
        return;
    reapFinished();
    jobs_.push_back(std::move(job));
    if (idle_ >= jobs_.size()) {
        wake_.notify_one();
        return;
    }
    if (live_ >= limits_.ceiling)
        return;  // waits for the first thread to come free
    workers_.emplace_back();
    const auto self = std::prev(workers_.end());
    ++live_;
    try {
        self->thread = std::thread([this, self] { run(self); });
    } catch (const std::system_error& e) {
        --live_;
        workers_.erase(self);
        qWarning("HTTP server: no further worker thread (%s); the request waits for a free one", e.what());
    }
}

void ElasticPool::run(std::list<Worker>::iterator self)
{
    // The other end of the API hand-off, in the GUI thread's class: on a
    // busy machine a request the GUI thread answered is sent as soon as
    // the GUI thread itself would get its turn, not after every worker.
    setThreadQos(ThreadGui);
    // Named for judges of what an answer waited for (its wait for a processor).
    pthread_setname_np(pthread_self(), "kvn-http");
    std::unique_lock lock(mutex_);
    for (;;) {
        if (jobs_.empty()) {
            if (stopping_)
                break;
            ++idle_;
            bool timedOut = false;
            if (live_ > limits_.base)
                timedOut = !wake_.wait_for(lock, limits_.idleRetire, [&] { return stopping_ || !jobs_.empty(); });
            else
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            --idle_;
            // An extra thread that found no work for the whole idle time
            // retires, unless the pool shrank below the base meanwhile.
            if (timedOut && live_ > limits_.base)
                break;
            continue;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // the job's captures go before the next one runs
        lock.lock();
    }
    --live_;
    self->finished = true;
}

void ElasticPool::reapFinished()
{
    // A finished thread has left run() and needs the mutex no more: joining
    // it returns at once.
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->finished) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void ElasticPool::shutdown()
{
    std::list<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        workers.swap(workers_);
    }
    wake_.notify_all();
    for (Worker& w : workers)
        if (w.thread.joinable())
            w.thread.join();
}

std::size_t ElasticPool::threads() const
{
    std::lock_guard lock(mutex_);
    return live_;
}

std::size_t ElasticPool::busy() const
{
    std::lock_guard lock(mutex_);
    return live_ - idle_;
}

}  // namespace kvn::net
