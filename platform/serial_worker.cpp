/*
 * Runs posted jobs on one thread: post and stop change the queue and the stop flag under mutex_,
 * then wake run, which takes the jobs from the front.
 */
#include "platform/serial_worker.h"

namespace kvn {

SerialWorker::SerialWorker(StopPolicy policy) : policy_(policy), thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() { stop(); }

bool SerialWorker::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

std::size_t SerialWorker::stop()
{
    // Declared outside the lock's scope, so dropped jobs and what they captured are destroyed with
    // the mutex free.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (policy_ == StopPolicy::DropQueued)
            dropped.swap(jobs_);
    }
    wake_.notify_one();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    return dropped.size();
}

void SerialWorker::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Empty here means stopping, so jobs left queued by RunQueued all run first.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without the mutex, so a job may itself call post or stop.
        job();
    }
}

}  // namespace kvn
