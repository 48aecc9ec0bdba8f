#pragma once
// Value texts shared by the XML state document and the XML tree: escaping
// and number text. Any thread.
#include <string>
#include <string_view>

namespace kvn::net {

// Appends `text` with '"', '&', '<' and '>' as entities and the control bytes
// other than tab, line feed and carriage return dropped, as are U+FFFE and
// U+FFFF; ill-formed UTF-8 is repaired (model/utf8_text.h); every other byte
// as it is. The apostrophe stays.
void appendEscaped(std::string& out, std::string_view text);

// A number with `digits` significant digits: "0" for zero, infinities and
// not-a-number; integral values below 1e15 in magnitude as plain integers;
// anything else as C's "%.*g" (C locale) with "E" for "e" ("1E-05").
std::string numberText(double value, int digits);

}  // namespace kvn::net
