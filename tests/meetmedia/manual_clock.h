#pragma once
// A media clock the test steps by hand. Waiting threads look at it again
// every millisecond of real time, so a step reaches them at once.
#include "meetings/media/media_clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace kvn::telemost::test {

class ManualClock final : public MediaClock {
public:
    explicit ManualClock(int64_t startUs = 1000000000) : now_(startUs) {}
    int64_t nowUs() const override { return now_.load(); }
    void waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t deadlineUs) const override
    {
        if (deadlineUs > nowUs())
            wake.wait_for(lock, std::chrono::milliseconds(1));
    }
    void sleepUntil(int64_t deadlineUs) const override
    {
        if (deadlineUs > nowUs())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void advance(int64_t us) { now_ += us; }
    void set(int64_t us) { now_ = us; }

private:
    std::atomic<int64_t> now_;
};

}  // namespace kvn::telemost::test
