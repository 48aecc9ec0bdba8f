/*
 * Reads a picture size from text in one pass: readDecimal moves a shared position past each
 * number, and parseOutputSize checks the "x" between them and then both ranges.
 */
#include "model/output_size.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace kvn {

namespace {
// A decimal number after optional blanks and a sign, as scanf's %d reads it;
// values far beyond any size saturate.
std::optional<std::int64_t> readDecimal(std::string_view text, std::size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const std::size_t digits = at;
    std::int64_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Clamping at every digit keeps the product far below the 64-bit limit; a huge number ends
        // as 1000000000, which the range check refuses.
        value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), 1'000'000'000);
        ++at;
    }
    if (at == digits)
        return std::nullopt;
    return negative ? -value : value;
}

bool inRange(std::int64_t side) { return side >= kMinOutputSide && side <= kMaxOutputSide; }
}  // namespace

std::optional<OutputSize> parseOutputSize(std::string_view text)
{
    std::size_t at = 0;
    const std::optional<std::int64_t> width = readDecimal(text, at);
    // The "x" must be lower case and follow the width directly: "1280x 720" reads, "1280 x720"
    // does not.
    if (!width || at >= text.size() || text[at] != 'x')
        return std::nullopt;
    ++at;
    const std::optional<std::int64_t> height = readDecimal(text, at);
    if (!height || !inRange(*width) || !inRange(*height))
        return std::nullopt;
    return OutputSize{int(*width), int(*height)};
}

OutputSize outputSizeOrDefault(std::string_view text) { return parseOutputSize(text).value_or(OutputSize{}); }

}  // namespace kvn
