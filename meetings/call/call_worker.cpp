#include "meetings/call/call_worker.h"

#include "app/log.h"

#include <exception>

namespace kvn::call {

CallWorker::CallWorker() : thread_([this] { run(); }) {}

CallWorker::~CallWorker() { stop(); }

void CallWorker::post(Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void CallWorker::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void CallWorker::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            job();
        } catch (const std::exception& error) {
            logWarning(QStringLiteral("Kavren Call: ") + QString::fromUtf8(error.what()));
        } catch (...) {
        }
    }
}

}  // namespace kvn::call
