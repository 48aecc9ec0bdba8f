#pragma once
// A text cut to a byte limit without ending inside a character: the JSON
// serialiser throws on a cut one. (Ill-formed text from outside is repaired
// with kvn::validUtf8.)
#include <string_view>

namespace kvn::call {

// The longest prefix of at most `maxBytes` bytes that does not end inside
// a character of a valid text.
std::string_view cutUtf8(std::string_view text, std::size_t maxBytes);

}  // namespace kvn::call
