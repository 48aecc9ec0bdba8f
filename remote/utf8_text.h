#pragma once
#include <string>
#include <string_view>

namespace kvn::net {

// `text` with every ill-formed UTF-8 sequence (stray continuation bytes,
// truncated, overlong or surrogate forms, code points above U+10FFFF)
// replaced by U+FFFD, one per maximal ill-formed subpart. Text from the
// network passes through it, so no document written later can become
// unwritable or ill-formed. Any thread.
std::string validUtf8(std::string_view text);

// Whether `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace kvn::net
