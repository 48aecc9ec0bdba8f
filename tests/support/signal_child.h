#pragma once
// A signal for a child the test started. A child that has ended has process
// number 0, and kill(0, ...) would signal the test's whole process group,
// the test itself included: such a child is left alone.
#include <QProcess>
#include <csignal>

namespace kvn::test {

inline bool signalChild(const QProcess& child, int signal)
{
    const qint64 pid = child.processId();
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}

}  // namespace kvn::test
