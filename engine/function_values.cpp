// Number and value-text steps shared by the function families.
#include "engine/function_values.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kvn {

NumberText readNumberText(std::string_view text, double& out)
{
    if (text.empty())
        return NumberText::None;
    // strtod needs a terminated text and reads "." whatever the locale's
    // decimal point only in the C locale: parse by hand-fed C-locale strtod.
    std::string copy(text);
    // "1,5" reads as 1.5, but "50,200" also reads as 50.2, so a list must be split first.
    std::replace(copy.begin(), copy.end(), ',', '.');
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, cLocale);
    if (end == copy.c_str())
        return NumberText::None;
    // Overflow such as "1e400" comes back as infinity and stops here, leaving out untouched.
    if (!std::isfinite(value))
        return NumberText::NotFinite;
    out = value;
    return NumberText::Finite;
}

bool readNumber(std::string_view text, double& out) { return readNumberText(text, out) == NumberText::Finite; }

double numberOr(std::string_view text, double fallback)
{
    double value = 0;
    return readNumber(text, value) ? value : fallback;
}

int saturatingInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined: 3e9 gives 2147483647, -2.7 gives -2.
    return int(std::clamp(std::trunc(value), lo, hi));
}

double applyValueText(double current, std::string_view text, double minimum, double maximum)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A relative text without a number leaves the value as it was.
    double step = 0;
    double result = current;
    if (text.size() >= 2 && (text.starts_with("+=") || text.starts_with("-="))) {
        // Drops the "=" and keeps the sign, so "-=5" becomes "-5" and is added; "+=-5" becomes
        // "+-5", which is unreadable and changes nothing.
        const std::string relative = std::string(1, text[0]) + std::string(text.substr(2));
        if (readNumber(relative, step))
            result = current + step;
    } else if (text.size() >= 2 && (text[0] == '+' || (text[0] == '-' && minimum >= 0))) {
        // "-5" comes here only if minimum is not negative: 20 becomes 15. With minimum -100 the
        // branch below sets -5 instead.
        if (readNumber(text, step))
            result = current + step;
    } else {
        result = numberOr(text, current);
    }
    // Also pulls a current value outside the range into it when the text is unreadable.
    return std::clamp(result, minimum, maximum);
}

std::vector<std::string> splitText(std::string_view text, char delimiter)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Stops once start reaches the end, so "a,,b," gives "a", "" and "b".
    while (start < text.size()) {
        const std::size_t end = text.find(delimiter, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            break;
        }
        fields.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

}  // namespace kvn
