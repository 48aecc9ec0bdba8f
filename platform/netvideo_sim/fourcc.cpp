/*
 * Answers size questions about a picture from its four-character code. naturalStride and
 * pictureBytes look the code up in one constant table, whose layout then picks the formula, so a
 * new layout needs a case in pictureBytes as well as a table row. Nothing here keeps state, and an
 * unknown code gives 0.
 */
#include "platform/netvideo_sim/fourcc.h"

namespace kvn::netsim {

namespace {

enum class Layout {
    Packed,         // one plane
    PackedAlpha,    // a 4:2:2 plane, then 8-bit alpha of width bytes a row
    SemiPlanar420,  // luma, then interleaved chroma at half height
    Planar420,      // luma, then two chroma planes of half the stride and height
    Semi422Wide,    // 16-bit luma, then 16-bit interleaved chroma of the same size
    // The two planes of Semi422Wide, then a third of the same size.
    Semi422WideAlpha,
};

struct Row {
    const char* code;
    Layout layout;
    int bytesPerPixel;  // of the first plane
};

constexpr Row kLayouts[] = {
    {"UYVY", Layout::Packed, 2},           {"UYVA", Layout::PackedAlpha, 2}, {"NV12", Layout::SemiPlanar420, 1},
    {"I420", Layout::Planar420, 1},        {"YV12", Layout::Planar420, 1},   {"BGRA", Layout::Packed, 4},
    {"BGRX", Layout::Packed, 4},           {"RGBA", Layout::Packed, 4},      {"RGBX", Layout::Packed, 4},
    {"P216", Layout::Semi422Wide, 2},      {"PA16", Layout::Semi422WideAlpha, 2},
};

const Row* rowOf(std::uint32_t fourcc)
{
    for (const Row& row : kLayouts)
        if (fourccOf(row.code) == fourcc)
            return &row;
    return nullptr;
}

}  // namespace

std::uint32_t fourccOf(std::string_view text)
{
    std::uint32_t code = 0;
    // "NV12" gives 0x3231564E. The cast to eight unsigned bits stops a negative char from filling
    // the higher bytes, and a shorter text leaves them zero.
    for (std::size_t i = 0; i < 4 && i < text.size(); ++i)
        code |= std::uint32_t(std::uint8_t(text[i])) << (8 * i);
    return code;
}

std::string fourccText(std::uint32_t fourcc)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[std::size_t(i)] = char((fourcc >> (8 * i)) & 0xFF);
    return text;
}

int naturalStride(std::uint32_t fourcc, int width)
{
    const Row* row = rowOf(fourcc);
    if (!row)
        return 0;
    // Two pixels share four bytes here, so an odd width is rounded up to a whole pair: width 5
    // gives 12, not 10.
    if ((row->layout == Layout::Packed || row->layout == Layout::PackedAlpha) && row->bytesPerPixel == 2)
        return (width + 1) / 2 * 4;
    return width * row->bytesPerPixel;
}

std::size_t pictureBytes(std::uint32_t fourcc, int width, int height, int stride)
{
    const Row* row = rowOf(fourcc);
    if (!row || width <= 0 || height <= 0 || stride <= 0)
        return 0;
    const std::size_t s = std::size_t(stride);
    const std::size_t h = std::size_t(height);
    // Rounded up so that the last row of an odd height has chroma too: 3 rows give 2.
    const std::size_t halfHeight = (h + 1) / 2;
    switch (row->layout) {
    case Layout::Packed:
        return s * h;
    case Layout::PackedAlpha:
        // Alpha rows are width bytes whatever the stride: 4 by 2 with stride 8 takes 16 + 8 = 24.
        return s * h + std::size_t(width) * h;
    case Layout::SemiPlanar420:
        return s * h + s * halfHeight;
    case Layout::Planar420:
        return s * h + 2 * (s / 2) * halfHeight;
    case Layout::Semi422Wide:
        return 2 * s * h;
    case Layout::Semi422WideAlpha:
        return 3 * s * h;
    }
    return 0;
}

}  // namespace kvn::netsim
