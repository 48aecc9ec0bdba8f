#pragma once
// Texts that come from a signal (caption and teletext screens, packet
// descriptions, camera texts, a driver's mode names) made well-formed
// UTF-8 before they enter a document, a data source or a window: a damaged
// byte becomes U+FFFD there, so one bad caption never makes the SDI status
// or a saved show unwritable. Any thread.
#include "model/json.h"

#include <string>
#include <string_view>

namespace kvn::sdi {

std::string cleanText(std::string_view text);
// `value` with every text in it (member names too) made well-formed.
Json cleanJson(const Json& value);

}  // namespace kvn::sdi
