#pragma once
// Countdown times as callers write them: seconds ("90", "2.5"), minutes and
// seconds ("1:30") or hours, minutes and seconds ("0:01:30").
#include <string_view>

namespace kvn {

// The time in milliseconds; false for anything else, including fields after
// the first of 60 or more ("99:99"), signs and trailing characters. Blanks
// around the text are allowed; the empty text is 0. Only the last field may
// have a fraction.
bool readTimeText(std::string_view text, double& milliseconds);

}  // namespace kvn
