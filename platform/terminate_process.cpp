/*
 * Sends SIGKILL to one process, screening out ids that kill() would take as whole groups.
 */
#include "platform/terminate_process.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace kvn {

bool terminateProcess(long long pid)
{
    if (pid <= 0 || pid == static_cast<long long>(getpid()))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

}  // namespace kvn
