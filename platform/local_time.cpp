/*
 * Formats the current local wall time into a caller's buffer, once the process-wide zone set-up
 * has run.
 */
#include "platform/local_time.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace kvn {

void settleTimeZone()
{
    static std::once_flag once;
    std::call_once(once, [] { tzset(); });
}

void localTimeStamp(char (&text)[kLocalStampSize])
{
    settleTimeZone();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm_year counts from 1900 and tm_mon from 0; nanoseconds are cut, so 999999999 gives .999,
    // never a fourth digit.
    std::snprintf(text, kLocalStampSize, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(now.tv_nsec / 1000000));
}

}  // namespace kvn
