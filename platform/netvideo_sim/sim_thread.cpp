/*
 * Lowers the calling thread's nice value by two, stopping at -20.
 */
#include "platform/netvideo_sim/sim_thread.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvn::netsim {

void raiseThreadPriority()
{
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    // -1 is also a valid nice value, so only errno tells a failure.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::max(nice - 2, -20));
}

}  // namespace kvn::netsim
