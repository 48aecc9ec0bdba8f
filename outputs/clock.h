#pragma once
// The media clock of the outputs: captured pictures carry their capture time
// in it and sessions line sound up against it. Any thread.
#include <cstdint>

namespace kvn {

// The steady clock in microseconds, or the clock a test installed.
std::int64_t nowUs();
// The steady clock in microseconds, whatever a test installed: for how long
// work takes, never for media times.
std::int64_t steadyUs();

// Installs a clock for tests (null: the steady clock again). The function
// must be callable from any thread.
using NowUsFn = std::int64_t (*)();
void setNowUsClock(NowUsFn clock);

}  // namespace kvn
