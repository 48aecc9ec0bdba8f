/*
 * Turns one captured buffer into a VideoFrame with memory of its own. toVideoFrame is the gate: it
 * turns away unusable geometry and buffers shorter than the format's rows, then picks a copy by
 * pixel type. YUV types go through copyRows, RGB rows are copied one at a time so that they can be
 * flipped, and V210 goes to unpackV210, which relies on the check already made. Colour space and
 * range are set once, after the branches.
 */
#include "sources/capture/picture_conversion.h"

#include "sources/copy_rows.h"

#include <algorithm>
#include <cstring>

namespace kvn {

namespace {

// Builds the word from single bytes, lowest first, so neither host byte order nor the alignment of
// p matters.
std::uint32_t word(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

std::shared_ptr<VideoFrame> unpackV210(const unsigned char* data, const Fmt& fmt)
{
    const int w = fmt.width, h = fmt.height;
    // Rounds up, because the last pixel of an odd width still needs its chroma: width 7 gives 4
    // samples.
    const std::size_t c = std::size_t(w + 1) / 2;
    const std::size_t lumaRow = std::size_t(w) * 2, chromaRow = c * 2;
    const std::size_t size = (lumaRow + chromaRow * 2) * std::size_t(h);
    auto buffer = VideoFrame::takeBuffer(size);
    auto frame = VideoFrame::create();
    frame->format = PixFmt::YuvPlanar;
    frame->width = w;
    frame->height = h;
    frame->bitDepth = 10;
    frame->msbAligned = false;
    frame->chromaShiftX = 1;
    frame->chromaShiftY = 0;
    frame->planes[0] = buffer.get();
    frame->planes[1] = buffer.get() + lumaRow * std::size_t(h);
    frame->planes[2] = frame->planes[1] + chromaRow * std::size_t(h);
    frame->strides[0] = std::int32_t(lumaRow);
    frame->strides[1] = frame->strides[2] = std::int32_t(chromaRow);
    frame->owner = std::move(buffer);

    const int fullBlocks = w / 6;
    // Counts a cut block as well. Width 1280 gives 213 full blocks and 214 in all; width 1278
    // gives 213 for both, so its rows have no tail.
    const int blocks = (w - 1) / 6 + 1;
    for (int r = 0; r < h; ++r) {
        const unsigned char* src = data + std::size_t(r) * std::size_t(fmt.stride);
        auto* y = reinterpret_cast<std::uint16_t*>(frame->planes[0] + std::size_t(r) * lumaRow);
        auto* u = reinterpret_cast<std::uint16_t*>(frame->planes[1] + std::size_t(r) * chromaRow);
        auto* v = reinterpret_cast<std::uint16_t*>(frame->planes[2] + std::size_t(r) * chromaRow);
        // Whole blocks: Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5.
        for (int b = 0; b < fullBlocks; ++b, src += 16, y += 6, u += 3, v += 3) {
            const std::uint32_t w0 = word(src), w1 = word(src + 4), w2 = word(src + 8), w3 = word(src + 12);
            u[0] = std::uint16_t(w0 & 0x3FF);
            y[0] = std::uint16_t((w0 >> 10) & 0x3FF);
            v[0] = std::uint16_t((w0 >> 20) & 0x3FF);
            y[1] = std::uint16_t(w1 & 0x3FF);
            u[1] = std::uint16_t((w1 >> 10) & 0x3FF);
            y[2] = std::uint16_t((w1 >> 20) & 0x3FF);
            v[1] = std::uint16_t(w2 & 0x3FF);
            y[3] = std::uint16_t((w2 >> 10) & 0x3FF);
            u[2] = std::uint16_t((w2 >> 20) & 0x3FF);
            y[4] = std::uint16_t(w3 & 0x3FF);
            v[2] = std::uint16_t((w3 >> 10) & 0x3FF);
            y[5] = std::uint16_t((w3 >> 20) & 0x3FF);
        }
        if (fullBlocks == blocks)
            continue;
        // The last block is cut where the row ends.
        std::uint16_t s[12];
        // The tail is unpacked as a whole 16-byte block into a scratch array, so a source row must
        // hold its last block in full even when few of its pixels are used.
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t wd = word(src + 4 * i);
            s[3 * i] = std::uint16_t(wd & 0x3FF);
            s[3 * i + 1] = std::uint16_t((wd >> 10) & 0x3FF);
            s[3 * i + 2] = std::uint16_t((wd >> 20) & 0x3FF);
        }
        const std::uint16_t ys[6] = {s[1], s[3], s[5], s[7], s[9], s[11]};
        const std::uint16_t cbs[3] = {s[0], s[4], s[8]};
        const std::uint16_t crs[3] = {s[2], s[6], s[10]};
        // What the full blocks left: width 1280 leaves 2 luma samples and 640 - 639 = 1 of each
        // chroma. Copying more would run past the output row.
        const int nl = w - fullBlocks * 6, nc = int(c) - fullBlocks * 3;
        std::memcpy(y, ys, std::size_t(nl) * 2);
        std::memcpy(u, cbs, std::size_t(nc) * 2);
        std::memcpy(v, crs, std::size_t(nc) * 2);
    }
    return frame;
}

std::shared_ptr<VideoFrame> toVideoFrame(const unsigned char* data, std::uint64_t size, const Fmt& fmt)
{
    const int w = fmt.width, h = fmt.height;
    const std::uint64_t s = std::uint64_t(std::max(fmt.stride, 0));
    if (!data || w <= 0 || h <= 0 || s == 0 || fmt.type == DsPixelType::None)
        return {};
    const bool planar = fmt.type == DsPixelType::NV12 || fmt.type == DsPixelType::I420 ||
                        fmt.type == DsPixelType::YV12;
    // Chroma rows round up for an odd height. NV12 at 640x480 with stride 640 needs 307200 + 240 *
    // 640 = 460800 bytes; I420's two half-stride planes add up to the same.
    const std::uint64_t need = s * std::uint64_t(h) + (planar ? std::uint64_t((h + 1) / 2) * s : 0);
    if (size < need)
        return {};

    const std::size_t rows = std::size_t(h), ch = std::size_t(h + 1) / 2, cw = std::size_t(w + 1) / 2;
    std::shared_ptr<VideoFrame> frame;
    switch (fmt.type) {
    case DsPixelType::UYVY:
    case DsPixelType::HDYC:
    case DsPixelType::YUY2:
        frame = VideoFrame::allocate(fmt.type == DsPixelType::YUY2 ? PixFmt::Yuy2 : PixFmt::Uyvy, w, h);
        copyRows(frame->planes[0], std::size_t(frame->strides[0]), data, s, cw * 4, rows);
        break;
    case DsPixelType::NV12:
        frame = VideoFrame::allocate(PixFmt::Nv12, w, h);
        copyRows(frame->planes[0], std::size_t(frame->strides[0]), data, s, std::size_t(w), rows);
        copyRows(frame->planes[1], std::size_t(frame->strides[1]), data + rows * s, s, cw * 2, ch);
        break;
    case DsPixelType::I420:
    case DsPixelType::YV12: {
        frame = VideoFrame::allocate(PixFmt::I420, w, h);
        copyRows(frame->planes[0], std::size_t(frame->strides[0]), data, s, std::size_t(w), rows);
        const unsigned char* first = data + rows * s;
        const unsigned char* second = first + (s / 2) * ch;
        // YV12 stores V before U. Swapping the sources keeps U in plane 1 and V in plane 2 for
        // both types.
        const bool swapped = fmt.type == DsPixelType::YV12;
        copyRows(frame->planes[1], std::size_t(frame->strides[1]), swapped ? second : first, s / 2, cw, ch);
        copyRows(frame->planes[2], std::size_t(frame->strides[2]), swapped ? first : second, s / 2, cw, ch);
        break;
    }
    case DsPixelType::V210:
        frame = unpackV210(data, fmt);
        break;
    case DsPixelType::RGB32:
    case DsPixelType::ARGB32: {
        frame = VideoFrame::allocate(PixFmt::Bgra, w, h);
        const std::size_t row = std::size_t(w) * 4;
        for (std::size_t i = 0; i < rows; ++i) {
            // Bottom-up pictures are turned over here: with 4 rows, output row 0 comes from source
            // row 3.
            const std::size_t from = fmt.bottomUp ? rows - 1 - i : i;
            std::uint8_t* dst = frame->planes[0] + i * std::size_t(frame->strides[0]);
            std::memcpy(dst, data + from * s, row);
            // The fourth byte of RGB32 carries no alpha, so it is made opaque; ARGB32 keeps the
            // alpha it came with.
            if (fmt.type == DsPixelType::RGB32) {
                for (std::size_t x = 3; x < row; x += 4)
                    dst[x] = 255;
            }
        }
        break;
    }
    case DsPixelType::None:
        return {};
    }
    // HDYC is BT.709 at any size. The other types go by height: UYVY at 720x576 gets 601, at
    // 1280x720 it gets 709.
    frame->colourSpace = fmt.type == DsPixelType::HDYC || h >= 720 ? 709 : 601;
    frame->fullRange = false;
    return frame;
}

}  // namespace kvn
