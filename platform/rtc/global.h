#pragma once
// Process-wide set-up of the WebRTC layer: its log and its clean-up.
#include <functional>
#include <future>
#include <string>

namespace kvn::rtc {

enum class LogLevel { None = 0, Fatal = 1, Error = 2, Warning = 3, Info = 4, Debug = 5, Verbose = 6 };

using LogCallback = std::function<void(LogLevel level, std::string message)>;

// Messages at `level` and above (Fatal is the highest) go to `callback`, on
// whichever thread the layer is on; lines of the ICE layer begin "juice:".
// Without a callback nothing is logged.
void initLogger(LogLevel level, LogCallback callback = nullptr);

// Closes every peer connection still open and stops the layer's thread;
// the future is ready once that is done. The layer starts again on its next
// use.
std::shared_future<void> cleanup();

}  // namespace kvn::rtc
