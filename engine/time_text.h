#pragma once
// Countdown times as callers write them: seconds ("90", "2.5"), minutes and
// seconds ("1:30") or hours, minutes and seconds ("0:01:30").
#include <optional>
#include <string_view>

namespace kvn {

// The time in milliseconds; false for anything else, including fields after
// the first of 60 or more ("99:99"), signs and trailing characters. Blanks
// around the text are allowed; the empty text is 0. Only the last field may
// have a fraction.
bool readTimeText(std::string_view text, double& milliseconds);

// The lenient reading of trigger times: parts separated by ":" (each a
// decimal number with optional blanks, sign, fraction and exponent;
// anything after the number ignored), read as total × 60 + part, in
// seconds, and given in milliseconds. The empty text is 0; none when a part
// does not begin with a number or the total is not finite.
std::optional<double> readLenientTimeText(std::string_view text);
// The same, 0 for a text that is not a time.
double parseTimeText(std::string_view text);

}  // namespace kvn
