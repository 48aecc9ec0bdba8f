// The program's CPU set: its size for codecs and pools, and a watcher that
// keeps the threads libraries pin themselves inside it.
#include "platform/cpu_set.h"
#include "platform/thread_qos.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace kvn {

namespace {

constexpr auto kWatchEvery = std::chrono::milliseconds(100);

// Affinity is per thread on Linux, so this reads the mask of whichever thread calls first. If the
// mask can't be read, processors 0 up to the online count stand in, bounded by CPU_SETSIZE because
// cpu_set_t holds no more.
cpu_set_t readStartSet()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) == 0)
        for (long cpu = 0, online = sysconf(_SC_NPROCESSORS_ONLN); cpu < online && cpu < CPU_SETSIZE; ++cpu)
            CPU_SET(int(cpu), &set);
    return set;
}

// The thread names already reported; never freed, as the watcher outlives
// the program's static objects.
struct ReportedThreads {
    std::mutex mutex;
    std::set<std::string> names;
};

bool firstReport(const std::string& name)
{
    static auto* reported = new ReportedThreads;
    std::lock_guard lock(reported->mutex);
    // insert reports true only for a name not yet present, so a thread pinned outside again on a
    // later pass is narrowed again but not logged again.
    return reported->names.insert(name).second;
}

}  // namespace

int usableThreads()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online < 2 ? 1 : int(online);
    }
    return std::max(1, CPU_COUNT(&allowed));
}

int codecThreads(int most)
{
    const int usable = usableThreads();
    // With 8 usable threads, a `most` of 4 gives 4, while 0 or a negative value sets no cap and
    // gives 8.
    return most > 0 ? std::min(usable, most) : usable;
}

const cpu_set_t& startCpuSet()
{
    // Initialised once, even with several threads calling; later affinity changes don't alter it.
    static const cpu_set_t set = readStartSet();
    return set;
}

bool cpuSetNarrowed()
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 && CPU_COUNT(&startCpuSet()) < online;
}

std::string cpuListText(const cpu_set_t& set)
{
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &set))
            continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set))
            ++last;
        if (!text.empty())
            text += ',';
        text += std::to_string(cpu);
        if (last > cpu)
            text += '-' + std::to_string(last);
        // For 0,2,5,6,7 the run starting at 5 ends at 7 and is written "5-7"; the loop's own
        // increment then resumes at 8.
        cpu = last;
    }
    return text;
}

int narrowThreadsTo(const cpu_set_t& set)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int narrowed = 0;
    while (const dirent* task = readdir(tasks)) {
        const pid_t tid = pid_t(std::atoi(task->d_name));
        // The entries "." and ".." convert to 0 and are skipped here.
        if (tid <= 0)
            continue;
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(tid, sizeof allowed, &allowed) != 0)
            continue;  // ended meanwhile
        cpu_set_t inside;
        CPU_AND(&inside, &allowed, &set);
        // With a set of 3-4, a thread allowed on 4 alone is left as it is, one allowed on 0-7 gets
        // 3-4, one allowed on 4-5 gets 4, and one pinned to 0 gets the whole 3-4.
        if (CPU_EQUAL(&inside, &allowed))
            continue;
        // What it may run on of the set, or the whole set when it was
        // pinned to processors outside it only.
        const cpu_set_t& kept = CPU_COUNT(&inside) > 0 ? inside : set;
        if (sched_setaffinity(tid, sizeof kept, &kept) != 0)
            continue;
        ++narrowed;
        const std::string name = threadName(int(tid));
        if (firstReport(name))
            qInfo("CPU set: threads named \"%s\" were allowed on processors %s; kept to %s", name.c_str(),
                  cpuListText(allowed).c_str(), cpuListText(kept).c_str());
    }
    closedir(tasks);
    return narrowed;
}

void keepThreadsInCpuSet()
{
    static std::once_flag once;
    std::call_once(once, [] {
        startCpuSet();
        if (!cpuSetNarrowed())
            return;
        // Detached because the loop never ends; it captures nothing and uses only data that lives
        // as long as the process.
        std::thread([] {
            pthread_setname_np(pthread_self(), "kvn-cpuset");
            for (;;) {
                narrowThreadsTo(startCpuSet());
                std::this_thread::sleep_for(kWatchEvery);
            }
        }).detach();
    });
}

}  // namespace kvn
