#pragma once
// The deck jobs of the process: every presentation input prepares its deck on
// a thread of its own, which outlives the input when the input goes first
// (its conversion lands in the cache for the next use). The threads and the
// converter processes they start are tracked here, so that quitting kills
// the converters and joins the threads within a bound: no converter outlives
// the program. Any thread.
#include <functional>

namespace kvn {

// Runs `job` on a new tracked thread.
void startDeckJob(std::function<void()> job);
// Converter processes, by process group id (= the leader's pid).
void addConverterProcess(long long pid);
void removeConverterProcess(long long pid);
// Set once the program is about to quit; converters then refuse to start.
bool deckJobsQuitting();
// Kills every converter's process group and waits up to `boundMs` for the
// job threads; the ones still running then are left to end with the process.
void endDeckJobs(int boundMs);
// The job threads running now (tests).
int runningDeckJobs();

}  // namespace kvn
