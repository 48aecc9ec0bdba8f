#include "model/size_text.h"

#include <climits>

namespace kvn {

namespace {

bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One number from `at` on, as "%d" reads it; none past int's range.
std::optional<int> number(std::string_view text, std::size_t& at)
{
    while (at < text.size() && space(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const std::size_t first = at;
    long long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at++] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (at == first)
        return std::nullopt;
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN)
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::optional<SizeText> readSizeText(std::string_view text)
{
    std::size_t at = 0;
    const std::optional<int> width = number(text, at);
    if (!width || at >= text.size() || text[at] != 'x')
        return std::nullopt;
    ++at;
    const std::optional<int> height = number(text, at);
    if (!height)
        return std::nullopt;
    return SizeText{*width, *height};
}

}  // namespace kvn
