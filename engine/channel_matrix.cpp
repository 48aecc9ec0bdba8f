// Preset texts are scanned by hand in one pass: they come from callers on
// the network and may be long.
#include "engine/channel_matrix.h"

#include "model/api_error.h"
#include "model/text.h"

#include <algorithm>
#include <optional>
#include <string>

namespace kvn {

namespace {

constexpr int kMatrixRowCount = 18;
constexpr int kMatrixColumnCount = 64;
constexpr long long kNumberCap = 1'000'000'000'000LL;  // far above any channel, far below overflow

using MatrixRows = std::vector<std::vector<double>>;

bool isMatrixDigit(char c) { return c >= '0' && c <= '9'; }
bool isMatrixBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The digits from `at` on as a number (capped); `at` moves past them.
long long readMatrixDigits(std::string_view text, std::size_t& at)
{
    long long n = 0;
    for (; at < text.size() && isMatrixDigit(text[at]); ++at)
        n = std::min(n * 10 + (text[at] - '0'), kNumberCap);
    return n;
}

std::size_t skipMatrixBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && isMatrixBlank(text[at]))
        ++at;
    return at;
}

// The first "digits blanks + blanks digits" in the text.
std::optional<std::pair<long long, long long>> findPair(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        if (!isMatrixDigit(text[at])) {
            ++at;
            continue;
        }
        const long long a = readMatrixDigits(text, at);
        // A failed match from this run fails from every later digit of it too.
        std::size_t next = skipMatrixBlanks(text, at);
        if (next >= text.size() || text[next] != '+')
            continue;
        next = skipMatrixBlanks(text, next + 1);
        if (next >= text.size() || !isMatrixDigit(text[next]))
            continue;
        return std::pair(a, readMatrixDigits(text, next));
    }
    return std::nullopt;
}

// "ch", "channel" or "mono", blanks, then only digits: the number.
std::optional<long long> singleChannel(std::string_view text)
{
    for (const std::string_view word : {"channel", "ch", "mono"}) {
        if (!text.starts_with(word))
            continue;
        std::size_t at = skipMatrixBlanks(text, word.size());
        if (at >= text.size() || !isMatrixDigit(text[at]))
            continue;
        const long long n = readMatrixDigits(text, at);
        if (at == text.size())
            return n;
    }
    return std::nullopt;
}

}  // namespace

MatrixRows parseChannelMatrix(std::string_view text)
{
    const std::string name = lower(text);
    if (name.empty() || name == "default" || name == "current")
        return {};

    MatrixRows matrix(kMatrixRowCount, std::vector<double>(kMatrixColumnCount, 0.0));
    const auto everyRow = [&](int column, double gain) {
        for (std::vector<double>& row : matrix)
            row[std::size_t(column)] = gain;
    };
    const auto leftRows = [&](int column) {
        for (std::size_t row = 0; row < matrix.size(); row += 2)
            matrix[row][std::size_t(column)] = 1.0;
    };
    const auto rightRows = [&](int column) {
        for (std::size_t row = 1; row < matrix.size(); row += 2)
            matrix[row][std::size_t(column)] = 1.0;
    };

    if (const auto pair = findPair(name)) {
        const auto [a, b] = *pair;
        if (a < 1 || a > kMatrixColumnCount || b < 1 || b > kMatrixColumnCount)
            throw ApiError("Channel matrix channels must be 1 to 64");
        leftRows(int(a - 1));
        rightRows(int(b - 1));
        return matrix;
    }
    if (name == "mono" || name == "mono mix") {
        everyRow(0, 0.5);
        everyRow(1, 0.5);
    } else if (name == "left") {
        everyRow(0, 1.0);
    } else if (name == "right") {
        everyRow(1, 1.0);
    } else if (name == "swap") {
        leftRows(1);
        rightRows(0);
    } else if (const auto channel = singleChannel(name)) {
        everyRow(int(std::clamp(*channel - 1, 0LL, (long long)kMatrixColumnCount - 1)), 1.0);
    } else {
        return {};
    }
    return matrix;
}

}  // namespace kvn
