// The rules of named captures on the recording device: sizes, which frames
// are recorded, the ages of the pictures handed out, draining, GPU frames,
// parameter changes, dropping and short read-backs. Inline rendering: a
// read-back arrives one frame after it was recorded.
#include "double_fixture.h"

#include "render/shader_blocks.h"
#include "test_pictures.h"

#include <QImage>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace kvn::test {

namespace {

const ViewKind kCaptured{};

}  // namespace

class CaptureRules : public CompositorOnDouble {
protected:
    CaptureRules() { scene.input({.key = "cam"}); }

    // One frame rendered inline; its hooks have run when this returns.
    void frame() { compositor->submit(scene.plan("cam")); }

    // Polls "rec" after frames 1..frames when the frame number is a multiple
    // of `every`; the ages of the pictures it got, 0 for no picture.
    std::vector<int> pollEvery(int every, int frames)
    {
        std::vector<int> ages;
        std::vector<std::uint8_t> pixels;
        compositor->addFrameHook([&](std::int64_t n, double) {
            if (n % every != 0)
                return;
            int age = -1;
            ages.push_back(compositor->pollCapture("rec", kCaptured, 8, 8, CaptureFormat::Bgra, pixels, &age) ? age : 0);
        });
        for (int i = 0; i < frames; ++i)
            frame();
        return ages;
    }
};

TEST_F(CaptureRules, SizesAreMadeEvenAndAtLeastTwo)
{
    struct Case {
        int w, h, wantW, wantH;
    };
    for (const Case c : {Case{1279, 719, 1278, 718}, Case{0, 0, 2, 2}, Case{-5, 3, 2, 2}, Case{2, 1, 2, 2}}) {
        std::vector<std::uint8_t> pixels;
        const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h);
        compositor->pollCapture(name, kCaptured, c.w, c.h, CaptureFormat::Bgra, pixels);
        frame();
        frame();
        ASSERT_TRUE(compositor->pollCapture(name, kCaptured, c.w, c.h, CaptureFormat::Bgra, pixels)) << name;
        EXPECT_EQ(pixels.size(), std::size_t(c.wantW * c.wantH * 4)) << name;
    }
}

TEST_F(CaptureRules, ThePictureHandedOutAgesWithTheRequestInterval)
{
    // Every request has the capture recorded in the three frames after it.
    // Recorded in the frame after the first request, read back a frame later.
    EXPECT_EQ(pollEvery(1, 5), (std::vector{0, 0, 1, 1, 1}));
}

TEST_F(CaptureRules, RequestsEveryFifthFrameGetTwoFramesOldPictures)
{
    EXPECT_EQ(pollEvery(5, 25), (std::vector{0, 2, 2, 2, 2}));
}

TEST_F(CaptureRules, RequestsEveryTenthFrameGetNothing)
{
    EXPECT_EQ(pollEvery(10, 40), (std::vector{0, 0, 0, 0})) << "the newest picture is then 7 frames old";
}

TEST_F(CaptureRules, ReadBacksFinishedTogetherAreKeptFourAtMostAndDrainedOldestFirst)
{
    gpu.latency = 10;
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 6; ++i) {
        compositor->pollCapture("a", kCaptured, 4, 4, CaptureFormat::Bgra, pixels);
        compositor->pollCapture("b", kCaptured, 4, 4, CaptureFormat::Bgra, pixels);
        frame();
    }
    gpu.pollFrames();  // the GPU finished all six frames at once

    std::vector<int> drained;
    EXPECT_EQ(compositor->drainCapture("a", kCaptured, 4, 4, CaptureFormat::Bgra,
                                       [&](std::vector<std::uint8_t>& p, int age) {
                                           EXPECT_EQ(p.size(), 64u);
                                           drained.push_back(age);
                                       }),
              4);
    EXPECT_EQ(drained, (std::vector{3, 2, 1, 0}));
    int age = -1;
    EXPECT_TRUE(compositor->pollCapture("b", kCaptured, 4, 4, CaptureFormat::Bgra, pixels, &age));
    EXPECT_EQ(age, 0) << "a poll takes the newest";
    EXPECT_FALSE(compositor->pollCapture("b", kCaptured, 4, 4, CaptureFormat::Bgra, pixels)) << "and drops the others";
}

// A consumer that drains every frame and gives its old buffer back in
// exchange has it read back into again: no buffer is made once they circulate.
TEST_F(CaptureRules, BuffersGivenBackToADrainAreReadBackInto)
{
    std::vector<std::uint8_t> mine;
    mine.reserve(1000);  // told apart from the capture's own 64-byte buffers by its capacity
    bool given = false;
    bool reused = false;
    for (int i = 0; i < 12 && !reused; ++i) {
        compositor->drainCapture("loop", kCaptured, 4, 4, CaptureFormat::Bgra,
                                 [&](std::vector<std::uint8_t>& pixels, int) {
                                     reused = reused || pixels.capacity() >= 1000;
                                     EXPECT_EQ(pixels.size(), 64u);
                                     if (!given)
                                         pixels.swap(mine);
                                     given = true;
                                 });
        frame();
    }
    EXPECT_TRUE(reused) << "the buffer given back came round again";
}

TEST_F(CaptureRules, AChangedParameterRestartsTheCapture)
{
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 3; ++i) {
        compositor->pollCapture("rec", kCaptured, 4, 4, CaptureFormat::Bgra, pixels);
        frame();
    }
    const std::vector<std::uint8_t> kept(7, 1);
    pixels = kept;
    EXPECT_FALSE(compositor->pollCapture("rec", kCaptured, 4, 4, CaptureFormat::Nv12, pixels)) << "nothing of the old format";
    EXPECT_EQ(pixels, kept) << "the caller's vector is untouched";
    EXPECT_FALSE(compositor->pollCapture("rec", ViewKind{ViewKind::Preview}, 4, 4, CaptureFormat::Nv12, pixels));
    frame();
    frame();
    ASSERT_TRUE(compositor->pollCapture("rec", ViewKind{ViewKind::Preview}, 4, 4, CaptureFormat::Nv12, pixels));
    EXPECT_EQ(pixels.size(), 24u) << "NV12: 4 x 4 luma and 2 x 2 chroma pairs";
}

TEST_F(CaptureRules, GpuFramesAreHandedOutOnceAndOnlyForNv12OnAnOpenGlLikeDevice)
{
    int calls = 0;
    const auto sink = [&](std::shared_ptr<void> surface, int) {
        EXPECT_TRUE(surface);
        ++calls;
    };
    EXPECT_EQ(compositor->takeCaptures("enc", kCaptured, 8, 8, CaptureFormat::Nv12, sink), -1) << "no capture surfaces";
    gpu.surfaces = true;
    for (const CaptureFormat format : {CaptureFormat::Rgba, CaptureFormat(6), CaptureFormat(-1)})
        EXPECT_EQ(compositor->takeCaptures("enc", kCaptured, 8, 8, format, sink), -1) << int(format);

    std::vector<int> nv12;
    std::vector<int> bgra;
    for (int i = 0; i < 4; ++i) {
        nv12.push_back(compositor->takeCaptures("nv12", kCaptured, 8, 8, CaptureFormat::Nv12, sink));
        bgra.push_back(compositor->takeCaptures("bgra", kCaptured, 8, 8, CaptureFormat::Bgra, sink));
        frame();
    }
    EXPECT_EQ(nv12, (std::vector{0, 0, 1, 1})) << "each GPU frame once, a frame after it was drawn";
    EXPECT_EQ(bgra, (std::vector{0, 0, 0, 0})) << "no surface for BGRA";

    // Alternating with a poll restarts the capture every time.
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(compositor->takeCaptures("both", kCaptured, 8, 8, CaptureFormat::Nv12, sink), 0);
        EXPECT_FALSE(compositor->pollCapture("both", kCaptured, 8, 8, CaptureFormat::Nv12, pixels));
        frame();
    }
}

TEST_F(CaptureRules, ACaptureNobodyAsksForEndsAndADroppedOneGoesAtTheNextFrame)
{
    frame();
    const int baseline = gpu.liveTextures;
    std::vector<std::uint8_t> pixels;
    compositor->pollCapture("idle", kCaptured, 4, 4, CaptureFormat::Nv12, pixels);
    compositor->pollCapture("dropped", kCaptured, 4, 4, CaptureFormat::Bgra, pixels);
    frame();
    EXPECT_EQ(gpu.liveTextures, baseline + 3) << "NV12 luma and chroma, one BGRA target";

    compositor->dropCapture("dropped");
    EXPECT_EQ(gpu.liveTextures, baseline + 3) << "its target may still be in flight";
    frame();
    EXPECT_EQ(gpu.liveTextures, baseline + 2);
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_EQ(gpu.liveTextures, baseline) << "121 frames without a request";
}

TEST_F(CaptureRules, AShortReadBackIsNeverHandedOut)
{
    gpu.shortBy = 1;
    std::vector<std::uint8_t> pixels;
    for (const CaptureFormat format : {CaptureFormat::Bgra, CaptureFormat::Nv12, CaptureFormat::Uyvy}) {
        const std::string name = "short" + std::to_string(int(format));
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(compositor->pollCapture(name, kCaptured, 4, 4, format, pixels)) << int(format);
            frame();
        }
    }
    const QImage image = compositor->readSmall(kCaptured, 3, 2);
    ASSERT_EQ(image.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(x, y), qRgba(0, 0, 0, 255)) << "opaque black, never what the memory held";
}

TEST_F(CaptureRules, GrabReportsAPictureOnlyWhenAPollFoundOne)
{
    frame();
    std::vector<std::uint8_t> pixels = {9, 9, 9};
    gpu.shortBy = 1;
    EXPECT_FALSE(compositor->grabCapture("grab", kCaptured, 4, 4, CaptureFormat::Bgra, pixels)) << "a left-over vector is no picture";
    gpu.shortBy = 0;
    EXPECT_TRUE(compositor->grabCapture("grab", kCaptured, 4, 4, CaptureFormat::Bgra, pixels)) << "recorded and read at once inline";
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(64, gpu.fill));
}

// A read-back the GPU finishes after the frame hooks ran reaches the
// read-back hooks before the next frame, at age 0, and they run only when
// something arrived: a sender taking it there sends the frame it was drawn
// for, not a frame later.
TEST_F(CaptureRules, ReadBacksFinishedAfterTheHooksGoToTheReadBackHooks)
{
    gpu.latency = 10;  // nothing finishes on its own
    std::vector<std::uint8_t> pixels;
    int frameTakes = 0;
    std::vector<std::int64_t> readBackTakes;
    int readBackRuns = 0;
    compositor->addFrameHook([&](std::int64_t, double) {
        if (compositor->pollCapture("out", kCaptured, 4, 4, CaptureFormat::Bgra, pixels))
            ++frameTakes;
    });
    compositor->addFrameHook([&](std::int64_t, double) { gpu.pollFrames(); });  // the GPU finishes now
    compositor->addReadBackHook([&](std::int64_t n, double) {
        ++readBackRuns;
        int age = -1;
        if (compositor->pollCapture("out", kCaptured, 4, 4, CaptureFormat::Bgra, pixels, &age)) {
            EXPECT_EQ(age, 0);
            readBackTakes.push_back(n);
        }
    });
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(frameTakes, 0) << "every picture went before the next frame's hooks";
    EXPECT_EQ(readBackTakes, (std::vector<std::int64_t>{2, 3, 4})) << "frame 1 drew before the first request";
    EXPECT_EQ(readBackRuns, 3) << "not after a frame whose read-backs had not come";
}

// Consumers of one view at one size and format (two calls' returns, a
// meeting's) share one conversion: its passes are drawn once a frame and
// every consumer gets the picture; another format is its own capture.
TEST_F(CaptureRules, OneViewSizeAndFormatIsDrawnOnceForEveryConsumer)
{
    std::vector<std::uint8_t> pixels;
    const auto passesOfAFrame = [&](const std::vector<std::pair<std::string, CaptureFormat>>& consumers) {
        std::map<std::string, int> got;
        int passes = 0;
        for (int i = 0; i < 5; ++i) {
            for (const auto& [name, format] : consumers)
                if (compositor->pollCapture(name, kCaptured, 8, 8, format, pixels)) {
                    ++got[name];
                    EXPECT_EQ(pixels.size(), format == CaptureFormat::Nv12 ? 96u : 128u) << name;
                }
            scene.picture("cam", bytesPicture(0, 4, 4, {std::uint8_t(i), 0, 0, 255}));  // every frame new
            const std::size_t before = gpu.passes.size();
            frame();
            passes = int(gpu.passes.size() - before);
        }
        for (const auto& [name, format] : consumers)
            EXPECT_EQ(got[name], 3) << name << " gets every picture from its third poll on";
        for (const auto& [name, format] : consumers)
            compositor->dropCapture(name);
        return passes;
    };
    const int alone = passesOfAFrame({{"call:a", CaptureFormat::Nv12}});
    const int three = passesOfAFrame(
        {{"call:a", CaptureFormat::Nv12}, {"call:b", CaptureFormat::Nv12}, {"teams:return", CaptureFormat::Nv12}});
    EXPECT_EQ(three, alone) << "the NV12 planes drawn once for the three";
    const int other = passesOfAFrame({{"call:a", CaptureFormat::Nv12}, {"ndi:out0", CaptureFormat::Uyvy}});
    EXPECT_EQ(other, alone + 1) << "UYVY is a picture of its own";
}

TEST_F(CaptureRules, FrameHooksSeeEveryFrameInOrder)
{
    std::vector<std::int64_t> seen;
    compositor->addFrameHook([&](std::int64_t n, double rate) {
        seen.push_back(n);
        EXPECT_DOUBLE_EQ(rate, 29.97);
    });
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3, 4}));
}

// A program's first draw into a target format is what software GL compiles
// it at (a second on llvmpipe): the renderer draws them before its first
// frame (not when the device opens, which the engine's start would wait
// for), so a recording or stream started mid-show begins without that stall.
TEST_F(CaptureRules, CapturesOfEveryFormatDrawOnlyWhatTheDeviceDrewBeforeTheFirstFrame)
{
    EXPECT_TRUE(gpu.draws.empty()) << "nothing drawn as the device opens";
    frame();
    using State = std::tuple<GpuProgram, int, TextureFormat>;  // program, capture plane, target format
    const auto stateOf = [](const RecordingGpu::Draw& d) {
        YuvBlock block{};
        if (d.program == GpuProgram::Yuv && d.params.size() >= sizeof block)
            std::memcpy(&block, d.params.data(), sizeof block);
        return State{d.program, d.program == GpuProgram::Yuv ? block.plane : -1, d.targetFormat};
    };
    std::set<State> warmed;
    for (const auto& d : gpu.draws)
        warmed.insert(stateOf(d));
    EXPECT_TRUE(warmed.count({GpuProgram::Transition, -1, TextureFormat::Rgba8})) << "an overlay's or a mix's transition";

    gpu.draws.clear();
    std::vector<std::uint8_t> pixels;
    for (const CaptureFormat format : {CaptureFormat::Nv12, CaptureFormat::Uyvy, CaptureFormat::Bgrx,
                                       CaptureFormat::Bgra, CaptureFormat::BgraStraight, CaptureFormat::Rgba}) {
        const std::string name = "format " + std::to_string(int(format));
        compositor->pollCapture(name, kCaptured, 8, 8, format, pixels);
        frame();
        frame();  // read back a frame after it was drawn
        EXPECT_TRUE(compositor->pollCapture(name, kCaptured, 8, 8, format, pixels)) << name;
    }
    int planes = 0;
    for (const auto& d : gpu.draws) {
        if (d.program != GpuProgram::Yuv)
            continue;
        ++planes;
        const State state = stateOf(d);
        EXPECT_TRUE(warmed.count(state)) << "plane " << std::get<1>(state) << " into format "
                                         << int(std::get<2>(state)) << " first drawn in a frame";
    }
    EXPECT_EQ(planes, 5) << "NV12's two planes, one each for UYVY, BGRX and straight BGRA";
}

TEST(CaptureFourcc, NamesTheLayoutOfEachFormat)
{
    using F = CaptureFormat;
    const std::vector<std::pair<F, std::uint32_t>> cases = {
        {F::Rgba, 0},          {F::Bgra, 0x42475241},         {F::Nv12, 0x34323076}, {F::Uyvy, 0x32767579},
        {F::Bgrx, 0x42475241}, {F::BgraStraight, 0x42475241}, {F(6), 0},             {F(-1), 0}};
    for (const auto& [format, want] : cases)
        EXPECT_EQ(Compositor::captureFourcc(format), want) << int(format);
}

}  // namespace kvn::test
