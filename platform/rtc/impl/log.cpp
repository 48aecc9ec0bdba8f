/*
 * Passes log lines to one process-wide callback. An atomic level turns unwanted lines away before
 * the mutex is touched, and installing an empty callback sets that level to None.
 */
#include "platform/rtc/impl/log.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace kvn::rtc {
namespace {

std::atomic<int> gLevel{static_cast<int>(LogLevel::None)};
std::mutex gCallbackMutex;
std::shared_ptr<LogCallback> gCallback;

}  // namespace

namespace detail {

bool logs(LogLevel level)
{
    return level != LogLevel::None && static_cast<int>(level) <= gLevel.load(std::memory_order_relaxed);
}

void log(LogLevel level, const std::string& message)
{
    if (!logs(level))
        return;
    std::shared_ptr<LogCallback> callback;
    {
        // Only the pointer is copied under the lock. The callback runs after it is released, so it
        // may log again without deadlock, and its copy outlives a concurrent replacement.
        std::lock_guard lock(gCallbackMutex);
        callback = gCallback;
    }
    if (callback && *callback)
        (*callback)(level, message);
}

}  // namespace detail

void initLogger(LogLevel level, LogCallback callback)
{
    {
        std::lock_guard lock(gCallbackMutex);
        gCallback = callback ? std::make_shared<LogCallback>(std::move(callback)) : nullptr;
    }
    gLevel.store(gCallback ? static_cast<int>(level) : static_cast<int>(LogLevel::None));
    detail::routeLibniceLog(gCallback ? level : LogLevel::None);
}

}  // namespace kvn::rtc
