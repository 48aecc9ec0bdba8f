#pragma once
// The conversions between the UTF-8 of every caption interface and the
// UTF-32 inside the caption screens and encoders.
#include <string>
#include <string_view>

namespace kvn::sdi {

// Lenient: continuation bytes are not checked, a sequence cut short by the
// end yields what was collected, a stray continuation byte is skipped.
std::u32string utf8ToUtf32(std::string_view utf8);
// Always valid UTF-8: a surrogate or a value above U+10FFFF (a CEA-708
// 16-bit character or a damaged sequence may hold one) becomes U+FFFD.
std::string utf32ToUtf8(std::u32string_view utf32);

}  // namespace kvn::sdi
