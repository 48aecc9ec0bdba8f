#pragma once
// Date and time patterns with English names ("dd MMMM yyyy - hh-mm-ss tt"):
// recording names and title placeholders share this one token table.
#include <string>
#include <string_view>

class QDateTime;

namespace kvn {

// The current local date and time formatted by `pattern`.
std::string formatDateTime(std::string_view pattern);
// `moment` formatted by `pattern`: at each position the first of yyyy, yy,
// MMMM, MMM, MM, M, dddd, ddd, dd, d, HH, H, hh, h, mm, m, ss, s, tt, fff
// that matches; every other character is copied.
std::string formatDateTimeAt(const QDateTime& moment, std::string_view pattern);
// The decimal text of `value`, zeros added on the left up to `width`.
std::string zeroPad(long long value, int width);

}  // namespace kvn
