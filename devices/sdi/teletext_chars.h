#pragma once
// The teletext G0 character sets the subtitles use (ETS 300 706): English,
// German and Cyrillic (the Russian/Bulgarian option) in both directions.
#include <array>
#include <cstdint>

namespace kvn::sdi {

// The code points of the 128 display bytes of one set.
using G0Set = std::array<char32_t, 128>;

// The set of a character set value: an X/28 designation (0x20, 0x24 and
// 0x25 are Cyrillic) or a header's national option (1 is German); anything
// else is English. Built once, any thread.
const G0Set& teletextCharset(int charset);

// The code point of a display byte (parity ignored) under a character set value.
char32_t teletextChar(std::uint8_t byte, int charset);
// The 7-bit code of a code point on a Latin page (English), or on a
// Cyrillic page, where Latin letters become their Cyrillic look-alikes;
// 0x3F ('?') when the set has no form for it.
std::uint8_t teletextLatinCode(char32_t code);
std::uint8_t teletextCyrillicCode(char32_t code);

}  // namespace kvn::sdi
