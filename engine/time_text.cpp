// Time texts: the strict reader of countdown times and the lenient one of
// trigger times.
#include "engine/time_text.h"

#include "engine/function_values.h"

#include <cmath>
#include <cstddef>

namespace kvn {

namespace {
// Ten digits of hours are more than any show; longer texts are not times.
constexpr std::size_t kMaxTimeDigits = 10;
}  // namespace

bool readTimeText(std::string_view text, double& milliseconds)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty()) {
        milliseconds = 0;
        return true;
    }
    double total = 0;
    int fields = 0;
    std::size_t at = 0;
    while (true) {
        if (++fields > 3)
            return false;
        // Whole part: at least one digit.
        const std::size_t start = at;
        double whole = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            whole = whole * 10 + (text[at++] - '0');
        if (at == start || at - start > kMaxTimeDigits)
            return false;
        if (fields > 1 && whole >= 60)
            return false;
        if (at == text.size() || text[at] == '.') {
            // The last field, with an optional fraction.
            double fraction = 0;
            if (at < text.size()) {
                double scale = 0.1;
                const std::size_t first = ++at;
                for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < kMaxTimeDigits; ++at) {
                    fraction += (text[at] - '0') * scale;
                    scale /= 10;
                }
                if (at == first || at != text.size() || (fields > 1 && whole + fraction >= 60))
                    return false;
            }
            milliseconds = (total * 60 + whole + fraction) * 1000;
            return true;
        }
        if (text[at] != ':')
            return false;
        total = total * 60 + whole;
        ++at;
    }
}

namespace {
bool isTimeDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number a part begins with (blanks, sign, digits, fraction,
// exponent); none when no digit comes first (so "inf", "nan" and the letters
// of hexadecimal texts are no numbers) or when it is not finite.
std::optional<double> leadingDecimal(std::string_view part)
{
    std::size_t at = 0;
    while (at < part.size() && (part[at] == ' ' || part[at] == '\t'))
        ++at;
    const std::size_t begin = at;
    if (at < part.size() && (part[at] == '+' || part[at] == '-'))
        ++at;
    std::size_t digits = 0;
    for (; at < part.size() && isTimeDigit(part[at]); ++at)
        ++digits;
    if (at < part.size() && part[at] == '.')
        for (++at; at < part.size() && isTimeDigit(part[at]); ++at)
            ++digits;
    if (digits == 0)
        return std::nullopt;
    if (at < part.size() && (part[at] == 'e' || part[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < part.size() && (part[exponent] == '+' || part[exponent] == '-'))
            ++exponent;
        if (exponent < part.size() && isTimeDigit(part[exponent])) {
            while (exponent < part.size() && isTimeDigit(part[exponent]))
                ++exponent;
            at = exponent;
        }
    }
    double number = 0;
    if (!readNumber(part.substr(begin, at - begin), number))
        return std::nullopt;
    return number;
}
}  // namespace

std::optional<double> readLenientTimeText(std::string_view text)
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

double parseTimeText(std::string_view text) { return readLenientTimeText(text).value_or(0.0); }

}  // namespace kvn
