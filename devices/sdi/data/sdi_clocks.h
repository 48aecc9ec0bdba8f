#pragma once
// The two clocks of the SDI data: the steady clock that ages received data
// and runs the Free Run and Record Run counters, and the wall clock of the
// Time of Day timecode and the "Date" user bits. Any thread.
#include <cstdint>
#include <functional>

namespace kvn::sdi {

// Steady (monotonic) clock, milliseconds.
double steadyNowMs();
// Wall clock, microseconds since the Unix epoch.
std::int64_t wallNowUs();

// Unit tests drive the data on clocks of their own; an empty function
// restores the real clock. Set while no other thread reads the clocks.
struct TestClocks {
    std::function<double()> steadyMs;
    std::function<std::int64_t()> wallUs;
};
void setClocksForTests(TestClocks clocks);

}  // namespace kvn::sdi
