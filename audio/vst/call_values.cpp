/*
 * Small text helpers: one cuts a value at its commas, one reads a leading integer without
 * throwing, and one prints a flushed log line.
 */
#include "audio/vst/call_values.h"

#include <cstdio>
#include <limits>

namespace kvn::vst {

std::vector<std::string> splitValue(std::string_view text, int most)
{
    std::vector<std::string> pieces;
    // Stops one piece short of the limit, because the rest is appended below even when empty: "2,"
    // with a limit of 2 gives "2" and "".
    while (most >= 2 && int(pieces.size()) < most - 1) {
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos)
            break;
        pieces.emplace_back(text.substr(0, comma));
        text.remove_prefix(comma + 1);
    }
    pieces.emplace_back(text);
    return pieces;
}

int toInt(std::string_view text, int fallback)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
        return fallback;
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Checking after each digit keeps the long long from overflowing. One more than the int
        // maximum passes here so that -2147483648 can be read; without the minus sign, the range
        // check below rejects it.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return fallback;
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return fallback;
    return int(value);
}

void logLine(const std::string& text)
{
    std::printf("[vst] %s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace kvn::vst
