/*
 * Builds video frames in memory from a colour function or from four repeated bytes. The pixel
 * format decides the plane layout: luma with interleaved chroma, three separate planes, or packed
 * 4:2:2 with an optional alpha plane. The samples live in a shared Storage that the frame holds as
 * its owner, so the raw plane pointers stay valid as long as the frame does.
 */
#include "test_pictures.h"

#include <vector>

namespace kvn::test {

namespace {

struct Storage {
    std::vector<std::uint8_t> planes[3];
};

// Here at is a byte offset, not a sample index. Two-byte samples are written low byte first, with
// the code in the high bits when msbAligned: a 10-bit 512 becomes 512 << 6 = 32768, stored as
// 0x00, 0x80.
void put(std::vector<std::uint8_t>& plane, std::size_t at, int value, int bytes, int bitDepth, bool msbAligned)
{
    if (bytes == 1) {
        plane[at] = std::uint8_t(value);
        return;
    }
    const int word = msbAligned ? value << (16 - bitDepth) : value;
    plane[at] = std::uint8_t(word & 0xFF);
    plane[at + 1] = std::uint8_t(word >> 8);
}

}  // namespace

std::shared_ptr<VideoFrame> yuvPicture(int format, int w, int h, const YuvaAt& at, int bitDepth, bool msbAligned)
{
    auto storage = std::make_shared<Storage>();
    auto frame = std::make_shared<VideoFrame>();
    frame->format = format;
    frame->width = w;
    frame->height = h;
    frame->bitDepth = bitDepth;
    frame->msbAligned = msbAligned;
    // Chroma sizes round up, so an odd last column or row still gets a sample: a width of 5 needs
    // 3. Its source position 2 * x never passes w - 1.
    const int cw = (w + 1) / 2;
    const int ch = (h + 1) / 2;
    const int bytes = bitDepth > 8 ? 2 : 1;
    auto& p0 = storage->planes[0];
    auto& p1 = storage->planes[1];
    auto& p2 = storage->planes[2];
    const auto fillLuma = [&] {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                put(p0, std::size_t((y * w + x) * bytes), at(x, y).y, bytes, bitDepth, msbAligned);
    };
    switch (format) {
    case Nv12:
    case YuvSemiPlanar:
        frame->strides[0] = w * bytes;
        frame->strides[1] = cw * 2 * bytes;
        p0.resize(std::size_t(w * h * bytes));
        p1.resize(std::size_t(cw * ch * 2 * bytes));
        fillLuma();
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const Yuva c = at(2 * x, 2 * y);
                // U and V alternate, so a pair takes 2 * bytes and V follows one sample after U.
                put(p1, std::size_t((y * cw + x) * 2 * bytes), c.u, bytes, bitDepth, msbAligned);
                put(p1, std::size_t((y * cw + x) * 2 * bytes + bytes), c.v, bytes, bitDepth, msbAligned);
            }
        break;
    case I420:
    case YuvPlanar:
        frame->strides[0] = w * bytes;
        frame->strides[1] = frame->strides[2] = cw * bytes;
        p0.resize(std::size_t(w * h * bytes));
        p1.resize(std::size_t(cw * ch * bytes));
        p2.resize(std::size_t(cw * ch * bytes));
        fillLuma();
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const Yuva c = at(2 * x, 2 * y);
                put(p1, std::size_t((y * cw + x) * bytes), c.u, bytes, bitDepth, msbAligned);
                put(p2, std::size_t((y * cw + x) * bytes), c.v, bytes, bitDepth, msbAligned);
            }
        break;
    default: { // packed 4:2:2, with an alpha plane for the alpha formats
        const bool yFirst = format == Yuy2;
        frame->strides[0] = cw * 4;
        p0.resize(std::size_t(cw * 4 * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < cw; ++x) {
                const Yuva a = at(2 * x, y);
                // Two pixels share one chroma pair. With an odd width the last pair has no right
                // pixel, so its left one is used again instead of asking for a column outside the
                // picture.
                const Yuva b = at(std::min(2 * x + 1, w - 1), y);
                std::uint8_t* px = &p0[std::size_t((y * cw + x) * 4)];
                if (yFirst) {
                    px[0] = std::uint8_t(a.y), px[1] = std::uint8_t(a.u), px[2] = std::uint8_t(b.y), px[3] = std::uint8_t(a.v);
                } else {
                    px[0] = std::uint8_t(a.u), px[1] = std::uint8_t(a.y), px[2] = std::uint8_t(a.v), px[3] = std::uint8_t(b.y);
                }
            }
        if (format == UyvyAlpha || format == UyvyAlphaPremul) {
            // The alpha plane has full resolution, one byte a pixel, unlike the chroma.
            frame->strides[1] = w;
            p1.resize(std::size_t(w * h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    p1[std::size_t(y * w + x)] = std::uint8_t(at(x, y).a);
        }
    }
    }
    // The pointers are taken only now, since resizing a plane earlier can move its data. Planes
    // the format does not use stay null.
    for (int i = 0; i < 3; ++i)
        frame->planes[i] = storage->planes[i].empty() ? nullptr : storage->planes[i].data();
    frame->owner = storage;
    return frame;
}

std::shared_ptr<VideoFrame> bytesPicture(int format, int w, int h, std::array<std::uint8_t, 4> bytes)
{
    auto storage = std::make_shared<Storage>();
    auto& p0 = storage->planes[0];
    p0.resize(std::size_t(w * h * 4));
    for (std::size_t i = 0; i < p0.size(); ++i)
        p0[i] = bytes[i % 4];
    auto frame = std::make_shared<VideoFrame>();
    frame->format = format;
    frame->width = w;
    frame->height = h;
    frame->planes[0] = p0.data();
    frame->strides[0] = w * 4;
    frame->owner = storage;
    return frame;
}

}  // namespace kvn::test
