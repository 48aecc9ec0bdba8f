#pragma once
// Times written as text by users: "90", "1:30" and "0:01:30" are all 90 s.
#include <optional>
#include <string_view>

namespace kvn {

// Milliseconds of a time text: parts separated by ":" (each a decimal
// number with optional blanks, sign, fraction and exponent; anything after
// the number ignored), read as total × 60 + part, in seconds. The empty
// text is 0; none when a part does not begin with a number or the total is
// not finite.
std::optional<double> readTimeText(std::string_view text);
// The same, 0 for a text that is not a time.
double parseTimeText(std::string_view text);

}  // namespace kvn
