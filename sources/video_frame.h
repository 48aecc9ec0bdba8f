#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class QImage;
class QRect;

namespace kvn {

// Pixel layouts a picture can carry. YUV formats are converted with the
// frame's colourSpace matrix and fullRange flag.
enum PixFmt : std::int32_t {
    Rgba = 0,             // R G B A, straight alpha
    RgbaPremul = 1,       // R G B A, premultiplied
    Bgra = 2,             // B G R A, straight alpha
    Nv12 = 3,             // Y plane; interleaved U V at half width and height
    I420 = 4,             // Y, U, V planes; chroma at half width and height
    Uyvy = 5,             // 4:2:2, U0 Y0 V0 Y1 per pixel pair
    Yuy2 = 6,             // 4:2:2, Y0 U0 Y1 V0 per pixel pair
    BgraPremul = 7,       // B G R A, premultiplied
    UyvyAlpha = 8,        // plane 0 as Uyvy, plane 1 one alpha byte a pixel
    YuvPlanar = 9,        // Y, U, V planes subsampled by the chroma shifts; 8 or 16 bits
    YuvSemiPlanar = 10,   // Y plane; interleaved U V subsampled by the shifts
    UyvyAlphaPremul = 11, // as UyvyAlpha, premultiplied (conversion mode only)
};

class BufferPool;

// One picture as producers hand it to the compositor: always shared as a
// pointer to const and never changed after delivery; whatever the planes
// point into is kept alive by `owner`.
struct VideoFrame {
    std::int32_t format = Rgba;  // a PixFmt
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    std::int32_t strides[3] = {0, 0, 0};
    std::int64_t ptsUs = 0;
    bool fullRange = false;
    std::int32_t colourSpace = 709;  // 709, 601 or 2020
    std::int32_t bitDepth = 8;       // formats 9 and 10
    bool msbAligned = false;
    std::int32_t chromaShiftX = 1;
    std::int32_t chromaShiftY = 1;
    void* pixelBuffer = nullptr;     // native picture handle the GPU back end can use
    void* cudaContext = nullptr;     // planes are CUDA device memory of this context
    bool topDown = true;
    // A picture of four bytes a pixel whose every alpha is 1, as its
    // producer found it: drawn as one without alpha (no blending, nothing
    // beneath it drawn).
    bool opaque = false;
    std::shared_ptr<void> owner;

    // A frame with the defaults above and no pixels, for producers that wrap
    // memory they do not own (they fill the planes and set `owner`).
    static std::shared_ptr<VideoFrame> create();

    // A frame with pooled pixel memory laid out for the format; contents
    // undefined.
    static std::shared_ptr<VideoFrame> allocate(PixFmt format, int width, int height);

    // Exactly `size` bytes whose release returns them to the pool.
    static std::shared_ptr<std::uint8_t> takeBuffer(std::size_t size);

    // The process-wide pool of free pixel buffers, by exact size.
    static BufferPool& bufferPool();

    // Every `step`-th pixel of `region` as an RGB32 image; a null image for
    // pictures that are not in host memory. An empty region means the whole
    // picture.
    QImage toImage(const QRect& region, int step = 1) const;
};

using FramePtr = std::shared_ptr<const VideoFrame>;

// A copy of the image as a RgbaPremul frame.
FramePtr imageToFrame(const QImage& image);
// The pixels of a premultiplied ARGB32 image as a BgraPremul frame, not
// copied: the frame holds the image until its last user lets go.
std::shared_ptr<VideoFrame> sharedImageFrame(std::shared_ptr<QImage> image);
// A decoded picture as a BgraPremul frame, for a picture held after the
// thread that decoded it ends: from 1 MB up copied once into a mapping of
// its own (given back to the system when its last holder lets go, on any
// thread), a smaller one held as it is. Null for a null image.
FramePtr pictureFrame(QImage image);

// One 8-bit Y Cb Cr triple as an opaque 0xFFRRGGBB pixel.
std::uint32_t yuvToRgb(double kr, double kb, bool fullRange, int y, int cb, int cr);

// Kr and Kb of a frame's colourSpace (709 for any unknown value).
struct YuvMatrix {
    double kr;
    double kb;
};
YuvMatrix yuvMatrix(int colourSpace);

}  // namespace kvn
