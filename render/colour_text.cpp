/*
 * Turns a hex colour text into three floats by dropping a leading '#', doubling the short form's
 * digits and splitting one 24-bit number into bytes.
 */
#include "render/colour_text.h"

#include <string>

namespace kvn {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::array<float, 3> colourFromText(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    std::string digits(text);
    // "1af" becomes "11aaff".
    if (digits.size() == 3)
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    if (digits.size() < 6 || hexValue(digits[0]) < 0)
        return {0, 0, 0};
    // The first six characters as one number, as far as they are hex digits.
    unsigned value = 0;
    // Stops at the first other character without padding: "12x456" gives 0x12, so red and green
    // are 0 and blue is 18/255.
    for (int i = 0; i < 6 && hexValue(digits[i]) >= 0; ++i)
        value = value * 16 + unsigned(hexValue(digits[i]));
    return {float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f, float(value & 0xFF) / 255.0f};
}

}  // namespace kvn
