#pragma once
// CPU time used so far, for benchmarks that set a program's cost beside
// that of the tool a user would run instead (ffmpeg as a child process).
#include <sys/resource.h>

namespace kvn::bench {

// User plus system seconds of RUSAGE_SELF or RUSAGE_CHILDREN (waited-for children).
inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace kvn::bench
