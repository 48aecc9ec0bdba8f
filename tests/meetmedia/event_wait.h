#pragma once
// Waiting in tests for what another thread does: a condition checked
// whenever the watched thread says something changed, with a generous
// real-time bound that only a fault reaches.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kvn::telemost::test {

class Events {
public:
    void changed()
    {
        std::lock_guard lock(mutex_);
        wake_.notify_all();
    }
    template <typename Predicate>
    bool waitFor(Predicate done, std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!done()) {
            // Counters read by `done` may change without a signal: look again soon.
            if (wake_.wait_for(lock, std::chrono::milliseconds(5)) == std::cv_status::timeout &&
                std::chrono::steady_clock::now() > until)
                return done();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace kvn::telemost::test
