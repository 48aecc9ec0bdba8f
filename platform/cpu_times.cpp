/*
 * Turns the kernel's cumulative tick counters into seconds for the whole machine and adds this
 * process's own CPU time. The values are running totals, so a load figure comes from the
 * difference between two readings.
 */
#include "platform/cpu_times.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace kvn {

CpuTimes machineTimesFromProcStat(std::string_view text, double ticksPerSecond)
{
    CpuTimes times;
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string line(text.substr(0, text.find('\n')));
    // user nice system idle iowait irq softirq steal
    unsigned long long v[8] = {};
    const int read = std::sscanf(line.c_str(), "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2],
                                 &v[3], &v[4], &v[5], &v[6], &v[7]);
    // The idle column is the fourth, so fewer are useless; later columns missing from the line
    // stay 0.
    if (read < 4 || !(ticksPerSecond > 0))
        return times;
    unsigned long long total = 0;
    for (unsigned long long x : v)
        total += x;
    // Waiting for I/O counts as idle: "cpu 300 0 100 500 100" at 100 ticks gives 10 s total and 4
    // s busy.
    const unsigned long long idle = v[3] + v[4];
    times.machineValid = true;
    times.machineTotal = double(total) / ticksPerSecond;
    times.machineBusy = double(total - idle) / ticksPerSecond;
    return times;
}

CpuTimes readCpuTimes()
{
    CpuTimes times;
    QFile stat(QStringLiteral("/proc/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray firstLine = stat.readLine();
        times = machineTimesFromProcStat(std::string_view(firstLine.constData(), std::size_t(firstLine.size())),
                                         double(sysconf(_SC_CLK_TCK)));
    }
    timespec ts{};
    // Set after the machine figures, since that assignment replaces the whole struct.
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) == 0)
        times.processSeconds = double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    return times;
}

int hardwareThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n < 2 ? 1 : int(n);
}

}  // namespace kvn
