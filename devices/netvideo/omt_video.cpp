/*
 * Turns a frame from the library into a picture of the program's own. The codec and flags select a
 * table row, which gives the pixel size, the target format and the treatment of alpha. Size,
 * stride and data length are checked against that row before the picture is allocated and copied,
 * and a frame that fails a check yields null.
 */
#include "devices/netvideo/omt_video.h"

#include <algorithm>
#include <cstring>

namespace kvn::omt {

namespace {

// Opaque has the alpha bytes overwritten with 255 after the copy; Kept leaves the data as it came.
enum class Alpha { Opaque, Kept };
enum class FlagRule { Any, WithoutAlpha, AlphaOnly, AlphaPremultiplied };

struct Codec {
    std::int32_t codec;
    FlagRule flags;
    int bytesPerPixel;  // of the first plane
    bool alphaPlane;    // width bytes a row after the 4:2:2 rows
    PixFmt format;
    Alpha alpha;
};

// First matching row wins.
constexpr Codec kCodecs[] = {
    {codecs::BGRA, FlagRule::AlphaPremultiplied, 4, false, BgraPremul, Alpha::Kept},
    {codecs::BGRA, FlagRule::AlphaOnly, 4, false, Bgra, Alpha::Kept},
    {codecs::BGRA, FlagRule::WithoutAlpha, 4, false, Bgra, Alpha::Opaque},
    {codecs::BGRX, FlagRule::Any, 4, false, Bgra, Alpha::Opaque},
    {codecs::UYVY, FlagRule::Any, 2, false, Uyvy, Alpha::Kept},
    {codecs::UYVA, FlagRule::Any, 2, true, UyvyAlpha, Alpha::Kept},
};

// Flags of 6 (alpha 2 plus premultiplied 4) match AlphaPremultiplied and 2 matches AlphaOnly. A 4
// without the alpha bit counts as WithoutAlpha.
bool flagsMatch(FlagRule rule, std::int32_t flags)
{
    const bool alpha = (flags & VideoAlpha) != 0;
    const bool premultiplied = (flags & VideoPremultiplied) != 0;
    switch (rule) {
    case FlagRule::Any:
        return true;
    case FlagRule::WithoutAlpha:
        return !alpha;
    case FlagRule::AlphaOnly:
        return alpha && !premultiplied;
    case FlagRule::AlphaPremultiplied:
        return alpha && premultiplied;
    }
    return false;
}

const Codec* codecOf(const MediaFrame& frame)
{
    for (const Codec& row : kCodecs)
        if (row.codec == frame.Codec && flagsMatch(row.flags, frame.Flags))
            return &row;
    return nullptr;
}

void copyRows(std::uint8_t* to, int toStride, const std::uint8_t* from, std::size_t fromStride, std::size_t rowBytes,
              int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memcpy(to + std::ptrdiff_t(row) * toStride, from + std::size_t(row) * fromStride, rowBytes);
}

}  // namespace

std::shared_ptr<VideoFrame> copyPicture(const MediaFrame& frame)
{
    if (!frame.Data || frame.Width <= 0 || frame.Height <= 0 || frame.DataLength <= 0)
        return nullptr;
    const Codec* codec = codecOf(frame);
    if (!codec)
        return nullptr;
    const std::size_t width = std::size_t(frame.Width);
    const std::size_t height = std::size_t(frame.Height);
    const std::size_t rowBytes = width * std::size_t(codec->bytesPerPixel);
    const std::size_t stride = frame.Stride > 0 ? std::size_t(frame.Stride) : rowBytes;
    if (stride < rowBytes)
        return nullptr;  // rows that overlap: no layout a sender makes
    // A 1920 x 1080 UYVA frame with a stride of 3840 needs 1080 * (3840 + 1920) = 6,220,800 bytes.
    // The padding of the last row is counted too.
    const std::size_t needed = height * (stride + (codec->alphaPlane ? width : 0));
    if (std::size_t(frame.DataLength) < needed)
        return nullptr;
    std::shared_ptr<VideoFrame> picture = VideoFrame::allocate(codec->format, frame.Width, frame.Height);
    const auto* data = static_cast<const std::uint8_t*>(frame.Data);
    // A 4:2:2 row of an odd width ends on a whole pixel pair.
    const std::size_t copied = std::min(rowBytes + (codec->bytesPerPixel == 2 ? width % 2 * 2 : 0), stride);
    copyRows(picture->planes[0], picture->strides[0], data, stride, std::min(copied, std::size_t(picture->strides[0])),
             frame.Height);
    // The alpha plane starts right after the last padded 4:2:2 row, and its own rows have no
    // padding.
    if (codec->alphaPlane)
        copyRows(picture->planes[1], picture->strides[1], data + stride * height, width, width, frame.Height);
    // Must follow the copy, which would overwrite it. Byte 3 of each 4-byte pixel is the alpha.
    if (codec->alpha == Alpha::Opaque)
        for (int row = 0; row < frame.Height; ++row) {
            std::uint8_t* line = picture->planes[0] + std::ptrdiff_t(row) * picture->strides[0];
            for (std::size_t x = 3; x < rowBytes; x += 4)
                line[x] = 255;
        }
    return picture;
}

int colourSpaceOf(const MediaFrame& frame)
{
    if (frame.ColorSpace == 601 || frame.ColorSpace == 709)
        return frame.ColorSpace;
    // Without a usable value the height decides: 720 rows or more give 709, and 576 rows give 601.
    return frame.Height >= 720 ? 709 : 601;
}

}  // namespace kvn::omt
