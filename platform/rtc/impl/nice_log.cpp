// libnice's own log lines (GLib domain "libnice") into the layer's log.
#include "platform/rtc/impl/log.h"

#include <glib.h>
#include <nice/debug.h>

namespace kvn::rtc::detail {
namespace {

LogLevel levelOf(GLogLevelFlags flags)
{
    if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL))
        return LogLevel::Error;
    if (flags & G_LOG_LEVEL_WARNING)
        return LogLevel::Warning;
    if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO))
        return LogLevel::Info;
    return LogLevel::Verbose;
}

void handle(const gchar*, GLogLevelFlags flags, const gchar* message, gpointer)
{
    log(levelOf(flags), std::string("juice: ") + (message ? message : ""));
}

}  // namespace

void routeLibniceLog(LogLevel level)
{
    static const guint handler = g_log_set_handler(
        "libnice", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION), handle, nullptr);
    (void)handler;
    // libnice's debug lines are many; only the most verbose level asks for them.
    if (level >= LogLevel::Verbose)
        nice_debug_enable(TRUE);
    else
        nice_debug_disable(TRUE);
}

}  // namespace kvn::rtc::detail
