#pragma once
// The seven-segment reader of "Digits" regions: LED boards, LCD panels and
// segment clocks, read without any font. The picture is normalised to 96
// rows, straightened, thresholded, cut into character cells, and each cell
// is matched by which of its seven segments are lit; ':' '-' and '.' too.
// Pure functions of their arguments: any thread, several at once.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvn::ocr {

// 8-bit grey, one byte a pixel, rows packed. A width or height below 1
// holds no bytes but keeps the value given.
struct GreyImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;

    GreyImage() = default;
    GreyImage(std::int32_t w, std::int32_t h, std::uint8_t fill = 0);
    bool isEmpty() const { return width <= 0 || height <= 0; }
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    std::uint8_t& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

struct DigitParams {
    std::int32_t digits = 0;     // the rightmost ones kept; 0 or less: all
    bool dark = false;           // dark segments on a light face: inverted first
    std::int32_t threshold = 0;  // 1..254 fixed (255 and more act as 254); 0 or less: automatic
    double skew = 0.0;           // degrees, + when the tops lean right; clamped to -40..40
    std::int32_t joinGaps = -1;  // closing radius; negative: automatic (2, and 4 too); at most 12
};

// One character, in the normalised picture's coordinates.
struct DigitGlyph {
    std::int32_t x = 0;
    std::int32_t width = 0;
    std::int32_t y = 0;       // sampled box; 0 for ':', '-' and '.'
    std::int32_t height = 0;
    char ch = 0;              // '0'-'9', '-', ':' or '.'
    double confidence = 0.0;  // 0..1
    std::array<float, 7> segments{};  // coverage of a b c d e f g
};

struct DigitRead {
    std::string text;
    double confidence = 0.0;  // lowest confidence of the kept glyphs
    bool empty = true;
    std::int32_t threshold = 0;  // 255: too little contrast to read
    std::int32_t rowTop = 0;
    std::int32_t rowBottom = 0;
    std::vector<DigitGlyph> glyphs;
    GreyImage mask;      // the chosen binary picture (0 / 255), normalised frame
    double scale = 1.0;  // 96 / the given picture's height
    std::int32_t margin = 0;  // blank columns each side for the slant
};

DigitRead readDigits(const GreyImage& picture, const DigitParams& params);
// The slant (a multiple of 0.25 in -20.75..20.75) that makes the digit
// columns sharpest; reads only `dark` and `threshold`. 0 for an empty picture.
double estimateSkew(const GreyImage& picture, const DigitParams& params);
// Otsu's threshold over the pixels valued lo..hi (the lowest on ties);
// (lo + hi) / 2 when there is none.
int otsuThreshold(const GreyImage& picture, int lo, int hi);

// The segment table: the character nearest to seven coverages and its
// confidence.
struct SegmentMatch {
    char ch = 0;
    double confidence = 0.0;
};
SegmentMatch matchSegments(const std::array<float, 7>& coverage);

}  // namespace kvn::ocr
