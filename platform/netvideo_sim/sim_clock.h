#pragma once
// The stand-in runtimes' clocks: the steady clock for pacing, and the wall
// clock in 100 ns units for the frames' timestamps.
#include <cstdint>

namespace kvn::netsim {

std::int64_t monotonicNs();
std::int64_t realtime100ns();
// Sleeps until `deadlineNs` on the steady clock (a signal may end it early).
void sleepUntilNs(std::int64_t deadlineNs);

}  // namespace kvn::netsim
