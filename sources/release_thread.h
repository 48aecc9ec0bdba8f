#pragma once
// Ends things whose release may wait on a lock another thread holds (a
// decoder's picture pool) or on the operating system (a reader thread stuck
// in an open), so that the thread that drops them never waits: the GUI
// thread hands them over and goes on.
#include <chrono>
#include <functional>

namespace kvn {

// Any thread: `release` runs soon on the one release thread of the process,
// in the order handed over. For short releases (pictures).
void releaseLater(std::function<void()> release);

// Any thread: `end` runs on a thread of its own, which is abandoned if it
// never returns (a source whose reader is stuck in an open).
void endAside(std::function<void()> end);

// Any thread: `then` runs on the release thread once every end handed to
// endAside before the call has finished. An end that has run for longer than
// `patience` (a reader stuck in the operating system) holds it back no
// more: that is seen as ends finish and at the next call.
void afterEnds(std::function<void()> then, std::chrono::milliseconds patience);

// True once everything handed to either so far has finished, waiting at most
// `limit` (the engine's shutdown waits a little; a stuck end is left, and
// later calls wait only for what was handed over after it).
bool releasedWithin(std::chrono::milliseconds limit);

}  // namespace kvn
