#pragma once
#include <cstdint>
#include <string>

namespace kvn {

// Scheduling classes of setThreadQos; any other value counts as a worker.
enum ThreadClass : int {
    ThreadWorker = 0,  // raised slightly above normal
    ThreadAudio = 1,   // real-time (SCHED_FIFO) where allowed, else a strong nice
    ThreadGui = 2,     // above normal: it runs the frame clock and the API hand-off
    ThreadTimeCritical = 3,  // above workers without real-time scheduling (the render thread)
};

// Puts the calling thread into a scheduling class. Failures are ignored.
void setThreadQos(int threadClass);
// The name of thread `tid` of this process (its comm), empty when it ended.
std::string threadName(int tid);
// Puts every thread of the process whose name begins with `prefix` into a
// scheduling class (helpers a library made, such as the software GPU's
// workers that draw for the render thread). Failures are ignored.
void setThreadsQosNamed(const char* prefix, int threadClass);

// Sleeps the calling thread until `deadlineNs` on the steady clock
// (std::chrono::steady_clock, i.e. CLOCK_MONOTONIC); never spins.
void sleepUntil(std::int64_t deadlineNs);

}  // namespace kvn
