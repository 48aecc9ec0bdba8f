#pragma once
// The production picture size of the display settings ("1280x720").
#include <optional>
#include <string_view>

namespace kvn {

struct OutputSize {
    int width = 1920;
    int height = 1080;

    bool operator==(const OutputSize&) const = default;
};

// Each side from 16 to 8192 pixels.
inline constexpr int kMinOutputSide = 16;
inline constexpr int kMaxOutputSide = 8192;

// "<width>x<height>" (blanks and a sign before each number, anything after
// the height ignored); none when it does not read or a side is out of range.
std::optional<OutputSize> parseOutputSize(std::string_view text);
// The size, or 1920 x 1080 when the text gives none.
OutputSize outputSizeOrDefault(std::string_view text);

}  // namespace kvn
