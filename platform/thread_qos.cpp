// Linux stand-in for the Windows thread priorities, the multimedia class
// scheduler and high-resolution waitable timers.
#include "platform/thread_qos.h"

#include "platform/process_priority.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kvn {

namespace {
constexpr int kWorkerNice = -2;  // "above normal"
constexpr int kAudioNice = -11;  // fallback when real-time scheduling is refused
constexpr int kTimeCriticalNice = -5;  // mild: the render thread must not starve a 2-core machine

// A level within the process's priority class, of one thread.
void setNiceOf(pid_t thread, int nice)
{
    // Per-thread on Linux: setpriority on the thread id.
    setpriority(PRIO_PROCESS, static_cast<id_t>(thread), std::clamp(processClassNice() + nice, -20, 19));
}

void setNice(int nice) { setNiceOf(static_cast<pid_t>(syscall(SYS_gettid)), nice); }

int niceOfClass(int threadClass)
{
    switch (threadClass) {
    case ThreadGui: return kGuiThreadNice;
    case ThreadTimeCritical: return kTimeCriticalNice;
    case ThreadAudio: return kAudioNice;
    default: return kWorkerNice;
    }
}

bool joinRealtime()
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}
}  // namespace

void setThreadQos(int threadClass)
{
    // Precise wake-ups for every class: the kernel may otherwise defer timers
    // by the default 50 us slack (the counterpart of power throttling).
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    switch (threadClass) {
    case ThreadGui:
        setNice(kGuiThreadNice);
        break;
    case ThreadTimeCritical:
        setNice(kTimeCriticalNice);
        break;
    case ThreadAudio:
        if (!joinRealtime())
            setNice(kAudioNice);
        break;
    default:
        setNice(kWorkerNice);
        break;
    }
}

std::string threadName(int tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", tid);
    char name[32] = {};
    if (FILE* comm = std::fopen(path, "re")) {
        if (!std::fgets(name, sizeof name, comm))
            name[0] = 0;
        std::fclose(comm);
    }
    std::string text(name);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

void setThreadsQosNamed(const char* prefix, int threadClass)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return;
    while (const dirent* task = readdir(tasks)) {
        const pid_t tid = static_cast<pid_t>(std::atoi(task->d_name));
        if (tid > 0 && threadName(int(tid)).starts_with(prefix))
            setNiceOf(tid, niceOfClass(threadClass));  // no real-time class for another's threads
    }
    closedir(tasks);
}

void sleepUntil(std::int64_t deadlineNs)
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    if (deadlineNs - now <= 100)
        return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadlineNs / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(deadlineNs % 1'000'000'000);
    int result = 0;
    while ((result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr)) == EINTR) {
    }
    // A refused absolute sleep (an interposed time library can hand the
    // kernel a deadline it rejects) would make every caller's loop spin:
    // sleep the rest relatively instead.
    if (result != 0) {
        const auto left = deadlineNs - std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count();
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    }
}

}  // namespace kvn
