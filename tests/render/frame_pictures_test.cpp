// Frames on the machine's OpenGL: what captures, read-backs and the views of
// inputs show, pixel by pixel. Small productions keep llvmpipe quick.
#include "gpu_fixture.h"
#include "plan_builder.h"
#include "test_pictures.h"

#include "model/input_kinds.h"
#include "render/compositor.h"

#include <QImage>
#include <atomic>
#include <cmath>
#include <thread>

namespace kvn::test {

namespace {

using Bytes = std::vector<std::uint8_t>;

const ViewKind kShown{};

std::shared_ptr<VideoFrame> flat(std::uint8_t r, std::uint8_t g, std::uint8_t b, int w = 16, int h = 9)
{
    // Opaque, and 16 by 9 unless told otherwise: the shape of the 32 x 18 output, so the colour
    // covers the whole view with no bars.
    return bytesPicture(Rgba, w, h, std::array<std::uint8_t, 4>{r, g, b, 255});
}

std::shared_ptr<VideoFrame> grey(int level)
{
    const auto l = std::uint8_t(level);
    return flat(l, l, l);
}

}  // namespace

class FramePictures : public BackendTest {
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        ASSERT_TRUE(compositor.init());
        compositor.setOutputSize(32, 18);
    }

    // No render thread runs unless a test starts one, so the frame is drawn within submit() and a
    // read right after it sees this plan's picture.
    void frame(const RenderPlan& plan) { compositor.submit(plan); }

    // The red channel of a view's centre pixel (premultiplied RGBA).
    int centreRed(const ViewKind& view)
    {
        // On the 32 x 18 output this is pixel (16, 9). Red alone is enough because the pictures
        // judged with it are greys.
        const QImage image = compositor.readImage(view);
        return qRed(image.pixel(image.width() / 2, image.height() / 2));
    }

    Compositor compositor;
    PlanBuilder scene;
};

TEST_P(FramePictures, AnNv12CaptureOfWhiteIsVideoRangeWhite)
{
    scene.input({.key = "cam", .picture = flat(255, 255, 255)});
    frame(scene.plan("cam"));
    Bytes pixels;
    ASSERT_TRUE(compositor.grabCapture("nv12", kShown, 32, 18, CaptureFormat::Nv12, pixels)) << "inline: recorded and read at once";
    // 32 x 18 = 576 luma bytes, then 288 bytes of Cb, Cr pairs, one pair for each 2 x 2 block: 864
    // in all. White has no colour, so its chroma is the neutral 128, and its luma is the
    // video-range top, 235.
    ASSERT_EQ(pixels.size(), 32u * 18 * 3 / 2);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_NEAR(pixels[i], i < 32 * 18 ? 235 : 128, 1) << "byte " << i;
}

// The luma rows come top first and each 2 x 2 block's Cb, Cr pair at its
// place, at the view's size and stretched.
TEST_P(FramePictures, AnNv12CaptureLaysOutItsRowsAndPairsInOrder)
{
    using Rgb = std::array<int, 3>;
    // Green on the top 4 rows, red and blue side by side beneath. The borders at row 4 and column
    // 16 are even, so at full size no 2 x 2 block mixes two colours.
    const auto colourAt = [](int x, int y) { return y < 4 ? Rgb{0, 255, 0} : x < 16 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; };
    // The weights give the share of each channel and the offset is in 8-bit steps: green's luma is
    // 16 + 0.6142 x 255 = 172.6, so 173, and blue's Cb is 128 + 0.4392 x 255, so 240.
    const auto code = [](const Rgb& c, std::array<double, 3> k, double offset) {
        return int(std::lround(255 * (offset / 255.0 + (k[0] * c[0] + k[1] * c[1] + k[2] * c[2]) / 255.0)));
    };
    scene.input({.key = "cam", .picture = bytesPicture(Rgba, 32, 18, [&](int x, int y) {
                     const Rgb c = colourAt(x, y);
                     return std::array<std::uint8_t, 4>{std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255};
                 })});
    frame(scene.plan("cam"));
    compositor.setOutputSize(32, 18);
    for (const int w : {32, 30}) {
        SCOPED_TRACE(w == 32 ? "at the view's size" : "narrower");
        Bytes pixels;
        ASSERT_TRUE(compositor.grabCapture("nv12 " + std::to_string(w), kShown, w, 18, CaptureFormat::Nv12, pixels));
        ASSERT_EQ(pixels.size(), std::size_t(w * 18 * 3 / 2));
        // The capture is the view stretched to w x 18: judge it where a
        // narrower one samples a single colour.
        const auto sourceX = [w](int x) { return int((x + 0.5) * 32 / w); };
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < w; ++x) {
                // At width 30, sourceX gives 15, 16 and 17 for columns 14 to 16; scaling can blend
                // red and blue there, so these are left out. Columns 13 and 17 fall on 14 and 18
                // and are judged.
                if (w != 32 && std::abs(sourceX(x) - 16) < 2)
                    continue;
                ASSERT_NEAR(pixels[std::size_t(y * w + x)], code(colourAt(sourceX(x), y), {0.1826, 0.6142, 0.0620}, 16), 1)
                    << "luma at " << x << ", " << y;
            }
        for (int cy = 0; cy < 9; ++cy)
            for (int cx = 0; cx < w / 2; ++cx) {
                if (w != 32 && std::abs(sourceX(2 * cx) - 16) < 3)
                    continue;
                const Rgb c = colourAt(sourceX(2 * cx), 2 * cy);
                // The chroma plane starts after w x 18 luma bytes, and each of its rows is w
                // bytes, w / 2 pairs. At width 32, pair 3 of row 1 has its Cb at 576 + 32 + 6 =
                // 614 and its Cr at 615.
                const std::size_t at = std::size_t(w * 18 + cy * w + 2 * cx);
                ASSERT_NEAR(pixels[at], code(c, {-0.1006, -0.3386, 0.4392}, 128), 1) << "Cb at " << cx << ", " << cy;
                ASSERT_NEAR(pixels[at + 1], code(c, {0.4392, -0.3989, -0.0403}, 128), 1) << "Cr at " << cx << ", " << cy;
            }
    }
}

TEST_P(FramePictures, EachCaptureFormatLaysOutTheViewItsWay)
{
    scene.input({.key = "cam", .picture = flat(200, 100, 50)});
    frame(scene.plan("cam"));
    // Limited-range BT.709 of (200, 100, 50).
    const double r = 200 / 255.0, g = 100 / 255.0, b = 50 / 255.0;
    // These work out to y = 117, u = 96 and v = 174, so the Uyvy capture repeats 96, 117, 174,
    // 117.
    const int y = int(std::lround(255 * (16 / 255.0 + 0.1826 * r + 0.6142 * g + 0.0620 * b)));
    const int u = int(std::lround(255 * (128 / 255.0 - 0.1006 * r - 0.3386 * g + 0.4392 * b)));
    const int v = int(std::lround(255 * (128 / 255.0 + 0.4392 * r - 0.3989 * g - 0.0403 * b)));
    using F = CaptureFormat;
    // Four bytes are enough for each case because the view is one colour: they are one pixel, or
    // two in Uyvy.
    const std::vector<std::pair<F, Bytes>> cases = {
        {F::Rgba, {200, 100, 50, 255}},
        {F::Bgra, {50, 100, 200, 255}},
        {F::Uyvy, {std::uint8_t(u), std::uint8_t(y), std::uint8_t(v), std::uint8_t(y)}},
        {F::Bgrx, {50, 100, 200, 255}},
        {F::BgraStraight, {50, 100, 200, 255}},
        {F(-7), {200, 100, 50, 255}}};
    for (const auto& [format, want] : cases) {
        const int number = int(format);
        Bytes pixels;
        ASSERT_TRUE(compositor.grabCapture("f" + std::to_string(number), kShown, 8, 4, format, pixels)) << number;
        ASSERT_EQ(pixels.size(), format == F::Uyvy ? 64u : 128u) << number;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_NEAR(pixels[i], want[i % 4], 1) << "format " << number << " byte " << i;
    }
}

TEST_P(FramePictures, AViewThatCannotBeDrawnGivesBlackOfEachFormat)
{
    frame(scene.plan({}));
    const ViewKind nothing{ViewKind::Kind(6)};
    using F = CaptureFormat;
    // Black is not all zeros: Uyvy needs luma 16 and neutral chroma 128, and Rgba, Bgra and Bgrx
    // are opaque. BgraStraight alone is expected with alpha 0.
    const std::vector<std::pair<F, Bytes>> cases = {{F::Rgba, {0, 0, 0, 255}},
                                                    {F::Bgra, {0, 0, 0, 255}},
                                                    {F::Uyvy, {128, 16, 128, 16}},
                                                    {F::Bgrx, {0, 0, 0, 255}},
                                                    {F::BgraStraight, {0, 0, 0, 0}}};
    for (const auto& [format, want] : cases) {
        const int number = int(format);
        Bytes pixels;
        ASSERT_TRUE(compositor.grabCapture("f" + std::to_string(number), nothing, 4, 2, format, pixels)) << number;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            ASSERT_NEAR(pixels[i], want[i % 4], 1) << "format " << number << " byte " << i;
    }
    Bytes nv12;
    ASSERT_TRUE(compositor.grabCapture("nv12", nothing, 4, 2, CaptureFormat::Nv12, nv12));
    EXPECT_EQ(nv12, (Bytes{16, 16, 16, 16, 16, 16, 16, 16, 128, 128, 128, 128}));

    for (const ViewKind& view : {nothing, ViewKind{ViewKind::Input, "nobody"}}) {
        const QImage image = compositor.readSmall(view, 5, 3);
        for (int py = 0; py < 3; ++py)
            for (int px = 0; px < 5; ++px)
                ASSERT_EQ(image.pixel(px, py), qRgba(0, 0, 0, 255));
    }
}

TEST_P(FramePictures, ReadSmallStretchesTheViewAndKeepsItsTopRowOnTop)
{
    scene.input({.key = "cam", .picture = bytesPicture(Rgba, 16, 9, [](int x, int y) {
                     return y < 2 ? std::array<std::uint8_t, 4>{0, 255, 0, 255}
                                  : x < 8 ? std::array<std::uint8_t, 4>{255, 0, 0, 255}
                                          : std::array<std::uint8_t, 4>{0, 0, 255, 255};
                 })});
    frame(scene.plan("cam"));
    // The picture is 16 x 9, so row 2 of the 100 x 100 image falls in its row 0 and row 60 in its
    // row 5, where columns 25 and 75 land on its columns 4 (red) and 12 (blue).
    const QImage image = compositor.readSmall(kShown, 100, 100);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.pixel(50, 2), qRgba(0, 255, 0, 255)) << "top rows on top";
    EXPECT_EQ(image.pixel(25, 60), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(75, 60), qRgba(0, 0, 255, 255));
    EXPECT_EQ(compositor.readImage(kShown).size(), QSize(32, 18));
    EXPECT_TRUE(compositor.readSmall(kShown, 0, 10).isNull());
}

TEST_P(FramePictures, AnOutputInputShowsThePreviousFrame)
{
    scene.input({.key = "cam", .picture = grey(10)}).input({.key = "out", .type = "Output"});
    for (int k = 1; k <= 3; ++k) {
        // Set before each frame, so the grey 10 given above is never drawn. Frame 3 puts 150 on
        // the Output while the Preview, showing "out", has frame 2's 100; frame 1 has no frame
        // before it and shows black.
        scene.picture("cam", grey(k * 50));
        frame(scene.plan("cam", "out"));
        EXPECT_EQ(centreRed(ViewKind{ViewKind::Output}), k * 50);
        EXPECT_EQ(centreRed(ViewKind{ViewKind::Preview}), k == 1 ? 0 : (k - 1) * 50) << "frame " << k;
    }
}

TEST_P(FramePictures, TheKindsDescriptorSaysWhichInputsCopyTheOutput)
{
    // A kind added later whose pictures copy the programme is drawn as "Output" is.
    addInputKind({.name = "ProgrammeCopy", .picture = PictureOrigin::Programme});
    // Kept across both types because the compositor is too: the first round leaves 100 on the
    // output, so "ProgrammeCopy" begins with 100 and not with 0.
    int previous = 0;  // the output of the frame before
    for (const char* type : {"Output", "ProgrammeCopy"}) {
        PlanBuilder shows;
        shows.input({.key = "cam", .picture = grey(10)}).input({.key = "out", .type = type});
        for (int k = 1; k <= 2; ++k) {
            shows.picture("cam", grey(k * 50));
            frame(shows.plan("cam", "out"));
            EXPECT_EQ(centreRed(ViewKind{ViewKind::Preview}), previous) << type << ", frame " << k;
            previous = k * 50;
        }
        // Another kind in the same place: its own picture (none) from the next frame on.
        shows.last().type = "Colour";
        frame(shows.plan("cam", "out"));
        EXPECT_EQ(centreRed(ViewKind{ViewKind::Preview}), 0) << type << " replaced";
    }
    // The kind was registered by a free function and not on the fixture, so the test removes it
    // itself.
    removeInputKind("ProgrammeCopy");
}

TEST_P(FramePictures, InputsShowingEachOtherEndWithTheFrameBeforeAtTheRepeat)
{
    // Each shows the other beneath itself; "a" is 4:3, so "b" shows at its sides.
    scene.input({.key = "a", .picture = flat(255, 0, 0, 8, 6)}).input({.key = "b", .picture = flat(0, 0, 255)});
    scene.showsView("a", ViewKind{ViewKind::Input, "b"}).showsView("b", ViewKind{ViewKind::Input, "a"});
    for (int k = 0; k < 3; ++k)
        frame(scene.plan("a"));
    // At 4:3, "a" is 24 pixels wide on the 18 rows, columns 4 to 27, so column 0 shows "b" beneath
    // it. Without an end to the repeat, drawing "a" would need "b", and "b" would need "a" again.
    const QImage image = compositor.readImage(kShown);
    EXPECT_EQ(image.pixel(16, 9), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(0, 9), qRgba(0, 0, 255, 255));
    EXPECT_EQ(compositor.frameCounter(), 3);
}

TEST_P(FramePictures, PicturesAreFittedToTheProductionAspect)
{
    compositor.setOutputSize(32, 24);
    scene.aspect(PictureAspect::Normal).input({.key = "wide", .picture = flat(255, 255, 255)});
    scene.last().aspect = "Widescreen";
    // A 16:9 picture on the 32 x 24 canvas is 32 x 18, leaving 3 black rows above and below; row 1
    // lies in the upper bar and row 12 in the picture.
    frame(scene.plan("wide"));
    QImage image = compositor.readImage(kShown);
    EXPECT_EQ(image.pixel(16, 1), qRgba(0, 0, 0, 255)) << "letterboxed";
    EXPECT_EQ(image.pixel(16, 12), qRgba(255, 255, 255, 255));

    scene.last().aspect = "Anamorphic";
    frame(scene.plan("wide"));
    image = compositor.readImage(kShown);
    EXPECT_EQ(image.pixel(16, 1), qRgba(255, 255, 255, 255)) << "fills the canvas";
}

TEST_P(FramePictures, AFrameDelayShowsTheViewOfFramesAgo)
{
    scene.input({.key = "cam", .type = "Video", .picture = grey(0)});
    scene.last().frameDelay = 2;
    for (int k = 1; k <= 5; ++k) {
        scene.picture("cam", grey(k * 40));
        frame(scene.plan("cam"));
        // Frame 5 shows 3 x 40 = 120, the picture of frame 3. In frames 1 and 2 no frame lies that
        // far back, so the oldest there is, frame 1's 40, is held.
        EXPECT_EQ(centreRed(kShown), k <= 2 ? 40 : (k - 2) * 40) << "frame " << k;
    }
}

TEST_P(FramePictures, AVideoDelayPlaysItsSourceBackLater)
{
    // 2 s at 25 frames a second: 50 pictures.
    scene.frameRate(25).input({.key = "src", .picture = grey(0)}).input({.key = "delay", .type = "VideoDelay"});
    scene.last().source.delaySource = "src";
    scene.last().source.resolution = "32x18";
    for (int k = 1; k <= 60; ++k) {
        scene.picture("src", grey(k * 4));
        frame(scene.plan("delay"));
        // The picture just recorded counts as one of the 50, so the delay reaches back 49 frames:
        // frame 50 still shows frame 1's 4, and frame 60 shows frame 11's 44. Earlier frames hold
        // the first picture.
        EXPECT_EQ(centreRed(kShown), k < 50 ? 4 : (k - 49) * 4) << "frame " << k;
    }
    EXPECT_EQ(compositor.delayFrameCount("delay"), 50);
    EXPECT_EQ(qRed(compositor.delayFrame("delay", 0).pixel(16, 9)), 240) << "the newest";
    EXPECT_EQ(qRed(compositor.delayFrame("delay", 49).pixel(16, 9)), 44);
    EXPECT_TRUE(compositor.delayFrame("delay", 50).isNull());
    EXPECT_TRUE(compositor.delayFrame("delay", -1).isNull());
    EXPECT_TRUE(compositor.delayFrame("src", 0).isNull());

    scene.last().source.delaySeconds = 0;
    scene.picture("src", grey(250));
    // With no delay, 250 shows in the same frame that brought it, so the source has to be recorded
    // before the delay is drawn.
    frame(scene.plan("delay"));
    EXPECT_EQ(centreRed(kShown), 250) << "no delay: the picture just recorded";
}

TEST_P(FramePictures, AFrameHookReceivesEveryFrameWithTheCapturesPixels)
{
    scene.frameRate(50).input({.key = "cam", .picture = flat(200, 100, 50)});
    // The hook fills frames and pictures on the render thread without a lock, so the test reads
    // them only after stopRenderThread(). The counter is atomic because the loop below polls it
    // while that thread runs.
    std::vector<std::int64_t> frames;
    std::vector<Bytes> pictures;
    std::atomic<int> hooked{0};
    compositor.addFrameHook([&](std::int64_t n, double) {
        frames.push_back(n);
        Bytes pixels;
        if (compositor.pollCapture("hook", kShown, 8, 4, CaptureFormat::Bgra, pixels))
            pictures.push_back(std::move(pixels));
        ++hooked;
    });
    compositor.startRenderThread();
    // llvmpipe compiles its shaders during the first frames: go by frames, not time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hooked < 20 && std::chrono::steady_clock::now() < giveUp) {
        compositor.submit(scene.plan("cam"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    compositor.stopRenderThread();
    ASSERT_GE(frames.size(), 20u);
    for (std::size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(frames[i], std::int64_t(i + 1));
    // Up to 3 frames may pass without a picture, as pollCapture() can return false. The unsigned
    // subtraction cannot wrap, with at least 20 frames asserted above.
    EXPECT_GE(pictures.size(), frames.size() - 3);
    for (const Bytes& p : pictures)
        for (std::size_t i = 0; i < p.size(); ++i)
            ASSERT_EQ(p[i], (Bytes{50, 100, 200, 255})[i % 4]);
}

// A premultiplied BGRA picture its producer found opaque is drawn as one
// without alpha (the Output is its picture as it stands when it fills it):
// its colours in their order, and black wherever it does not reach.
TEST_P(FramePictures, AnOpaqueBgraPictureShowsItsColoursAndBlackBesideIt)
{
    struct Case {
        const char* what;
        double zoom;
        std::array<int, 3> corner;
    };
    for (const Case& c : {Case{"filling the Output", 1.0, {200, 100, 50}}, Case{"zoomed to half", 0.5, {0, 0, 0}}}) {
        std::shared_ptr<VideoFrame> picture = bytesPicture(BgraPremul, 32, 18, std::array<std::uint8_t, 4>{50, 100, 200, 255});
        picture->opaque = true;
        PlanBuilder shown;
        shown.input({.key = "page", .picture = picture});
        shown.last().positionMain.zoom = c.zoom;
        frame(shown.plan("page"));
        const QImage image = compositor.readImage(kShown);
        // At zoom 0.5 the picture covers the middle 16 x 9 pixels, columns 8 to 23, so (16, 9) is
        // inside it and (0, 0) is not. The bytes 50, 100, 200 are blue first, hence 200, 100, 50
        // here.
        const QRgb centre = image.pixel(16, 9);
        const QRgb corner = image.pixel(0, 0);
        EXPECT_EQ((std::array{qRed(centre), qGreen(centre), qBlue(centre)}), (std::array{200, 100, 50})) << c.what;
        EXPECT_EQ((std::array{qRed(corner), qGreen(corner), qBlue(corner)}), c.corner) << c.what;
    }
}

KVN_ON_BOTH_BACKENDS(FramePictures);

}  // namespace kvn::test
