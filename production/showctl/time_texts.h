#pragma once
// How show control writes and reads durations: "mm:ss" below an hour,
// "h:mm:ss" from one, a sign only from one whole second on.
#include <string>
#include <string_view>

namespace kvn::showctl {

// Whole seconds of |ms|, "-" before negative ones and "+" before positive
// ones when `plus`. Defined for every double: NaN reads as 0 and values
// beyond a million hours as a million hours.
std::string durationText(double ms, bool plus = false);
// durationText of `ms` rounded up to whole seconds when positive (0.2 s
// shows as 00:01); no plus sign.
std::string durationTextCeil(double ms);
// Seconds of "1:02:03", "2:30", "90", "12.5s" (rounded half away from
// zero), "1h 30m", "2 min 5 sec" (case ignored, minutes and seconds not
// limited to 59); -1 for anything else, the empty text included.
double parseDuration(std::string_view text);

}  // namespace kvn::showctl
