#pragma once
// How long a meeting service waits before its next attempt after a loss:
// a step per attempt so far, never more than 10 s (attempts of a plug-in's
// restart, a join request's, a reconnection's). Pure.
#include <algorithm>

namespace kvn::meeting {

inline constexpr int kLongestRetryMs = 10000;

constexpr int retryWaitMs(int attempts, int stepMs) { return std::min(attempts * stepMs, kLongestRetryMs); }

}  // namespace kvn::meeting
