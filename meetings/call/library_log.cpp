/*
 * Feeds the WebRTC library's log into the program log through a filter that judges one line at a
 * time.
 */
#include "meetings/call/library_log.h"

#include "app/log.h"

#include <cstdlib>

namespace kvn::call {

std::optional<std::string> libraryLogLine(rtc::LogLevel level, const std::string& message, bool debug)
{
    const bool errorOrWorse = level == rtc::LogLevel::Fatal || level == rtc::LogLevel::Error;
    // With debug off, a Warning holding "juice:" is dropped; the same text at Error gets through.
    if (!errorOrWorse && !debug && message.find("juice:") != std::string::npos)
        return std::nullopt;
    return "libdatachannel: " + message;
}

void initLibraryLog()
{
    // Only the variable's presence counts: set to "0", it still turns debug on.
    const bool debug = std::getenv("KVN_CALL_DEBUG") != nullptr;
    rtc::initLogger(debug ? rtc::LogLevel::Debug : rtc::LogLevel::Warning,
                    [debug](rtc::LogLevel level, std::string message) {
                        if (const auto line = libraryLogLine(level, message, debug))
                            logWarning(QString::fromStdString(*line));
                    });
}

}  // namespace kvn::call
