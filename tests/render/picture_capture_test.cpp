// A capture whose view is one input's opaque picture as it stands (the
// output of a programme alone at full frame, or an input's plain view) is
// that picture's own bytes, in the frame it was asked in; anything drawn
// over, around or into the picture, or a picture the capture's layout and
// colour do not share, is drawn and read back a frame later. And such an
// output is the converted picture itself, not a copy of it. On the
// recording device (its read-backs are one byte repeated), rendering inline.
#include "double_fixture.h"

#include "sources/video_frame.h"
#include "test_pictures.h"

#include <algorithm>
#include <functional>

namespace kvn::test {

namespace {

constexpr int kW = 32;
constexpr int kH = 18;

Yuva colourAt(int x, int y) { return {16 + x + 3 * y, 100 + x, 140 + y}; }

// The picture of colourAt in a capture's layout, as the planes hold it.
std::vector<std::uint8_t> expected(CaptureFormat format)
{
    std::vector<std::uint8_t> bytes;
    if (format == CaptureFormat::Uyvy) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; x += 2)
                for (const int b : {colourAt(x, y).u, colourAt(x, y).y, colourAt(x, y).v, colourAt(x + 1, y).y})
                    bytes.push_back(std::uint8_t(b));
        return bytes;
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            bytes.push_back(std::uint8_t(colourAt(x, y).y));
    for (int y = 0; y < kH; y += 2)
        for (int x = 0; x < kW; x += 2) {
            bytes.push_back(std::uint8_t(colourAt(x, y).u));
            bytes.push_back(std::uint8_t(colourAt(x, y).v));
        }
    return bytes;
}

}  // namespace

class PictureCapture : public CompositorOnDouble {
protected:
    PictureCapture()
    {
        compositor->setOutputSize(kW, kH);
        scene.input({.key = "cam", .picture = yuvPicture(I420, kW, kH, colourAt)});
        scene.input({.key = "logo", .picture = yuvPicture(I420, kW, kH, colourAt)});
        scene.last().positionMain.zoom = 0.25;
        compositor->submit(scene.plan("cam"));  // the programs' warm-up drawn
    }

    struct Taken {
        bool got = false;
        int age = -1;
        std::vector<std::uint8_t> pixels;
    };

    // Asks for the capture in the hooks of three frames; what the last got.
    Taken capture(const std::function<RenderPlan()>& plan, const ViewKind& view, int w, int h, CaptureFormat format)
    {
        Taken taken;
        const auto active = std::make_shared<bool>(true);  // hooks stay: this one stops
        compositor->addFrameHook([&, active](std::int64_t, double) {
            if (*active)
                taken.got = compositor->pollCapture("return", view, w, h, format, taken.pixels, &taken.age);
        });
        for (int i = 0; i < 3; ++i)
            compositor->submit(plan());
        *active = false;
        compositor->dropCapture("return");
        return taken;
    }
};

TEST_F(PictureCapture, APictureAsItStandsIsItsOwnBytesInTheFrame)
{
    struct Case {
        const char* name;
        int format;
        CaptureFormat capture;
        ViewKind view;
    };
    const Case cases[] = {
        {"I420 as NV12, the output", I420, CaptureFormat::Nv12, ViewKind{}},
        {"NV12 as NV12, the output", Nv12, CaptureFormat::Nv12, ViewKind{}},
        {"UYVY as UYVY, the output", Uyvy, CaptureFormat::Uyvy, ViewKind{}},
        {"I420 as NV12, the input's view", I420, CaptureFormat::Nv12, ViewKind::ofInput("cam")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.picture("cam", yuvPicture(c.format, kW, kH, colourAt));
        gpu.draws.clear();
        const Taken taken = capture([this] { return scene.plan("cam"); }, c.view, kW, kH, c.capture);
        ASSERT_TRUE(taken.got);
        EXPECT_EQ(taken.age, 0) << "taken in the frame it was recorded in";
        EXPECT_EQ(taken.pixels, expected(c.capture));
        EXPECT_TRUE(std::none_of(gpu.draws.begin(), gpu.draws.end(),
                                 [](const RecordingGpu::Draw& d) { return d.program == GpuProgram::Yuv; }))
            << "nothing drawn for the capture";
    }
}

TEST_F(PictureCapture, AnythingElseIsDrawnAndReadBack)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<RenderPlan()> plan;
        int width = kW;
        CaptureFormat capture = CaptureFormat::Nv12;
    };
    const auto plain = [this] { return scene.plan("cam"); };
    const auto picture = [this](auto change) {
        auto p = yuvPicture(I420, kW, kH, colourAt);
        change(*p);
        scene.picture("cam", p);
    };
    const Case cases[] = {
        {"an overlay over it", [] {},
         [this] {
             RenderPlan p = scene.plan("cam");
             p.main.overlays = {OverlayLayer{.input = "logo", .settings = {}, .visibility = 1, .effect = 0}};
             return p;
         }},
        {"a fade to black", [] {},
         [this] {
             RenderPlan p = scene.plan("cam");
             p.main.fadeToBlack = 0.5;
             return p;
         }},
        {"zoomed in", [this] { scene.last().positionMain.zoom = 2; }, [this] { return scene.plan("logo"); }},
        {"a full-range picture", [&] { picture([](VideoFrame& f) { f.fullRange = true; }); }, plain},
        {"a BT.601 picture", [&] { picture([](VideoFrame& f) { f.colourSpace = 601; }); }, plain},
        {"captured at another size", [] {}, plain, kW / 2},
        {"a layout the picture does not hold", [] {}, plain, kW, CaptureFormat::Bgra},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.picture("cam", yuvPicture(I420, kW, kH, colourAt));
        scene.last().positionMain.zoom = 0.25;
        c.setUp();
        gpu.draws.clear();
        const Taken taken = capture(c.plan, ViewKind{}, c.width, kH, c.capture);
        ASSERT_TRUE(taken.got);
        EXPECT_EQ(taken.age, 1) << "read back a frame after it was drawn";
        EXPECT_NE(taken.pixels, expected(CaptureFormat::Nv12));
    }
}

TEST_F(PictureCapture, AnOutputThatIsItsProgrammeAsItStandsIsThatPicture)
{
    gpu.draws.clear();
    compositor->submit(scene.plan("cam"));
    const GpuTex* output = compositor->renderedView(ViewKind{});
    EXPECT_EQ(output, compositor->renderedView(ViewKind::ofInput("cam"))) << "the converted picture itself";
    EXPECT_TRUE(std::none_of(gpu.draws.begin(), gpu.draws.end(),
                             [&](const RecordingGpu::Draw& d) { return d.program != GpuProgram::Convert; }))
        << "only its conversion is drawn";

    RenderPlan faded = scene.plan("cam");
    faded.main.fadeToBlack = 0.5;
    compositor->submit(faded);
    EXPECT_NE(compositor->renderedView(ViewKind{}), compositor->renderedView(ViewKind::ofInput("cam")));
}

}  // namespace kvn::test
