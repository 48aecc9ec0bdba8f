#pragma once
// Local wall time that any thread may read. QDateTime's local conversions
// call tzset() every time; without TZ in the environment glibc then reads
// the zone again and replaces its saved zone name, under a lock of its own
// that ThreadSanitizer does not see. Here the zone is read once for the
// process and localtime_r only reads what that left.
#include <cstddef>

namespace kvn {

// Reads the time zone (TZ, else /etc/localtime). Start-up calls it before
// any thread; the functions below call it too, once.
void settleTimeZone();

// Now in local time as "yyyy-MM-ddTHH:mm:ss.zzz" (23 characters and a
// terminating zero) in `text`, which holds at least kLocalStampSize.
inline constexpr std::size_t kLocalStampSize = 24;
void localTimeStamp(char (&text)[kLocalStampSize]);

}  // namespace kvn
