// OSC 1.0 address patterns. A part is matched by carrying the set of address
// positions reachable so far through the pattern's items, one item at a time:
// time is the pattern length times the address part length at worst, with no
// backtracking, whatever "*" and "{...}" a sender puts in.
#include "remote/osc/osc_codec.h"

#include <algorithm>

namespace kvn::osc {
namespace {

// True when `c` is in the set text between "[" and "]" (the "!" already taken off).
bool inSet(std::string_view set, unsigned char c)
{
    // A "-" makes a range only with a character on both sides; in "a-" or "-a" it stands for
    // itself. The bounds may come in either order, so "9-0" takes the same digits as "0-9".
    for (std::size_t k = 0; k < set.size();) {
        if (k + 2 < set.size() && set[k + 1] == '-') {
            const unsigned char a = set[k], b = set[k + 2];
            const unsigned char lo = std::min(a, b), hi = std::max(a, b);
            if (c >= lo && c <= hi)
                return true;
            k += 3;
        } else {
            if (static_cast<unsigned char>(set[k]) == c)
                return true;
            ++k;
        }
    }
    return false;
}

// Cuts before each slash after the first character, so a part keeps its leading slash: "/ch/1"
// gives "/ch" and "/1". A trailing slash adds a part of "/" alone, which matchAddress strips to an
// empty one.
std::vector<std::string_view> parts(std::string_view address)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = address.find('/', start + 1);
        out.push_back(address.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return out;
        start = slash;
    }
}

}  // namespace

bool hasPattern(std::string_view address)
{
    return address.find_first_of("*?[]{}") != std::string_view::npos;
}

bool matchPart(std::string_view pattern, std::string_view address)
{
    const std::size_t n = address.size();
    // live[a] says that the items read so far can use up exactly the first a characters, hence n +
    // 1 slots. For "{a,ab}c" against "abc", live holds 0 at the start, 1 and 2 after the braces,
    // and 3 after "c", which is n: a match.
    std::vector<char> live(n + 1, 0), next(n + 1, 0);
    live[0] = 1;
    std::size_t k = 0;
    while (k < pattern.size()) {
        std::fill(next.begin(), next.end(), 0);
        const char p = pattern[k];
        if (p == '*') {
            while (k < pattern.size() && pattern[k] == '*')
                ++k;
            // A star keeps each live position and reaches every later one, so all from the first
            // live one on are set. This edits live in place; the continue must skip the swap
            // below, which would bring in the zeroed next.
            const auto first = std::find(live.begin(), live.end(), 1);
            std::fill(first, live.end(), 1);
            continue;
        }
        if (p == '[') {
            const std::size_t close = pattern.find(']', k + 1);
            if (close == std::string_view::npos)
                return false;
            std::string_view set = pattern.substr(k + 1, close - k - 1);
            const bool negate = !set.empty() && set[0] == '!';
            if (negate)
                set.remove_prefix(1);
            // An empty set holds no character: "[]" fails here, while "[!]" takes any one
            // character.
            for (std::size_t a = 0; a < n; ++a)
                if (live[a] && inSet(set, static_cast<unsigned char>(address[a])) != negate)
                    next[a + 1] = 1;
            k = close + 1;
        } else if (p == '{') {
            const std::size_t close = pattern.find('}', k + 1);
            if (close == std::string_view::npos)
                return false;
            const std::string_view list = pattern.substr(k + 1, close - k - 1);
            for (std::size_t start = 0;;) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                const std::string_view alt = list.substr(start, comma - start);
                // Alternatives may differ in length, so each marks its own end. An empty one, as
                // in "{a,}", leaves the position where it is.
                for (std::size_t a = 0; a + alt.size() <= n; ++a)
                    if (live[a] && address.substr(a, alt.size()) == alt)
                        next[a + alt.size()] = 1;
                if (comma >= list.size())
                    break;
                start = comma + 1;
            }
            k = close + 1;
        } else {
            for (std::size_t a = 0; a < n; ++a)
                if (live[a] && (p == '?' || address[a] == p))
                    next[a + 1] = 1;
            ++k;
        }
        live.swap(next);
        if (std::find(live.begin(), live.end(), 1) == live.end())
            return false;
    }
    return live[n] != 0;
}

bool matchAddress(std::string_view pattern, std::string_view address)
{
    if (pattern.empty() || address.empty() || pattern[0] != '/' || address[0] != '/')
        return pattern == address;
    const auto want = parts(pattern), have = parts(address);
    if (want.size() != have.size())
        return false;
    for (std::size_t k = 0; k < want.size(); ++k)
        if (!matchPart(want[k].substr(1), have[k].substr(1)))
            return false;
    return true;
}

}  // namespace kvn::osc
