/*
 * Turns a received picture into a VideoFrame in two steps: layoutOf() finds the table row of its
 * FourCC, and the row's handling tells the caller whether wrapPicture() or copyOpaque() fits.
 * Neither function checks the handling itself. A wrapped picture is only pointer arithmetic on the
 * received buffer, while a copied one no longer depends on it.
 */
#include "devices/netvideo/ndi_video.h"

#include <cstring>

namespace kvn::ndi {

namespace {

// YV12 shares I420's format because only the order of its chroma planes differs, which
// wrapPicture() evens out. BGRX and RGBX take formats with alpha, so their fourth byte has to be
// written, which needs a copy.
constexpr Layout kLayouts[] = {
    {codes::UYVY, Handling::Wrapped, Uyvy, Planes::Packed},
    {codes::UYVA, Handling::Wrapped, UyvyAlpha, Planes::PackedAlpha},
    {codes::NV12, Handling::Wrapped, Nv12, Planes::SemiPlanar},
    {codes::I420, Handling::Wrapped, I420, Planes::Planar},
    {codes::YV12, Handling::Wrapped, I420, Planes::PlanarSwapped},
    {codes::BGRA, Handling::Wrapped, Bgra, Planes::Packed},
    {codes::RGBA, Handling::Wrapped, Rgba, Planes::Packed},
    {codes::BGRX, Handling::Copied, Bgra, Planes::Packed},
    {codes::RGBX, Handling::Copied, Rgba, Planes::Packed},
};

}  // namespace

const Layout* layoutOf(std::uint32_t fourcc)
{
    for (const Layout& layout : kLayouts)
        if (layout.fourcc == fourcc)
            return &layout;
    return nullptr;
}

std::shared_ptr<VideoFrame> wrapPicture(const Layout& layout, const video_frame_v2_t& frame)
{
    std::shared_ptr<VideoFrame> picture = VideoFrame::create();
    picture->format = layout.format;
    picture->width = frame.xres;
    picture->height = frame.yres;
    const std::int32_t s = frame.line_stride_in_bytes;
    std::uint8_t* const data = frame.p_data;
    // Widened before the multiplication, so the offset is not computed in 32 bits. A stride of
    // 3840 over 1080 rows puts the next plane at byte 4147200.
    std::uint8_t* const afterLuma = data + std::ptrdiff_t(s) * frame.yres;
    picture->planes[0] = data;
    picture->strides[0] = s;
    switch (layout.planes) {
    case Planes::Packed:
        break;
    case Planes::PackedAlpha:
        picture->planes[1] = afterLuma;
        picture->strides[1] = frame.xres;
        break;
    case Planes::SemiPlanar:
        picture->planes[1] = afterLuma;
        picture->strides[1] = s;
        break;
    case Planes::Planar:
    case Planes::PlanarSwapped: {
        const std::int32_t c = s / 2;
        std::uint8_t* const first = afterLuma;
        // The chroma rows round up for an odd height: 1081 luma rows have 541. With a luma stride
        // of 1920 and 1080 rows, c is 960 and the second plane starts 518400 bytes after the
        // first.
        std::uint8_t* const second = first + std::ptrdiff_t(c) * ((frame.yres + 1) / 2);
        const bool swapped = layout.planes == Planes::PlanarSwapped;
        picture->planes[1] = swapped ? second : first;
        picture->planes[2] = swapped ? first : second;
        picture->strides[1] = picture->strides[2] = c;
        break;
    }
    }
    return picture;
}

std::shared_ptr<VideoFrame> copyOpaque(const Layout& layout, const video_frame_v2_t& frame)
{
    std::shared_ptr<VideoFrame> picture = VideoFrame::allocate(layout.format, frame.xres, frame.yres);
    const std::size_t rowBytes = std::size_t(frame.xres) * 4;
    for (int row = 0; row < frame.yres; ++row) {
        std::uint8_t* to = picture->planes[0] + std::ptrdiff_t(row) * picture->strides[0];
        // Copied row by row because the two strides may differ; padding at the end of a source row
        // is left behind.
        std::memcpy(to, frame.p_data + std::ptrdiff_t(row) * frame.line_stride_in_bytes, rowBytes);
        for (std::size_t x = 3; x < rowBytes; x += 4)
            to[x] = 255;
    }
    return picture;
}

}  // namespace kvn::ndi
