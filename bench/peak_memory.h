#pragma once
// The process's peak resident memory, for benchmarks that report what an
// operation costs in memory besides time.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kvn::bench {

// The peak resident memory so far, in KiB (VmHWM); -1 when unknown.
inline long peakRssKiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// Makes the high-water mark start again from the current resident size.
inline void resetPeakRss()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, "5", 1);
        ::close(fd);
    }
}

}  // namespace kvn::bench
