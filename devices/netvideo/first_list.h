#pragma once
// The first list of a discovery that has just started: asked again every
// `waitMs` while it is empty, at most `waits` times. Between the asks the
// event loop runs (timers, the frame clock, queued calls; no user input),
// so a function waiting for a list never stops the frames. GUI thread.
#include <functional>
#include <string>
#include <vector>

namespace kvn::netout {

std::vector<std::string> firstList(const std::function<std::vector<std::string>()>& names, int waits, int waitMs);

}  // namespace kvn::netout
