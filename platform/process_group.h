#pragma once
// Child processes that lead a session and process group of their own, so
// that whatever they start is ended with them: the group as a whole, and
// the processes below them that left it (a session of their own).
#include <vector>

namespace kvn {

// For a forked child before it runs its program (QProcess's child
// modifier): a new session and process group led by the child, and the
// child killed when the thread that started it ends. Async-signal-safe.
void leadOwnGroup();

// A process by its id and its start time, so that an id taken again by
// another process later is told apart.
struct ProcessMark {
    long long pid = 0;
    unsigned long long started = 0;
};

// Every process below `pid` now, children's children included, by /proc.
std::vector<ProcessMark> processesBelow(long long pid);

// SIGKILL to the group `leader` leads and to every process of `below`
// that is still the process it was. Refuses our own process and group.
void killGroup(long long leader, const std::vector<ProcessMark>& below);

}  // namespace kvn
