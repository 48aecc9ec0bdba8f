#pragma once
// Holds the calling thread to the first `count` cores it may use while it
// lives, as taskset or a container would (threads it starts meanwhile keep
// them); the cores it had are given back at its end, also when a test's
// assertion leaves early.
#include <sched.h>

namespace kvn::test {

class HeldCores {
public:
    explicit HeldCores(int count)
    {
        CPU_ZERO(&before_);
        if (sched_getaffinity(0, sizeof before_, &before_) != 0)
            return;
        cpu_set_t held;
        CPU_ZERO(&held);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < count; ++cpu)
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &held);
                ++kept;
            }
        cores_ = CPU_COUNT(&held);
        held_ = sched_setaffinity(0, sizeof held, &held) == 0;
    }
    ~HeldCores()
    {
        if (held_)
            sched_setaffinity(0, sizeof before_, &before_);
    }
    HeldCores(const HeldCores&) = delete;
    HeldCores& operator=(const HeldCores&) = delete;

    bool held() const { return held_; }
    int cores() const { return cores_; }              // now
    int coresBefore() const { return CPU_COUNT(&before_); }

private:
    cpu_set_t before_;
    int cores_ = 0;
    bool held_ = false;
};

}  // namespace kvn::test
