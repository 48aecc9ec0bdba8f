// A capture taken from the planes of the one picture its view is.
#include "render/picture_capture.h"

#include "sources/video_frame.h"

#include <cstring>

namespace kvn {

namespace {

void copyRows(std::uint8_t* out, const std::uint8_t* in, int stride, int bytes, int rows)
{
    if (stride == bytes) {
        std::memcpy(out, in, std::size_t(bytes) * std::size_t(rows));
        return;
    }
    for (int y = 0; y < rows; ++y)
        std::memcpy(out + std::size_t(y) * std::size_t(bytes), in + std::size_t(y) * std::size_t(stride),
                    std::size_t(bytes));
}

}  // namespace

bool capturesAsIs(const VideoFrame& f, CaptureFormat format, int width, int height, bool convertYuvRange)
{
    // Pictures in host memory, top row first, at the capture's size.
    if (f.width != width || f.height != height || !f.topDown || f.pixelBuffer || f.cudaContext || !f.planes[0])
        return false;
    // The capture's own colour: anything else is converted by the GPU.
    if (f.colourSpace != 709 || f.fullRange || !convertYuvRange)
        return false;
    switch (format) {
    case CaptureFormat::Nv12:
        return (f.format == Nv12 && f.planes[1]) || (f.format == I420 && f.planes[1] && f.planes[2]);
    case CaptureFormat::Uyvy:
        return f.format == Uyvy;
    default:
        return false;
    }
}

void copyAsCapture(const VideoFrame& f, CaptureFormat format, std::uint8_t* out)
{
    const int w = f.width;
    const int h = f.height;
    if (format == CaptureFormat::Uyvy) {
        copyRows(out, f.planes[0], f.strides[0], w * 2, h);
        return;
    }
    copyRows(out, f.planes[0], f.strides[0], w, h);
    std::uint8_t* chroma = out + std::size_t(w) * std::size_t(h);
    if (f.format == Nv12) {
        copyRows(chroma, f.planes[1], f.strides[1], w, h / 2);
        return;
    }
    // I420: the two chroma planes interleaved, Cb first.
    for (int y = 0; y < h / 2; ++y) {
        const std::uint8_t* cb = f.planes[1] + std::size_t(y) * std::size_t(f.strides[1]);
        const std::uint8_t* cr = f.planes[2] + std::size_t(y) * std::size_t(f.strides[2]);
        std::uint8_t* row = chroma + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w / 2; ++x) {
            row[2 * x] = cb[x];
            row[2 * x + 1] = cr[x];
        }
    }
}

}  // namespace kvn
