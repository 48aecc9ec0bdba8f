#pragma once
// Runs one child process to its end within limits, keeping at most a given
// number of bytes of its standard output (its standard error and input are
// the null device). The program starts at once or not at all (posix_spawn
// reports a program that cannot run). A worker thread's call: it waits.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <utility>
#include <vector>

namespace kvn::vst {

struct ChildLimits {
    int timeoutMs = 30000;  // to finish once started
    int killWaitMs = 2000;  // to end after a kill
    qsizetype mostOutput = 16 * 1024 * 1024;
    // Set by another thread (the program quits): the child is killed at once.
    const std::atomic<bool>* cancel = nullptr;
};

enum class ChildEnd {
    NotStarted,  // the program did not start
    TimedOut,    // killed after timeoutMs
    TooMuchOutput,  // killed after writing more than mostOutput bytes
    Cancelled,   // killed because `cancel` was set
    Crashed,     // ended by a signal
    Exited,      // ended with exitCode
};

struct ChildRun {
    ChildEnd end = ChildEnd::NotStarted;
    int exitCode = 0;
    QByteArray output;  // standard output, at most mostOutput bytes
};

// `environment` adds to (or replaces in) this process's environment.
ChildRun runChild(const QString& program, const QStringList& arguments,
                  const std::vector<std::pair<QString, QString>>& environment, const ChildLimits& limits);

}  // namespace kvn::vst
