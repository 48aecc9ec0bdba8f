#pragma once
// The number scanner under the presenter's Value readers.
#include <cstddef>
#include <optional>
#include <string_view>

namespace kvn::presenter {

// The finite decimal number at the start of `text` (white space skipped;
// sign, digits, one point, an exponent), or none; `used` (may be null)
// gets the characters read, white space included.
std::optional<double> decimalPrefix(std::string_view text, std::size_t* used);
// The same, none when its magnitude passes `bound`.
std::optional<double> boundedPrefix(std::string_view text, double bound, std::size_t* used);

}  // namespace kvn::presenter
