#include "replay/jpeg_colours.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace kvn {

namespace {

constexpr std::string_view kLimitedMark = "CS=ITU601";
constexpr std::size_t kSearchBytes = 512;  // the mark sits among the first segments

// BT.709 to BT.601 on limited-range codes (luma 219, chroma 224 steps):
// through R'G'B' = M709^-1 (Y, Pb, Pr), then M601. Grey stays grey, so luma
// keeps its own weight 1 and chroma takes no luma.
struct Matrix {
    int yCb, yCr, cbCb, cbCr, crCb, crCr;  // x 65536
};

constexpr Matrix matrix()
{
    constexpr double kr709 = 0.2126, kb709 = 0.0722, kr601 = 0.299, kb601 = 0.114;
    constexpr double kg709 = 1 - kr709 - kb709, kg601 = 1 - kr601 - kb601;
    // R, G and B of a unit Pb and of a unit Pr (luma 0) under BT.709.
    constexpr double rPr = 2 * (1 - kr709), bPb = 2 * (1 - kb709);
    constexpr double gPb = -bPb * kb709 / kg709, gPr = -rPr * kr709 / kg709;
    constexpr double yPb = kg601 * gPb + kb601 * bPb;  // the BT.601 luma of each
    constexpr double yPr = kr601 * rPr + kg601 * gPr;
    constexpr double luma = 219.0 / 224.0;  // chroma steps to luma steps
    const auto fixed = [](double v) { return int(v * 65536 + (v < 0 ? -0.5 : 0.5)); };
    return {fixed(yPb * luma),
            fixed(yPr * luma),
            fixed((bPb - yPb) / (2 * (1 - kb601))),
            fixed(-yPr / (2 * (1 - kb601))),
            fixed(-yPb / (2 * (1 - kr601))),
            fixed((rPr - yPr) / (2 * (1 - kr601)))};
}

constexpr Matrix kBt709To601 = matrix();

std::uint8_t byte(int v) { return std::uint8_t(std::clamp(v, 0, 255)); }

// One row of chroma pairs into the two chroma planes, and each pair's luma
// shift for both of its columns.
void chromaRow(const std::uint8_t* __restrict pairs, int samples, std::int16_t* __restrict shift,
               std::uint8_t* __restrict cb, std::uint8_t* __restrict cr)
{
    constexpr Matrix m = kBt709To601;
    for (int x = 0; x < samples; ++x) {
        const int u = pairs[2 * x] - 128, v = pairs[2 * x + 1] - 128;
        const auto s = std::int16_t((m.yCb * u + m.yCr * v + 32768) >> 16);
        shift[2 * x] = s;
        shift[2 * x + 1] = s;
        cb[x] = byte(128 + ((m.cbCb * u + m.cbCr * v + 32768) >> 16));
        cr[x] = byte(128 + ((m.crCb * u + m.crCr * v + 32768) >> 16));
    }
}

// One luma row moved by the shifts.
void lumaRow(const std::uint8_t* __restrict in, const std::int16_t* __restrict shift, std::uint8_t* __restrict out,
             int width)
{
    for (int x = 0; x < width; ++x)
        out[x] = byte(in[x] + shift[x]);
}

}  // namespace

void nv12Bt709ToI420Bt601(const std::uint8_t* luma, const std::uint8_t* chroma, int width, int height,
                          std::uint8_t* y, int yStride, std::uint8_t* cb, int cbStride, std::uint8_t* cr,
                          int crStride)
{
    std::vector<std::int16_t> shift(std::size_t(std::max(width, 0)) + 1);
    for (int row = 0; row < height / 2; ++row) {
        chromaRow(chroma + std::ptrdiff_t(row) * width, width / 2, shift.data(), cb + std::ptrdiff_t(row) * cbStride,
                  cr + std::ptrdiff_t(row) * crStride);
        for (int line = 2 * row; line < 2 * row + 2; ++line)
            lumaRow(luma + std::ptrdiff_t(line) * width, shift.data(), y + std::ptrdiff_t(line) * yStride, width);
    }
}

bool jpegMarkedLimited(const std::vector<std::uint8_t>& jpeg)
{
    const std::size_t n = std::min(jpeg.size(), kSearchBytes);
    const std::string_view head(reinterpret_cast<const char*>(jpeg.data()), n);
    return head.find(kLimitedMark) != std::string_view::npos;
}

std::vector<std::uint8_t> withLimitedRangeMark(const std::vector<std::uint8_t>& jpeg)
{
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpegMarkedLimited(jpeg))
        return jpeg;
    // A comment segment: FF FE, its length (the two length bytes, the text
    // and its ending NUL), the text.
    const std::size_t length = 2 + kLimitedMark.size() + 1;
    std::vector<std::uint8_t> out;
    out.reserve(jpeg.size() + 2 + length);
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, 0xFE, std::uint8_t(length >> 8), std::uint8_t(length & 0xFF)});
    out.insert(out.end(), kLimitedMark.begin(), kLimitedMark.end());
    out.push_back(0);
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

}  // namespace kvn
