// Decoded pictures as frames: which layouts are wrapped and which converted,
// their colour facts, and the colours of whole clips against ffmpeg's own
// conversion of the same picture.
#include "media_test_support.h"
#include "sources/frame_conv.h"
#include "sources/hw_devices.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <QFile>
#include <gtest/gtest.h>
#include <cstring>

namespace kvn::test {
namespace {

// Owns a frame with real buffers filled with 0x80, enough for the converter to work on without
// decoding anything. Colour tags are left at FFmpeg's defaults, and tests set them on the frame
// afterwards.
struct Picture {
    AVFrame* frame = av_frame_alloc();
    Picture(AVPixelFormat format, int width, int height)
    {
        frame->format = format;
        frame->width = width;
        frame->height = height;
        // Needs the format and size set above, since FFmpeg works out the planes from them; 0
        // leaves the alignment to FFmpeg.
        av_frame_get_buffer(frame, 0);
        // Fills whole buffers, row padding included, and stops at the first plane the format does
        // not have.
        for (int p = 0; p < 4 && frame->buf[p]; ++p)
            std::memset(frame->buf[p]->data, 0x80, frame->buf[p]->size);
    }
    ~Picture() { av_frame_free(&frame); }
};

TEST(FrameConv, CommonLayoutsAreWrappedAndTheRestConverted)
{
    // Layouts that cannot be wrapped end as 8-bit Nv12, or as Rgba where there is alpha to keep.
    // That is why the big-endian ten-bit case expects a depth of 8. P010 keeps its ten bits at the
    // top of each 16-bit word, hence msb true, while the planar ten-bit format has them at the
    // bottom. The shifts tell how far chroma is halved: 4:2:2 planar is 1 and 0, 4:4:4 is 0 and 0.
    const struct {
        AVPixelFormat source;
        int format;
        bool wrapped;
        int depth;
        bool msb;
        int shiftX, shiftY;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, I420, true, 8, false, 1, 1},
        {AV_PIX_FMT_YUVJ420P, I420, true, 8, false, 1, 1},
        {AV_PIX_FMT_NV12, Nv12, true, 8, false, 1, 1},
        {AV_PIX_FMT_UYVY422, Uyvy, true, 8, false, 1, 1},
        {AV_PIX_FMT_YUYV422, Yuy2, true, 8, false, 1, 1},
        {AV_PIX_FMT_BGRA, Bgra, true, 8, false, 1, 1},
        {AV_PIX_FMT_YUV422P10LE, YuvPlanar, true, 10, false, 1, 0},
        {AV_PIX_FMT_YUV444P, YuvPlanar, true, 8, false, 0, 0},
        {AV_PIX_FMT_P010LE, YuvSemiPlanar, true, 10, true, 1, 1},
        {AV_PIX_FMT_NV21, Nv12, false, 8, false, 1, 1},
        {AV_PIX_FMT_YUVA420P, Rgba, false, 8, false, 1, 1},
        {AV_PIX_FMT_RGB24, Nv12, false, 8, false, 1, 1},
        {AV_PIX_FMT_YUV420P10BE, Nv12, false, 8, false, 1, 1},
    };
    // One converter serves all the cases, so it also has to cope with the format changing from
    // picture to picture.
    FrameConv conv;
    for (const auto& c : cases) {
        Picture picture(c.source, 64, 48);
        const FramePtr frame = conv.convert(*picture.frame);
        const char* name = av_get_pix_fmt_name(c.source);
        ASSERT_TRUE(frame) << name;
        EXPECT_EQ(frame->format, c.format) << name;
        // Wrapping means the frame points at the decoder's own memory; the same address proves
        // that no copy was made.
        EXPECT_EQ(frame->planes[0] == picture.frame->data[0], c.wrapped) << name;
        EXPECT_EQ(frame->bitDepth, c.depth) << name;
        EXPECT_EQ(frame->msbAligned, c.msb) << name;
        EXPECT_EQ(frame->chromaShiftX, c.shiftX) << name;
        EXPECT_EQ(frame->chromaShiftY, c.shiftY) << name;
        EXPECT_EQ(frame->width, 64);
    }
}

TEST(FrameConv, APictureStoredBottomUpIsConverted)
{
    Picture picture(AV_PIX_FMT_YUV420P, 64, 48);
    AVFrame* f = picture.frame;
    // Turns the picture over the way FFmpeg describes it: the pointer goes to the last row and the
    // stride becomes negative. Luma moves down 47 rows and chroma 23. The pointer has to move
    // first, while the stride is still positive.
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? 48 : 24;
        f->data[p] += f->linesize[p] * (rows - 1);
        f->linesize[p] = -f->linesize[p];
    }
    FrameConv conv;
    const FramePtr frame = conv.convert(*f);
    ASSERT_TRUE(frame);
    // The same format is wrapped as I420 when stored top down, so Nv12 shows that the picture was
    // converted, and the new stride is positive again.
    EXPECT_EQ(frame->format, Nv12);
    EXPECT_GE(frame->strides[0], 64);
}

TEST(FrameConv, ColourSpaceAndRangeFollowTheTagsElseTheSize)
{
    // A colour space tag wins over the size: 576 lines tagged BT.709 stay 709. Without a tag, 576
    // lines count as 601 and 720 lines as 709. The YUVJ format means full range by itself, even
    // where the tag says limited.
    const struct {
        AVPixelFormat format;
        int height;
        AVColorSpace space;
        AVColorRange range;
        int colourSpace;
        bool fullRange;
    } cases[] = {
        {AV_PIX_FMT_YUV420P, 720, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, 709, false},
        {AV_PIX_FMT_YUV420P, 576, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG, 601, false},
        {AV_PIX_FMT_YUV420P, 576, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, 709, true},
        {AV_PIX_FMT_YUV420P, 1080, AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, 601, false},
        {AV_PIX_FMT_YUV420P, 2160, AVCOL_SPC_BT2020_NCL, AVCOL_RANGE_MPEG, 2020, false},
        {AV_PIX_FMT_YUVJ420P, 720, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG, 709, true},
    };
    FrameConv conv;
    for (const auto& c : cases) {
        Picture picture(c.format, 16, c.height);
        picture.frame->colorspace = c.space;
        picture.frame->color_range = c.range;
        const FramePtr frame = conv.convert(*picture.frame);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->colourSpace, c.colourSpace) << c.height;
        EXPECT_EQ(frame->fullRange, c.fullRange) << c.height;
    }
}

TEST(FrameConv, ARangeChangeGetsAScalerOfItsOwn)
{
    // White makes the range visible in a single luma value: 235 in limited range, 255 in full
    // range. Size and format stay the same between the two calls, so a scaler reused from the
    // first would give 235 again.
    Picture white(AV_PIX_FMT_RGB24, 16, 16);
    std::memset(white.frame->buf[0]->data, 0xFF, white.frame->buf[0]->size);
    FrameConv conv;
    white.frame->color_range = AVCOL_RANGE_MPEG;
    EXPECT_EQ(conv.convert(*white.frame)->planes[0][0], 235);
    white.frame->color_range = AVCOL_RANGE_JPEG;
    EXPECT_EQ(conv.convert(*white.frame)->planes[0][0], 255);
}

TEST(FrameConv, ScaledPicturesHaveExactlyTheAskedSize)
{
    Picture picture(AV_PIX_FMT_YUV420P, 64, 48);
    FrameConv conv;
    // The source is 4:3 and neither target is, so the picture is stretched to the asked size
    // instead of keeping its shape. One target is smaller than the source and one is larger.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{32, 18}, {100, 100}}) {
        const FramePtr frame = conv.convertScaled(*picture.frame, w, h);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->format, Rgba);
        EXPECT_EQ(frame->width, w);
        EXPECT_EQ(frame->height, h);
    }
}

TEST(FrameConv, ACudaPictureNeedsTheGpusInterop)
{
    // This picture lies in ordinary memory and has no GPU frame context, so the answer is null and
    // not a frame.
    Picture picture(AV_PIX_FMT_NV12, 16, 16);
    EXPECT_EQ(cudaFrame(*picture.frame), nullptr);
}

// The first picture of each clip as this program shows it, against ffmpeg's
// RGB of the same picture, in the middle of each of the seven top bars.
TEST(FrameConv, ClipsShowTheColoursFfmpegGives)
{
    // The first two formats take the wrapping path and the other three the converting path, so
    // both are compared with the same reference.
    for (const char* format : {"yuv420p", "yuv422p10le", "nv21", "yuva420p", "rgb24"}) {
        const std::string clip = std::string("bars_") + format;
        PlayedMedia m("Video", mediaFile(clip + ".nut"));
        ASSERT_TRUE(m.tickUntil([&] { return m.source->feed->latestFrame() != nullptr; })) << format;
        const QImage ours = m.source->feed->latestFrame()->toImage(QRect());
        QFile file(QString::fromStdString(mediaFile(clip + ".rgb")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray theirs = file.readAll();
        ASSERT_EQ(ours.size(), QSize(320, 240));
        // The reference is bare RGB with three bytes a pixel and no header or row padding, which
        // the offset below relies on.
        ASSERT_EQ(theirs.size(), 320 * 240 * 3);
        for (int bar = 0; bar < 7; ++bar) {
            // A bar is 320 / 7 = 45.7 columns wide, so 22 columns past its left edge is about its
            // middle: bar 3 starts at 137 and is read at 159. Row 60 lies well inside the top
            // bars. Reading away from the edges keeps blurred chroma out of the comparison.
            const int x = bar * 320 / 7 + 22;
            const int y = 60;
            const auto* rgb = reinterpret_cast<const std::uint8_t*>(theirs.constData()) + (y * 320 + x) * 3;
            EXPECT_TRUE(near(ours.pixel(x, y), rgb[0], rgb[1], rgb[2], 2))
                << format << " bar " << bar << ": ours " << std::hex << ours.pixel(x, y) << ", ffmpeg "
                << int(rgb[0]) << " " << int(rgb[1]) << " " << int(rgb[2]);
        }
    }
}

}  // namespace
}  // namespace kvn::test
