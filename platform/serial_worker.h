#pragma once
// One thread of its own running jobs one at a time in posting order, for
// work that may block (opening a device's send instance, making a
// certificate) and must not hold up the thread that asks. Jobs must not
// throw; the owner wraps them when they may.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kvn {

// What stop() does with the jobs posted and not yet begun.
enum class StopPolicy {
    RunQueued,   // they run before the thread ends
    DropQueued,  // they are dropped unrun
};

class SerialWorker {
public:
    using Job = std::function<void()>;

    // Starts the thread (std::system_error when it cannot).
    explicit SerialWorker(StopPolicy policy);
    ~SerialWorker();  // stop()
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Any thread. False (the job discarded) once the worker is stopping.
    bool post(Job job);
    // Waits for the job under way and, by the policy, the queued ones, then
    // ends the thread; returns how many were dropped. From a job it only
    // marks the stop (the thread ends after that job). Any thread.
    std::size_t stop();

private:
    void run();

    const StopPolicy policy_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace kvn
