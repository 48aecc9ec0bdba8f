/*
 * Builds compositor pictures and key planes from the raw rows of a captured frame. The 8-bit YCbCr
 * path lends out the driver's memory and ties its lifetime to the picture, while the other two
 * write into buffers of their own, so the driver's frame is not needed after they return. Source
 * rows are stepped by the driver's row bytes, which may exceed what the pixels need. The row
 * functions do no bounds checks, so sizes have to be checked before they are called.
 */
#include "devices/decklink/capture_pictures.h"

#include "platform/decklink/api.h"
#include "sources/frame_conv.h"
#include "sources/recycled_allocator.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvn::decklink {

namespace {

struct ReleaseFrame {
    // Takes void* because the holder is a shared_ptr<void>; the cast restores the type that
    // holdDriverFrame() passed in.
    void operator()(void* frame) const { static_cast<IDeckLinkVideoInputFrame*>(frame)->Release(); }
};

std::int64_t nowUs()
{
    // The steady clock does not jump when the system time is set, so these times suit comparing
    // pictures but are not a time of day.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int minimumRowBytes(PixelFormat format, int width)
{
    switch (format) {
    // Two pixels share four bytes, so an odd width rounds up: 5 pixels need 12 bytes.
    case PixelFormat::Yuv8Bit: return (width + 1) / 2 * 4;
    case PixelFormat::Bgra8Bit: return width * 4;
    // This is what v210RowToUyvy() reads: 1920 pixels have 3840 components in 1280 words, 5120
    // bytes.
    case PixelFormat::Yuv10Bit: return (width * 2 + 2) / 3 * 4;  // three components a word
    }
    return 0;
}

int colourSpaceForHeight(int height) { return untaggedColourSpace(height); }

void v210RowToUyvy(const std::uint8_t* source, std::uint8_t* destination, int width)
{
    const int total = width * 2;
    int out = 0;
    // Six pixels are twelve components in four words, handled together while a whole group
    // remains.
    for (; out + 12 <= total; out += 12, source += 16) {
        std::uint32_t w[4];
        std::memcpy(w, source, 16);
        for (int i = 0; i < 4; ++i) {
            // The 10-bit fields start at bits 0, 10 and 20; shifting two further drops each one's
            // low bits, so 940 becomes 235.
            destination[out + i * 3] = std::uint8_t(w[i] >> 2);
            destination[out + i * 3 + 1] = std::uint8_t(w[i] >> 12);
            destination[out + i * 3 + 2] = std::uint8_t(w[i] >> 22);
        }
    }
    // Takes what is left when the width is no multiple of six and stops inside a word if need be.
    // At 1280 pixels four components remain: three from one word and one from the next.
    for (; out < total; source += 4) {
        std::uint32_t w;
        std::memcpy(&w, source, 4);
        for (int shift = 2; shift <= 22 && out < total; shift += 10)
            destination[out++] = std::uint8_t(w >> shift);
    }
}

std::shared_ptr<void> holdDriverFrame(IDeckLinkVideoInputFrame& frame)
{
    // The reference is taken before the holder exists. If creating the holder throws, shared_ptr
    // runs the deleter, so the count still balances.
    frame.AddRef();
    return std::shared_ptr<void>(&frame, ReleaseFrame{}, RecycledAllocator<int>());
}

FramePtr wrapUyvy(IDeckLinkVideoInputFrame& frame, std::uint8_t* bytes, int width, int height, int rowBytes)
{
    std::shared_ptr<VideoFrame> picture = VideoFrame::create();
    picture->format = Uyvy;
    picture->width = width;
    picture->height = height;
    picture->planes[0] = bytes;
    picture->strides[0] = rowBytes;
    picture->colourSpace = colourSpaceForHeight(height);
    picture->fullRange = false;
    picture->ptsUs = nowUs();
    // Keeps `bytes` valid, as the plane points straight into the driver's frame; without it the
    // driver could reuse the memory while the picture is shown.
    picture->owner = holdDriverFrame(frame);
    return picture;
}

FramePtr copyBgra(const std::uint8_t* bytes, int width, int height, int rowBytes)
{
    const std::size_t stride = std::size_t(width) * 4;
    std::shared_ptr<std::uint8_t> buffer = VideoFrame::takeBuffer(stride * std::size_t(height));
    std::shared_ptr<VideoFrame> picture = VideoFrame::create();
    picture->format = Bgra;
    picture->width = width;
    picture->height = height;
    picture->planes[0] = buffer.get();
    picture->strides[0] = std::int32_t(stride);
    picture->ptsUs = nowUs();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer.get() + stride * std::size_t(y);
        // The copy packs the rows: the source advances by the driver's row bytes, the buffer by
        // width × 4.
        std::memcpy(row, bytes + std::size_t(rowBytes) * std::size_t(y), stride);
        // The fourth byte of each pixel is alpha; whatever the card delivered there is replaced.
        for (std::size_t x = 3; x < stride; x += 4)
            row[x] = 255;
    }
    // Moved last, because the loop above still uses `buffer`. The plane pointer stays valid since
    // the picture now owns the memory.
    picture->owner = std::move(buffer);
    return picture;
}

FramePtr convertV210(const std::uint8_t* bytes, int width, int height, int rowBytes)
{
    std::shared_ptr<VideoFrame> picture = VideoFrame::allocate(Uyvy, width, height);
    for (int y = 0; y < height; ++y)
        v210RowToUyvy(bytes + std::size_t(rowBytes) * std::size_t(y),
                      picture->planes[0] + std::size_t(picture->strides[0]) * std::size_t(y), width);
    picture->colourSpace = colourSpaceForHeight(height);
    picture->fullRange = false;
    picture->ptsUs = nowUs();
    return picture;
}

void bgraKeyRow(const std::uint8_t* row, std::uint8_t* alpha, int width)
{
    // Byte 1 of B, G, R, A is green.
    for (int x = 0; x < width; ++x)
        alpha[x] = row[std::size_t(x) * 4 + 1];
}

// (Y × 298 − 4640) >> 8 is Y + ((Y × 42 − 4640) >> 8), which fits 16 bits:
// sixteen pixels a step, clamped by the saturating pack.
void uyvyKeyRow(const std::uint8_t* row, std::uint8_t* alpha, int width)
{
    int x = 0;
#if defined(__SSE2__)
    // 42 is 298 − 256: the whole product for 255 would be 75990, too large for 16 bits, while 255
    // × 42 is 10710.
    const __m128i factor = _mm_set1_epi16(42);
    const __m128i offset = _mm_set1_epi16(4640);
    const auto stretch = [&](__m128i pairs) {
        // Each 16-bit lane holds a chroma byte below and its luma byte above, so the shift leaves
        // the luma alone.
        const __m128i luma = _mm_srli_epi16(pairs, 8);
        // The shift must be arithmetic, as dark luma goes negative: 16 gives 16 − 16 = 0, 235
        // gives 235 + 20 = 255, and 0 gives −19, which the pack turns into 0.
        return _mm_add_epi16(luma, _mm_srai_epi16(_mm_sub_epi16(_mm_mullo_epi16(luma, factor), offset), 8));
    };
    for (; x + 16 <= width; x += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + std::size_t(x) * 2));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + std::size_t(x) * 2 + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + x), _mm_packus_epi16(stretch(first), stretch(second)));
    }
#endif
    // The last pixels of a row, or the whole row without SSE2. The formula is the same, so both
    // paths give equal alpha: 126 becomes 128 either way.
    for (; x < width; ++x) {
        const int value = (int(row[std::size_t(x) * 2 + 1]) * 298 - 4640) >> 8;
        alpha[x] = std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
    }
}

}  // namespace kvn::decklink
