/*
 * Converts one code point per loop pass and has no error return, so damaged input shows only in
 * the text that comes out.
 */
#include "devices/sdi/utf32.h"

namespace kvn::sdi {

std::u32string utf8ToUtf32(std::string_view utf8)
{
    std::u32string out;
    // The byte count is an upper bound: each pass uses at least one byte and appends at most one
    // character.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i++]);
        if (lead < 0x80) {
            out += char32_t(lead);
            continue;
        }
        if (lead < 0xC0)
            continue;  // a stray continuation byte
        // The lead byte gives both the length and the first bits: for E2 82 AC, more is 2 and code
        // goes 0x2, 0x82, 0x20AC.
        const int more = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t code = lead & (lead < 0xE0 ? 0x1F : lead < 0xF0 ? 0x0F : 0x07);
        for (int k = 0; k < more && i < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3F);
        out += code;
    }
    return out;
}

std::string utf32ToUtf8(std::u32string_view utf32)
{
    std::string out;
    out.reserve(utf32.size());
    for (char32_t c : utf32) {
        // Replaced before the length is chosen, so U+FFFD takes the three-byte branch and becomes
        // EF BF BD.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace kvn::sdi
