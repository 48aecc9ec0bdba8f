// Time texts of triggers, countdowns and the title editor.
#include "engine/time_text.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kvn {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number a part begins with (blanks, sign, digits, fraction,
// exponent), read in the C locale; none when no digit comes first, so
// "inf", "nan" and the letters of hexadecimal texts are no numbers.
std::optional<double> leadingDecimal(std::string_view part)
{
    std::size_t at = 0;
    while (at < part.size() && (part[at] == ' ' || part[at] == '\t'))
        ++at;
    const std::size_t begin = at;
    if (at < part.size() && (part[at] == '+' || part[at] == '-'))
        ++at;
    std::size_t digits = 0;
    for (; at < part.size() && isDigit(part[at]); ++at)
        ++digits;
    if (at < part.size() && part[at] == '.')
        for (++at; at < part.size() && isDigit(part[at]); ++at)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    if (at < part.size() && (part[at] == 'e' || part[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < part.size() && (part[exponent] == '+' || part[exponent] == '-'))
            ++exponent;
        if (exponent < part.size() && isDigit(part[exponent])) {
            while (exponent < part.size() && isDigit(part[exponent]))
                ++exponent;
            at = exponent;
        }
    }
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const std::string number(part.substr(begin, at - begin));
    return strtod_l(number.c_str(), nullptr, cLocale);
}
}  // namespace

std::optional<double> readTimeText(std::string_view text)
{
    if (text.empty())
        return 0.0;
    double total = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(':', start);
        const std::optional<double> part = leadingDecimal(text.substr(start, end - start));
        if (!part)
            return std::nullopt;
        total = total * 60 + *part;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (!std::isfinite(total * 1000))
        return std::nullopt;
    return total * 1000;
}

double parseTimeText(std::string_view text) { return readTimeText(text).value_or(0.0); }

}  // namespace kvn
