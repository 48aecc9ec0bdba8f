#pragma once

namespace kvn {

// Process priority classes, lowest first.
enum class ProcessPriority { Idle, BelowNormal, Normal, AboveNormal, High };

// The GUI thread's level within the class, "above normal": it runs the
// frame clock, the Scheduler and the API hand-off, and at normal it lost its
// turns to every worker on a busy two-core machine.
constexpr int kGuiThreadNice = -2;

// The nice level that stands for a class on Linux.
int processPriorityNice(ProcessPriority priority);

// The nice level of the class in force: what a thread's own scheduling
// class is counted from, as Windows thread priorities are relative to the
// process's class.
int processClassNice();

// Moves every thread of the process by the difference between the new and
// the current class, so threads with their own scheduling keep their
// distance. When the system refuses the calling thread (raising priority
// needs a privilege), nothing changes. Errors are not reported.
void setProcessPriority(ProcessPriority priority);

// Real-time set-up of the process at start, on the GUI thread before other
// threads exist: 1 us timer slack (inherited by every later thread) and the
// calling thread slightly above normal where allowed. Errors are ignored.
void installRuntimeTimers();

}  // namespace kvn
