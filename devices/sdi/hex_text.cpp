/*
 * Turns bytes into spaced hexadecimal text and reads such text back. Both directions work digit by
 * digit: writing looks up each nibble in one digit table, reading classifies each character as
 * digit, separator or neither. Nothing is kept between calls, and the reader accepts what the
 * writer produces as long as the dump was not cut short.
 */
#include "devices/sdi/hex_text.h"

#include <algorithm>
#include <optional>

namespace kvn::sdi {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool separator(char c)
{
    return c == '\t' || c == ' ' || c == ',' || c == '-' || c == ':';
}

}  // namespace

std::string hexByte(std::uint8_t byte)
{
    return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string hexDump(const Bytes& bytes, std::size_t max)
{
    std::string out;
    const std::size_t shown = std::min(bytes.size(), max);
    // Three characters a byte, plus four for the space and the three UTF-8 bytes of the ellipsis.
    out.reserve(shown * 3 + 4);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            out += ' ';
        out += hexByte(bytes[i]);
    }
    if (bytes.size() > max)
        out += " \u2026";
    return out;
}

Bytes parseHex(std::string_view text, bool* ok)
{
    Bytes out;
    // The first digit of an unfinished byte. Empty is distinct from a digit 0, so the "x" test
    // below matches only right after a lone 0.
    std::optional<int> pending;
    bool good = true;
    for (const char c : text) {
        const int digit = hexDigit(c);
        if (digit >= 0) {
            if (pending) {
                out.push_back(static_cast<std::uint8_t>(*pending * 16 + digit));
                pending.reset();
            } else {
                pending = digit;
            }
        } else if (separator(c)) {
            if (pending)
                out.push_back(static_cast<std::uint8_t>(*pending));
            pending.reset();
        } else if (c == 'x' && pending == 0) {
            pending.reset();  // a 0x prefix
        } else {
            // The pending digit survives a bad character: "1g2" still gives 0x12, with the result
            // marked bad.
            good = false;
        }
    }
    if (pending)
        out.push_back(static_cast<std::uint8_t>(*pending));
    if (ok)
        *ok = good;
    return out;
}

}  // namespace kvn::sdi
