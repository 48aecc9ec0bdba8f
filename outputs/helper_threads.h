#pragma once
// The outputs' short-lived threads (snapshot writers, the hardware encoder
// probe): each is joined on the GUI thread once its work is done, and
// whatever still runs is joined before the outputs go.
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

namespace kvn {

class HelperThreads {
public:
    // Threads report their end to the GUI thread through `gui`.
    explicit HelperThreads(QObject& gui);
    ~HelperThreads();  // joins
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // Any thread: runs `work` on a thread of its own, then `done` (when set) on the GUI thread.
    void run(std::function<void()> work, std::function<void()> done = {});
    // GUI thread: waits for every thread still running.
    void joinAll();

private:
    QObject& gui_;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

}  // namespace kvn
