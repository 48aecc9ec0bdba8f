// Linux stand-in for priority classes (nice levels) and the 1 ms system
// timer resolution (timer slack).
#include "platform/process_priority.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvn {

namespace {
// The class last applied; changes are counted from it, not from the threads' levels.
std::atomic<ProcessPriority> currentClass{ProcessPriority::Normal};

pid_t currentThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// Shifts one thread's nice level; false when the system refused it.
bool shiftNice(pid_t tid, int delta)
{
    // -1 is also a valid nice level, so only errno, cleared first, tells an error.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno != 0)
        return false;
    // A thread at -15 shifted by -10 would reach -25 and is held at -20.
    const int target = std::clamp(current + delta, -20, 19);
    return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), target) == 0;
}
}  // namespace

int processPriorityNice(ProcessPriority priority)
{
    switch (priority) {
    case ProcessPriority::Idle:
        return 15;
    case ProcessPriority::BelowNormal:
        return 5;
    case ProcessPriority::AboveNormal:
        return -5;
    case ProcessPriority::High:
        return -10;
    case ProcessPriority::Normal:
        break;
    }
    return 0;
}

int processClassNice() { return processPriorityNice(currentClass.load()); }

void setProcessPriority(ProcessPriority priority)
{
    // From BelowNormal (5) to High (-10) the delta is -15, so a thread at 3 goes to -12.
    const int delta = processPriorityNice(priority) - processPriorityNice(currentClass.load());
    if (delta == 0)
        return;
    // The calling thread goes first as the test, before the class is stored or another thread is
    // touched.
    const pid_t self = currentThreadId();
    if (!shiftNice(self, delta))
        return;  // refused: every thread stays where it was
    currentClass.store(priority);
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        const pid_t tid = static_cast<pid_t>(task.toInt());
        // The calling thread has already moved; a second shift would double its delta.
        if (tid > 0 && tid != self)
            shiftNice(tid, delta);
    }
}

void installRuntimeTimers()
{
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    // currentClass stays as it is, so the offset survives class changes: -2 in Normal becomes 3 in
    // BelowNormal.
    shiftNice(currentThreadId(), kGuiThreadNice);
}

}  // namespace kvn
