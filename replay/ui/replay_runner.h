#pragma once
// The replay controls' way to run a Replay function: straight to
// ReplayEngine::handle, past the function dispatcher (function-call
// observers do not see it); an error shows as a toast of 2500 ms and goes
// no further. GUI thread only.
#include <QString>

#include <string>

namespace kvn {

class ReplayEngine;

// How long a replay control's error stays on screen.
inline constexpr int kReplayToastMs = 2500;

// With "Value" only when `value` is not empty.
void runReplayFunction(ReplayEngine& replay, const std::string& name, const QString& value = QString());

}  // namespace kvn
