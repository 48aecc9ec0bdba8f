#pragma once
// The one UTF-8 check and repair. Text from outside (function calls, query
// texts, peers' messages) passes through it, and the writers of documents
// (JSON, the XML state, OSC) repair with it whatever slipped past, so no
// document written later can become unwritable or ill-formed. Any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace kvn {

// `text` with every ill-formed UTF-8 sequence (stray continuation bytes,
// truncated, overlong or surrogate forms, code points above U+10FFFF)
// replaced by U+FFFD, one per maximal ill-formed subpart.
std::string validUtf8(std::string_view text);
// The same, adding to `replaced` the number of U+FFFD put in.
std::string validUtf8(std::string_view text, std::size_t& replaced);

// Whether `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace kvn
