#pragma once
// The WebRTC layer's own lines in the program log: "libdatachannel:" and
// the message, at warning level; the ICE layer's chatter ("juice:") below
// error level only with KVN_CALL_DEBUG in the environment.
#include "platform/rtc/global.h"

#include <optional>
#include <string>

namespace kvn::call {

// The log line of one library message, or nothing when it is dropped.
std::optional<std::string> libraryLogLine(rtc::LogLevel level, const std::string& message, bool debug);
// Points the layer's log at the program log (Warning, or Debug with KVN_CALL_DEBUG).
void initLibraryLog();

}  // namespace kvn::call
