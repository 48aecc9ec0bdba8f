/*
 * Converts pictures between the three pixel formats row by row, with 8-bit Cb Y Cr Y as the common
 * middle form: a row is brought to that form, then written in the target format. Pictures already
 * in the target format are copied instead, so v210 to v210 keeps all ten bits while v210 to BGRA
 * loses the lowest two. Black takes the same path from one prepared row.
 */
#include "platform/decklink/sim/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kvn::decklink::sim {

namespace {

struct Matrix {
    double kr, kb;
};
// Height alone picks the luma weights: 576 lines give the Rec.601 pair, 720 the Rec.709 pair.
// Green gets what remains to 1.
Matrix matrixFor(std::int32_t height) { return height > 576 ? Matrix{0.2126, 0.0722} : Matrix{0.299, 0.114}; }

// Without the clamp the cast would wrap: luma 255 scales to about 278 and has to end as 255.
std::uint8_t clamp8(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// 8-bit Cb Y Cr Y rows, the meeting point of every conversion.
void v210ToUyvyRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width)
{
    const std::int32_t bytes = width * 2;
    std::int32_t n = 0;
    for (std::int32_t word = 0; n < bytes; ++word) {
        std::uint32_t w;
        std::memcpy(&w, in + word * 4, 4);
        // A word holds three 10-bit components from bit 0 up; the extra shift of 2 drops the low
        // bits, so 64 becomes 16. The count is tested here too because a row can end inside a
        // word.
        for (int c = 0; c < 3 && n < bytes; ++c)
            out[n++] = std::uint8_t(w >> (10 * c + 2));
    }
}

void uyvyToV210Row(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, std::int32_t rowBytes)
{
    const std::int32_t bytes = width * 2;
    // Clears the row's padding as well. rowBytes has to cover the words written below: 1920 pixels
    // are 3840 components, 1280 words, 5120 bytes.
    std::memset(out, 0, std::size_t(rowBytes));
    std::int32_t word = 0;
    for (std::int32_t n = 0; n < bytes; n += 3, ++word) {
        std::uint32_t w = 0;
        for (int c = 0; c < 3 && n + c < bytes; ++c)
            w |= std::uint32_t(in[n + c]) << (10 * c + 2);
        std::memcpy(out + word * 4, &w, 4);
    }
}

void uyvyToBgraRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, Matrix m)
{
    const double kg = 1 - m.kr - m.kb;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* pair = in + (x / 2) * 4;
        const double y = (pair[x % 2 ? 3 : 1] - 16) * 255.0 / 219;
        const double pb = (pair[0] - 128) * 255.0 / 224;
        const double pr = (pair[2] - 128) * 255.0 / 224;
        const double r = y + 2 * (1 - m.kr) * pr;
        const double b = y + 2 * (1 - m.kb) * pb;
        // Solves y = kr*r + kg*g + kb*b for green, so red and blue must come first.
        const double g = (y - m.kr * r - m.kb * b) / kg;
        std::uint8_t* px = out + x * 4;
        px[0] = clamp8(b);
        px[1] = clamp8(g);
        px[2] = clamp8(r);
        px[3] = 255;
    }
}

void bgraToUyvyRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t width, Matrix m)
{
    const double kg = 1 - m.kr - m.kb;
    for (std::int32_t x = 0; x < width; x += 2) {
        double ys[2], cb = 0, cr = 0;
        for (int i = 0; i < 2; ++i) {
            // Two pixels share one Cb and Cr, each adding half. In an odd width the last pixel
            // stands in for its missing partner: at width 5, x = 4 reads pixel 4 twice.
            const std::uint8_t* px = in + std::min(x + i, width - 1) * 4;
            const double r = px[2], g = px[1], b = px[0];
            const double y = m.kr * r + kg * g + m.kb * b;
            ys[i] = y;
            cb += (b - y) / (2 * (1 - m.kb)) / 2;
            cr += (r - y) / (2 * (1 - m.kr)) / 2;
        }
        std::uint8_t* pair = out + (x / 2) * 4;
        pair[0] = clamp8(128 + cb * 224 / 255);
        pair[1] = clamp8(16 + ys[0] * 219 / 255);
        pair[2] = clamp8(128 + cr * 224 / 255);
        pair[3] = clamp8(16 + ys[1] * 219 / 255);
    }
}

}  // namespace

void convertPicture(PixelFormat from, const std::uint8_t* source, std::int32_t sourceRowBytes, PixelFormat to,
                    std::uint8_t* target, std::int32_t targetRowBytes, std::int32_t width, std::int32_t height)
{
    const Matrix m = matrixFor(height);
    // The 4 spare bytes take the full last pair of an odd BGRA row: width 5 writes 12 bytes, not
    // 10.
    std::vector<std::uint8_t> uyvy(std::size_t(width) * 2 + 4);
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint8_t* in = source + std::size_t(row) * std::size_t(sourceRowBytes);
        std::uint8_t* out = target + std::size_t(row) * std::size_t(targetRowBytes);
        if (from == to) {
            std::memcpy(out, in, std::size_t(std::min(sourceRowBytes, targetRowBytes)));
            continue;
        }
        const std::uint8_t* yuv = in;
        if (from == PixelFormat::Yuv10Bit) {
            v210ToUyvyRow(in, uyvy.data(), width);
            yuv = uyvy.data();
        } else if (from == PixelFormat::Bgra8Bit) {
            bgraToUyvyRow(in, uyvy.data(), width, m);
            yuv = uyvy.data();
        }
        switch (to) {
        case PixelFormat::Yuv8Bit: std::memcpy(out, yuv, std::size_t(width) * 2); break;
        case PixelFormat::Yuv10Bit: uyvyToV210Row(yuv, out, width, targetRowBytes); break;
        case PixelFormat::Bgra8Bit: uyvyToBgraRow(yuv, out, width, m); break;
        }
    }
}

void fillBlack(PixelFormat format, std::uint8_t* target, std::int32_t rowBytes, std::int32_t width, std::int32_t height)
{
    std::vector<std::uint8_t> black(std::size_t(width) * 2);
    for (std::size_t i = 0; i < black.size(); i += 2) {
        black[i] = 0x80;
        black[i + 1] = 0x10;
    }
    // Each row goes through as a picture of height 1, which selects Rec.601 whatever the real
    // height; with both chroma values at 128 the weights make no difference.
    for (std::int32_t row = 0; row < height; ++row)
        convertPicture(PixelFormat::Yuv8Bit, black.data(), width * 2, format,
                       target + std::size_t(row) * std::size_t(rowBytes), rowBytes, width, 1);
}

}  // namespace kvn::decklink::sim
