/*
 * Samples one process's VmData on a timer and kills it past the restart limit. watch() picks the
 * process; endedForBudget() judges its end from what read() last stored, then clears that state.
 */
#include "sources/browser/page_host/page_memory.h"

#include "sources/browser/page_budget.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace kvn {

namespace {

// VmData of /proc/<pid>/status in bytes, -1 when it cannot be read.
std::int64_t dataOf(qint64 pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* status = std::fopen(path.c_str(), "re");
    if (!status)
        return -1;
    char line[256];
    std::int64_t kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmData:", 7) == 0) {
            kib = std::strtoll(line + 7, nullptr, 10);
            break;
        }
    std::fclose(status);
    return kib < 0 ? -1 : kib * 1024;
}

}  // namespace

PageMemory::PageMemory(QObject* parent) : QObject(parent)
{
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { read(); });
}

void PageMemory::watch(qint64 pid)
{
    // Naming the same pid again must not clear ended_, or a kill already sent would lose its
    // reason.
    if (pid == pid_)
        return;
    pid_ = pid;
    held_ = 0;
    ended_ = false;
    if (pid_ > 0)
        timer_.start();
    else
        timer_.stop();
}

void PageMemory::read()
{
    const std::int64_t held = dataOf(pid_);
    // A failed reading, as of a process already gone, keeps the last held_ for endedForBudget().
    if (held < 0 || ended_)
        return;
    held_ = held;
    if (held_ > kPageProcessRestartBytes) {
        ended_ = true;
        ::kill(pid_t(pid_), SIGKILL);
    }
}

bool PageMemory::endedForBudget(int status)
{
    // With status 0 only a kill by read() counts, however much was held.
    const bool budget = ended_ || (status != 0 && held_ > kPageProcessMostBytes / 2);
    pid_ = 0;
    held_ = 0;
    ended_ = false;
    timer_.stop();
    return budget;
}

}  // namespace kvn
