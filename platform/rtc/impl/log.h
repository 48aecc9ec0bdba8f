#pragma once
// The layer's own log (initLogger's callback).
#include "platform/rtc/global.h"

#include <string>

namespace kvn::rtc::detail {

bool logs(LogLevel level);
void log(LogLevel level, const std::string& message);
// Sends libnice's own GLib log lines to the layer's log, as "juice:" lines
// (nice_log.cpp); None stops them.
void routeLibniceLog(LogLevel level);

}  // namespace kvn::rtc::detail
