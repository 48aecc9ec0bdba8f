#pragma once
// The scoreboards' steady clock held still and moved on by hand: the test
// hook "presenter.scoreClock" ("hold", "+<ms>" or "" to let it run again),
// so that a script judges animations and clocks in the program's own time.
#include <string>

namespace kvn::presenter {

// Runs the hook's command; the answer is the clock's reading (ms) after it,
// or "bad time: <arg>".
std::string scoreClockHook(const std::string& arg);

}  // namespace kvn::presenter
