// Time texts of the clock functions: "90", "12.5", "1:30", "1:02:03",
// "1h 30m", "2m 10s", "45S", with an optional sign. Read by hand rather than
// by a regular expression: the caller's text may be any length.
#include "model/api_error.h"
#include "sources/generated/params.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string_view>
#include <vector>

namespace kvn::gen {
namespace {

locale_t timeLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A reader over the text after the sign.
struct TimeReader {
    std::string_view text;
    std::size_t at = 0;

    bool atEnd() const { return at == text.size(); }

    std::size_t digits(std::size_t from) const
    {
        std::size_t end = from;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        return end - from;
    }

    // \d+ (\.\d+)? when `fraction`, else \d+; at most `maxDigits` whole digits
    // (0: any). The number's text, or none (and `at` unchanged).
    std::optional<std::string_view> number(bool fraction, std::size_t maxDigits = 0)
    {
        const std::size_t whole = digits(at);
        if (whole == 0 || (maxDigits && whole > maxDigits))
            return std::nullopt;
        std::size_t end = at + whole;
        if (fraction && end < text.size() && text[end] == '.') {
            if (const std::size_t tail = digits(end + 1))
                end += 1 + tail;
        }
        const std::string_view found = text.substr(at, end - at);
        at = end;
        return found;
    }

    bool take(char c)
    {
        if (at < text.size() && std::tolower(static_cast<unsigned char>(text[at])) == c) {
            ++at;
            return true;
        }
        return false;
    }

    void skipSpaces()
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    }
};

double decimal(std::string_view digits)
{
    const std::string copy(digits);
    return strtod_l(copy.c_str(), nullptr, timeLocale());
}

// "90", "1:30" or "1:02:03"; none when the text is none of them.
std::optional<double> colonForm(std::string_view text)
{
    TimeReader reader{text};
    std::vector<std::string_view> parts;
    const auto first = reader.number(true);
    if (!first)
        return std::nullopt;
    parts.push_back(*first);
    while (!reader.atEnd() && parts.size() < 3) {
        // Only the last part may carry a fraction.
        if (parts.back().find('.') != std::string_view::npos || !reader.take(':'))
            return std::nullopt;
        const auto next = reader.number(true, 2);
        if (!next)
            return std::nullopt;
        parts.push_back(*next);
    }
    if (!reader.atEnd())
        return std::nullopt;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].find('.') != std::string_view::npos)
            return std::nullopt;
    }
    double seconds = 0;
    for (const std::string_view part : parts)
        seconds = seconds * 60 + decimal(part);
    return seconds;
}

// "1h 30m 5s" in any case, each part optional but one at least.
std::optional<double> unitForm(std::string_view text)
{
    TimeReader reader{text};
    double seconds = 0;
    bool any = false;
    const auto part = [&](char unit, bool fraction, double scale) {
        const std::size_t start = reader.at;
        if (const auto value = reader.number(fraction); value && reader.take(unit)) {
            seconds += decimal(*value) * scale;
            any = true;
            return;
        }
        reader.at = start;
    };
    part('h', false, 3600);
    reader.skipSpaces();
    part('m', false, 60);
    reader.skipSpaces();
    part('s', true, 1);
    if (!any || !reader.atEnd())
        return std::nullopt;
    return seconds;
}

}  // namespace

double parseTime(const std::string& text)
{
    std::string_view rest = text;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    if (rest.empty())
        throw ApiError("Missing time value");
    double sign = 1;
    if (rest.front() == '-' || rest.front() == '+') {
        sign = rest.front() == '-' ? -1 : 1;
        rest.remove_prefix(1);
    }
    std::optional<double> seconds = colonForm(rest);
    if (!seconds)
        seconds = unitForm(rest);
    // Hundreds of digits read as infinity: not a time either.
    if (!seconds || !std::isfinite(*seconds))
        throw ApiError("Invalid time value: " + text);
    return *seconds * sign;
}

}  // namespace kvn::gen
