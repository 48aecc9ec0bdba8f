// Written by hand rather than with regular expressions: the texts come from
// CSV files and editors, and a hand parser is linear in them.
#include "production/showctl/time_texts.h"

#include "model/text.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace kvn::showctl {

namespace {

// A million hours, in ms: beyond it every conversion to whole seconds stays
// far inside 64 bits.
constexpr double kMaxTextMs = 3.6e12;

// Plain comparisons do not depend on the locale and are defined for negative char values, which
// std::isdigit is not.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads a run of digits at `pos` as a double; none when there is no digit.
std::optional<double> digits(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos;
    // A double, so that a very long run of digits grows towards infinity instead of overflowing an
    // integer.
    double value = 0;
    while (pos < text.size() && isDigit(text[pos]))
        value = value * 10 + (text[pos++] - '0');
    return pos == start ? std::nullopt : std::optional<double>(value);
}

// 1 or 2 digits ending the field at `pos`.
std::optional<double> shortField(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos;
    const auto value = digits(text, pos);
    // The length is limited, not the value: "75" passes and "075" fails. `pos` has moved past the
    // digits even on failure, so a caller must give up then.
    return value && pos - start <= 2 ? value : std::nullopt;
}

void skipSpaces(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && isSpace(text[pos]))
        ++pos;
}

bool take(std::string_view text, std::size_t& pos, std::string_view word)
{
    // `pos` must not exceed the text's size, or substr throws; at the very end it yields an empty
    // piece, which matches no word.
    if (text.substr(pos, word.size()) != word)
        return false;
    pos += word.size();
    return true;
}

// "h:mm:ss" or "m:ss".
std::optional<double> clockForm(std::string_view text)
{
    std::size_t pos = 0;
    double fields[3];
    int count = 0;
    const auto first = digits(text, pos);
    if (!first)
        return std::nullopt;
    fields[count++] = *first;
    while (pos < text.size() && count < 3) {
        if (text[pos] != ':')
            return std::nullopt;
        ++pos;
        const auto next = shortField(text, pos);
        if (!next)
            return std::nullopt;
        fields[count++] = *next;
    }
    // Refuses a fourth field, as in "1:2:3:4", and leaves a lone "90" to secondsForm. "1:02:03"
    // gives 3600 + 120 + 3 = 3723.
    if (pos != text.size() || count < 2)
        return std::nullopt;
    return count == 3 ? fields[0] * 3600 + fields[1] * 60 + fields[2] : fields[0] * 60 + fields[1];
}

// "90", "12.5", "12.5 s".
std::optional<double> secondsForm(std::string_view text)
{
    std::size_t pos = 0;
    auto whole = digits(text, pos);
    if (!whole)
        return std::nullopt;
    double value = *whole;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        double scale = 0.1;
        const std::size_t start = pos;
        for (; pos < text.size() && isDigit(text[pos]); ++pos, scale /= 10)
            value += (text[pos] - '0') * scale;
        // A point needs a digit after it: "12." is refused.
        if (pos == start)
            return std::nullopt;
    }
    skipSpaces(text, pos);
    if (pos < text.size() && text[pos] == 's')
        ++pos;
    return pos == text.size() ? std::optional<double>(std::round(value)) : std::nullopt;
}

// "1h 30m", "2 min 5 sec": each unit at most once, in that order.
std::optional<double> unitsForm(std::string_view text)
{
    // `longer` is what may follow the letter in the written-out unit; hours have none, so "1 hr"
    // is refused.
    struct Unit {
        char letter;
        std::string_view longer;
        double seconds;
    };
    constexpr Unit kUnits[] = {{'h', "", 3600}, {'m', "in", 60}, {'s', "ec", 1}};
    std::size_t pos = 0;
    double total = 0;
    int next = 0;
    bool any = false;
    while (pos < text.size()) {
        skipSpaces(text, pos);
        if (pos == text.size())
            break;
        const auto number = digits(text, pos);
        if (!number)
            return std::nullopt;
        skipSpaces(text, pos);
        // `next` only moves forward, which enforces the order and the single use: "1h 30s" skips
        // minutes, while "5s 2m" runs out of units. A number without a unit, as in "1h 30", ends
        // here too.
        while (next < 3 && (pos >= text.size() || text[pos] != kUnits[next].letter))
            ++next;
        if (next == 3)
            return std::nullopt;
        ++pos;
        // The result is ignored because the ending is optional. For "2mi" the "i" stays behind and
        // fails as a missing number on the next turn.
        if (!kUnits[next].longer.empty())
            take(text, pos, kUnits[next].longer);
        total += *number * kUnits[next].seconds;
        ++next;
        any = true;
    }
    return any ? std::optional<double>(total) : std::nullopt;
}

}  // namespace

std::string durationText(double ms, bool plus)
{
    if (std::isnan(ms))
        ms = 0;
    // Capped before the cast, since converting an infinite or too large double to an integer is
    // undefined.
    const double magnitude = std::min(std::fabs(ms), kMaxTextMs);
    const auto s = static_cast<std::int64_t>(std::floor(magnitude / 1000));
    char text[40];
    if (s < 3600)
        std::snprintf(text, sizeof text, "%02d:%02d", int(s / 60), int(s % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(s / 3600), int(s / 60 % 60),
                      int(s % 60));
    // Tested on whole seconds, so -400 ms reads "00:00" without a sign.
    if (s > 0 && ms < 0)
        return "-" + std::string(text);
    if (s > 0 && plus)
        return "+" + std::string(text);
    return text;
}

std::string durationTextCeil(double ms)
{
    // 200 ms becomes 1000. Negative values skip this and lose their fraction in durationText:
    // -1500 gives "-00:01". NaN fails the comparison and is handled there.
    if (ms > 0)
        ms = std::ceil(std::min(ms, kMaxTextMs) / 1000) * 1000;
    return durationText(ms, false);
}

double parseDuration(std::string_view input)
{
    std::size_t begin = 0, end = input.size();
    while (begin < end && isSpace(input[begin]))
        ++begin;
    while (end > begin && isSpace(input[end - 1]))
        --end;
    // The forms compare with lower-case letters only, so "1H 30M" depends on this step.
    const std::string text = lower(input.substr(begin, end - begin));
    if (text.empty())
        return -1;
    // Each form must use up the whole text, and the first that does wins. None accepts a sign, so
    // -1 cannot be a parsed result.
    for (auto form : {&clockForm, &secondsForm, &unitsForm})
        if (const auto seconds = form(text))
            return *seconds;
    return -1;
}

}  // namespace kvn::showctl
