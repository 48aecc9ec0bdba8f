/*
 * Reads a device channel choice from free text. parseChannelSpec looks for a pair, then for a lone
 * number, and turns the digits into a 0-based index; text without a usable number gives the
 * default selection. The digits stay views into the caller's text, so nothing is copied.
 */
#include "audio/channel_selection.h"

#include <cstdint>

namespace kvn {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct Found {
    bool found = false;
    std::string_view digits;
};

// The first "digits blanks + blanks digit" anywhere in the text.
Found findPair(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A later start in the same digit run would meet the same text after it, so only run
        // starts are tried.
        if (!isDigit(s[i]) || (i > 0 && isDigit(s[i - 1])))
            continue;
        std::size_t end = i;
        while (end < s.size() && isDigit(s[end]))
            ++end;
        std::size_t at = end;
        while (at < s.size() && isBlank(s[at]))
            ++at;
        if (at >= s.size() || s[at] != '+')
            continue;
        ++at;
        while (at < s.size() && isBlank(s[at]))
            ++at;
        if (at < s.size() && isDigit(s[at]))
            return {true, s.substr(i, end - i)};
    }
    return {};
}

Found findNumber(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!isDigit(s[i]))
            continue;
        std::size_t end = i;
        while (end < s.size() && isDigit(s[end]))
            ++end;
        return {true, s.substr(i, end - i)};
    }
    return {};
}

// The channel number, or −1 when it is beyond kMaxChannelNumber.
int channelNumber(std::string_view digits)
{
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Checking after each digit stops a long run before value can overflow.
        if (value > kMaxChannelNumber)
            return -1;
    }
    return int(value);
}

}  // namespace

ChannelSelection parseChannelSpec(std::string_view selection)
{
    // The pair has to be tried first: findNumber would also accept "3 + 4" and make it a single
    // channel.
    Found number = findPair(selection);
    bool single = false;
    if (!number.found) {
        number = findNumber(selection);
        single = number.found;
    }
    if (!number.found)
        return {};
    const int n = channelNumber(number.digits);
    if (n < 0)
        return {};
    // "5" gives {4, true} and "3 + 4" gives {2, false}; a 0 shares index 0 with channel 1.
    return {n > 0 ? n - 1 : 0, single};
}

}  // namespace kvn
