#pragma once
// The processors this program may run on (its CPU affinity, which taskset,
// a container or a cgroup may narrow): every codec and library pool sizes
// itself by it, and threads that a library pins on its own to the whole
// machine (x265's pools, Mesa's shader-cache queue) are brought back into
// the set the program was started in. Any thread.
#include <sched.h>
#include <string>

namespace kvn {

// Hardware threads the calling thread may run on; at least 1.
int usableThreads();
// Threads for a codec or a library pool: the usable threads, at most
// `most` when it is above 0.
int codecThreads(int most = 0);
// The set the program was started in (read the first time any of these
// is called: the program's start calls keepThreadsInCpuSet first).
const cpu_set_t& startCpuSet();
// Whether that set leaves out processors the machine has online: then a
// library that pins its threads itself would take them out of it.
bool cpuSetNarrowed();
// "3-4", "0,2,5-7": a set as /proc's Cpus_allowed_list writes it.
std::string cpuListText(const cpu_set_t& set);

// Brings the threads of this process that may run outside `set` back into
// it, one pass over /proc/self/task. Returns how many it narrowed; a thread
// narrower than the set keeps its own.
int narrowThreadsTo(const cpu_set_t& set);

// Reads the start set and, when it is narrowed, starts a watcher that
// passes over the process's threads every 100 ms, so that a thread a
// library pinned outside the set runs there no longer than that (and says
// which, once a name, in the log). Once; later calls do nothing.
void keepThreadsInCpuSet();

}  // namespace kvn
