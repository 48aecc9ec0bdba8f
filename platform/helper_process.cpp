/*
 * Counts a started helper's process id as this program's own until its QProcess finishes or is
 * destroyed.
 */
#include "platform/helper_process.h"

#include "platform/tcp_peer_user.h"

#include <QProcess>
#include <unistd.h>

namespace kvn {

void countWhileRunning(QProcess& process)
{
    const long long pid = process.processId();
    if (pid <= 0)
        return;
    countAsThisProcess(pid, ::geteuid());
    // Holds the pid by value, since processId() no longer gives it once the process has ended.
    const auto forget = [pid] { stopCountingAsThisProcess(pid); };
    QObject::connect(&process, &QProcess::finished, &process, forget, Qt::DirectConnection);
    QObject::connect(&process, &QObject::destroyed, forget);
}

}  // namespace kvn
