/*
 * Implements the byte-wise text helpers: ASCII case, trimming, number reading, display and
 * cutting. Bytes outside ASCII pass through the case helpers unchanged, so UTF-8 text stays intact
 * and the result never depends on the locale.
 */
#include "model/text.h"

#include <climits>

namespace kvn {

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = upperAscii(c);
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<int> readDecimal(std::string_view text, std::size_t& at, bool* overflow)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (at < text.size() && space(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const std::size_t first = at;
    long long value = 0;
    bool over = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Holding the value at INT_MAX keeps the next multiplication within long long, while the
        // loop still consumes the remaining digits: "3000000000" reads as 2147483647.
        if (value > INT_MAX) {
            value = INT_MAX;
            over = true;
        }
    }
    // Here `at` has already passed white space and a sign, and `overflow` is not written.
    if (at == first)
        return std::nullopt;
    if (overflow)
        *overflow = over;
    return static_cast<int>(negative ? -value : value);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool endsWithIgnoreCase(std::string_view text, std::string_view suffix)
{
    // The size test comes first because the subtraction would wrap for a longer suffix.
    return text.size() >= suffix.size() && equalsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string shownText(std::string_view text)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string shown;
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes do not turn negative and pass for control characters.
        const auto byte = (unsigned char)c;
        if (byte < 0x20 || byte == 0x7f)
            shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        else
            shown += c;
    }
    return shown;
}

bool cutToBytes(std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return false;
    // text[end] is the first byte dropped. With a two-byte letter at indexes 3 and 4, a cut to 4
    // backs up to 3 and drops the whole letter.
    std::size_t end = bytes;
    // Back over continuation bytes to the start of the sequence cut through.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return true;
}

}  // namespace kvn
