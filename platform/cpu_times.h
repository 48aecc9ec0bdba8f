#pragma once
// Processor times of this process and of the whole machine, for the load
// figures of the production statistics.
#include "platform/cpu_set.h"

#include <string_view>

namespace kvn {

struct CpuTimes {
    double processSeconds = 0;  // kernel plus user time of this process
    bool machineValid = false;  // the machine figures below could be read
    double machineTotal = 0;    // seconds of all processors, idle included
    double machineBusy = 0;     // machineTotal minus idle time
};

// Any thread.
CpuTimes readCpuTimes();
// Hardware threads of the machine; 1 when fewer than 2 are reported.
int hardwareThreads();

// The machine figures of a /proc/stat text with `ticksPerSecond`; invalid
// when its "cpu" line does not read.
CpuTimes machineTimesFromProcStat(std::string_view text, double ticksPerSecond);

}  // namespace kvn
