// The Value readers of the presenter's functions: decimal numbers only
// (digits, one point, an exponent), never "nan", "inf" or hexadecimal, and
// never beyond the int range, so no count a caller sends can overflow.
#include "production/presenter/score_functions.h"
#include "production/presenter/score_values.h"

#include "model/api_error.h"
#include "model/text.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace kvn::presenter {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Scans the text by hand to find where the number ends, and only then lets from_chars convert
// exactly that stretch. "0x10" therefore reads as 0 with one character used.
std::optional<double> decimalPrefix(std::string_view text, std::size_t* used)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    // Counts digits on both sides of the point, so "5." and ".5" pass, while ".", "-" and "nan"
    // give none.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        // The exponent is taken only when a digit follows: "5e" reads as 5 and leaves the "e"
        // unread.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    std::string_view number = text.substr(start, i - start);
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);  // from_chars takes no plus sign
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number too large for a double, such as 1e999, ends here as none.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        return std::nullopt;
    if (used)
        *used = i;
    return value;
}

std::optional<double> boundedPrefix(std::string_view text, double bound, std::size_t* used)
{
    const std::optional<double> value = decimalPrefix(text, used);
    if (!value || std::fabs(*value) > bound)
        return std::nullopt;
    return value;
}

// Empty text gives the fallback. Only the start must be a number, so "12 pts" gives 12. Halves
// round away from zero: 2.5 gives 3 and -2.5 gives -3.
int intValue(std::string_view text, int fallback)
{
    if (text.empty())
        return fallback;
    const std::optional<double> value = decimalPrefix(text, nullptr);
    const double rounded = value ? std::round(*value) : 0;
    // The range is checked on the double, because converting an out-of-range double to int is
    // undefined.
    if (!value || rounded > double(INT_MAX) || rounded < double(INT_MIN))
        throw ApiError("Invalid value: " + std::string(text));
    return int(rounded);
}

// A leading sign means a change and "=" a fixed value. With current 10, "+5" gives 15, "5" gives 5
// and "=-5" gives -5; blank text gives the fallback.
double relativeValue(std::string_view text, double current, double fallback)
{
    std::string_view rest = trimmed(text);
    if (rest.empty())
        return fallback;
    const bool absolute = rest.front() == '=';
    if (absolute)
        rest.remove_prefix(1);
    std::size_t used = 0;
    const std::optional<double> value = boundedPrefix(rest, double(INT_MAX), &used);
    // The whole text must be the number, unlike in intValue: "5x" throws, and so does "=" alone.
    if (!value || used != rest.size())
        throw ApiError("Invalid value: " + std::string(text));
    // Trimmed again because white space may follow the "=". A number was read from it, so front()
    // has a character to look at.
    const std::string_view number = trimmed(rest);
    const bool relative = !absolute && (number.front() == '+' || number.front() == '-');
    return relative ? current + *value : *value;
}

}  // namespace kvn::presenter
