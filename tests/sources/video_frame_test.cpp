#include "sources/buffer_pool.h"
#include "sources/video_frame.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

namespace kvn {

struct LayoutCase {
    PixFmt format;
    int width, height;
    std::size_t size;
    std::ptrdiff_t offsets[3];  // -1: no plane
    int strides[3];
};

TEST(VideoFrame, AllocateLaysOutPlanesPerFormat)
{
    const LayoutCase cases[] = {
        {PixFmt::Nv12, 5, 3, 27, {0, 15, -1}, {5, 6, 0}},
        {PixFmt::I420, 5, 3, 27, {0, 15, 21}, {5, 3, 3}},
        {PixFmt::Uyvy, 1, 1, 4, {0, -1, -1}, {4, 0, 0}},
        {PixFmt::Yuy2, 5, 2, 24, {0, -1, -1}, {12, 0, 0}},
        {PixFmt::UyvyAlpha, 3, 2, 2 * (8 + 3), {0, 16, -1}, {8, 3, 0}},
        {PixFmt::Rgba, 3, 2, 24, {0, -1, -1}, {12, 0, 0}},
        {PixFmt::BgraPremul, 3, 2, 24, {0, -1, -1}, {12, 0, 0}},
        {PixFmt::YuvPlanar, 3, 2, 24, {0, -1, -1}, {12, 0, 0}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(int(c.format));
        auto frame = VideoFrame::allocate(c.format, c.width, c.height);
        const std::size_t freeBefore = VideoFrame::bufferPool().freeCount(c.size);
        ASSERT_TRUE(frame->owner);
        EXPECT_EQ(frame->format, c.format);
        EXPECT_EQ(frame->width, c.width);
        EXPECT_EQ(frame->height, c.height);
        const auto* start = frame->planes[0];
        for (int i = 0; i < 3; ++i) {
            if (c.offsets[i] < 0) {
                EXPECT_EQ(frame->planes[i], nullptr);
            } else {
                EXPECT_EQ(frame->planes[i] - start, c.offsets[i]);
            }
            EXPECT_EQ(frame->strides[i], c.strides[i]);
        }
        // Defaults stay.
        EXPECT_EQ(frame->colourSpace, 709);
        EXPECT_TRUE(frame->topDown);
        EXPECT_EQ(frame->chromaShiftX, 1);
        // The buffer was exactly the layout's size: it goes back under it.
        frame.reset();
        EXPECT_EQ(VideoFrame::bufferPool().freeCount(c.size),
                  std::min(freeBefore + 1, BufferPool::kMaxFreePerSize));
    }
}

TEST(VideoFrame, BuffersComeBackForTheSameSizeOnlyAndAtMostEightPerSize)
{
    BufferPool& pool = VideoFrame::bufferPool();
    static std::size_t size = 12345;
    size += 2;  // sizes of its own each run
    const std::size_t before = pool.freeCount(size);
    std::uint8_t* first = nullptr;
    {
        auto buffer = VideoFrame::takeBuffer(size);
        first = buffer.get();
    }
    EXPECT_EQ(pool.freeCount(size), before + 1);
    EXPECT_EQ(pool.freeCount(size + 1), 0u);
    EXPECT_NE(VideoFrame::takeBuffer(size + 1).get(), first);  // another size never gets it
    EXPECT_EQ(VideoFrame::takeBuffer(size).get(), first);      // the same size does

    std::vector<std::shared_ptr<std::uint8_t>> held;
    for (int i = 0; i < 10; ++i)
        held.push_back(VideoFrame::takeBuffer(size));
    const std::size_t freeBefore = pool.freeBytes();
    held.clear();
    EXPECT_EQ(pool.freeCount(size), BufferPool::kMaxFreePerSize);  // the ninth and tenth were freed
    EXPECT_LE(pool.freeBytes() - freeBefore, BufferPool::kMaxFreePerSize * size);
}

TEST(VideoFrame, BuffersBeyondTheIdleCapAreFreed)
{
    BufferPool& pool = VideoFrame::bufferPool();
    // Larger than the whole cap: never pooled.
    { auto huge = VideoFrame::takeBuffer(BufferPool::kMaxFreeBytes + 1); }
    EXPECT_EQ(pool.freeCount(BufferPool::kMaxFreeBytes + 1), 0u);
    EXPECT_LE(pool.freeBytes(), BufferPool::kMaxFreeBytes);
}

TEST(YuvToRgb, RangesAndMatrices)
{
    struct Case {
        double kr, kb;
        bool full;
        int y, cb, cr;
        std::uint32_t expected;
    } cases[] = {
        {0.2126, 0.0722, false, 16, 128, 128, 0xFF000000},
        {0.2126, 0.0722, false, 235, 128, 128, 0xFFFFFFFF},
        {0.299, 0.114, false, 16, 128, 128, 0xFF000000},
        {0.299, 0.114, false, 235, 128, 128, 0xFFFFFFFF},
        {0.2126, 0.0722, true, 0, 128, 128, 0xFF000000},
        {0.2126, 0.0722, true, 255, 128, 128, 0xFFFFFFFF},
        {0.2627, 0.0593, true, 255, 128, 128, 0xFFFFFFFF},
        // Red overflows to ~455.8 and is clamped; green comes from the
        // unclamped red.
        {0.2126, 0.0722, false, 235, 128, 240, 0xFFFFC3FF},
        // Below black clamps to 0.
        {0.2126, 0.0722, false, 0, 128, 128, 0xFF000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yuvToRgb(c.kr, c.kb, c.full, c.y, c.cb, c.cr), c.expected)
            << c.y << "," << c.cb << "," << c.cr << " full=" << c.full;
}

TEST(YuvToRgb, MatrixOfColourSpace)
{
    EXPECT_EQ(yuvMatrix(601).kr, 0.299);
    EXPECT_EQ(yuvMatrix(2020).kb, 0.0593);
    EXPECT_EQ(yuvMatrix(709).kr, 0.2126);
    EXPECT_EQ(yuvMatrix(42).kb, 0.0722);
}

TEST(ImageToFrame, CopiesIntoPremultipliedRgbaWhateverTheSourceLayout)
{
    // An RGB888 image has padded lines (3 px * 3 bytes = 9 -> 12): row by row.
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(2, 1, QColor(200, 100, 50));
    const FramePtr frame = imageToFrame(image);
    ASSERT_EQ(frame->format, PixFmt::RgbaPremul);
    ASSERT_EQ(frame->width, 3);
    ASSERT_EQ(frame->strides[0], 12);
    const std::uint8_t* last = frame->planes[0] + 12 + 8;
    EXPECT_EQ(last[0], 200);
    EXPECT_EQ(last[1], 100);
    EXPECT_EQ(last[2], 50);
    EXPECT_EQ(last[3], 255);

    // Straight alpha becomes premultiplied.
    QImage translucent(1, 1, QImage::Format_ARGB32);
    translucent.fill(QColor(255, 0, 0, 128));
    const FramePtr t = imageToFrame(translucent);
    EXPECT_EQ(t->planes[0][0], 128);
    EXPECT_EQ(t->planes[0][3], 128);

    const FramePtr empty = imageToFrame(QImage());
    EXPECT_EQ(empty->width, 0);
}

TEST(VideoFrameToImage, ConvertsYuvWithTheFramesMatrixAndRange)
{
    // 2x2 NV12 with neutral chroma: white, black / two greys.
    auto nv12 = VideoFrame::allocate(PixFmt::Nv12, 2, 2);
    const std::uint8_t y[] = {235, 16, 126, 126};
    std::memcpy(nv12->planes[0], y, 4);
    nv12->planes[1][0] = 128;
    nv12->planes[1][1] = 128;
    const QImage image = nv12->toImage(QRect());
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(0, 1), yuvToRgb(0.2126, 0.0722, false, 126, 128, 128));

    nv12->fullRange = true;
    nv12->colourSpace = 601;
    EXPECT_EQ(nv12->toImage(QRect()).pixel(0, 0), yuvToRgb(0.299, 0.114, true, 235, 128, 128));
}

TEST(VideoFrameToImage, TenBitSamplesUseTheirHighBits)
{
    auto planar = VideoFrame::create();
    std::vector<std::uint16_t> luma = {940, 64, 940, 64};
    std::uint16_t cb = 512, cr = 512;
    planar->format = PixFmt::YuvPlanar;
    planar->width = 2;
    planar->height = 2;
    planar->bitDepth = 10;
    planar->planes[0] = reinterpret_cast<std::uint8_t*>(luma.data());
    planar->strides[0] = 4;
    planar->planes[1] = reinterpret_cast<std::uint8_t*>(&cb);
    planar->planes[2] = reinterpret_cast<std::uint8_t*>(&cr);
    const QImage image = planar->toImage(QRect());
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);  // 940 >> 2 = 235
    EXPECT_EQ(image.pixel(1, 0), 0xFF000000u);  // 64 >> 2 = 16

    // The same values left-aligned in their words.
    for (auto& v : luma)
        v = std::uint16_t(v << 6);
    cb = cr = std::uint16_t(512 << 6);
    planar->msbAligned = true;
    EXPECT_EQ(planar->toImage(QRect()).pixel(0, 0), 0xFFFFFFFFu);
}

TEST(VideoFrameToImage, RegionStepOrientationAndPacked422)
{
    // UYVY 4x2: row 0 white pixels, row 1 black; bottom-up flips them.
    auto uyvy = VideoFrame::allocate(PixFmt::Uyvy, 4, 2);
    for (int row = 0; row < 2; ++row) {
        std::uint8_t* p = uyvy->planes[0] + row * uyvy->strides[0];
        for (int pair = 0; pair < 2; ++pair) {
            const std::uint8_t luma = row == 0 ? 235 : 16;
            const std::uint8_t px[4] = {128, luma, 128, luma};
            std::memcpy(p + 4 * pair, px, 4);
        }
    }
    QImage image = uyvy->toImage(QRect(1, 0, 3, 2), 2);
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
    uyvy->topDown = false;
    EXPECT_EQ(uyvy->toImage(QRect()).pixel(0, 0), 0xFF000000u);

    // Pictures in device memory give no image.
    auto device = VideoFrame::allocate(PixFmt::Nv12, 2, 2);
    device->cudaContext = reinterpret_cast<void*>(1);
    EXPECT_TRUE(device->toImage(QRect()).isNull());
    EXPECT_TRUE(VideoFrame::create()->toImage(QRect()).isNull());
}

}  // namespace kvn
