// Each new picture is converted at the largest size the frame draws it at:
// an overlay at a fifth of the canvas, an input only a card or a monitor
// shows, at theirs; an input on air or taken as it is by a capture, at its
// own. A picture drawn larger than it stands is converted again on that
// frame. On the recording device, rendering inline.
#include "double_fixture.h"

#include "render/capture_format.h"
#include "sources/video_frame.h"
#include "test_pictures.h"

#include <algorithm>
#include <functional>

namespace kvn::test {

namespace {

using Size = std::array<int, 2>;

// Each call makes a new picture object. The tests count on that, since a picture that already
// stands at a sufficient size is not converted again.
std::shared_ptr<VideoFrame> hdPicture() { return yuvPicture(I420, 1920, 1080, Yuva{120, 100, 150}); }

// With default settings the overlay is drawn by the input's own positionMain, which is why the
// tests set the zoom on cam().
OverlayLayer overlayOf(const std::string& key)
{
    return OverlayLayer{.input = key, .settings = {}, .visibility = 1, .effect = 0};
}

}  // namespace

class DrawnSizes : public CompositorOnDouble {
protected:
    DrawnSizes()
    {
        compositor->setOutputSize(1920, 1080);
        // "bg" has no picture: every conversion is the camera's.
        scene.frameRate(50).input({.key = "bg"}).input({.key = "cam", .picture = hdPicture()});
    }

    // Relies on "cam" being the input added last in the constructor; another one added after it
    // would be changed instead.
    InputState& cam() { return scene.last(); }

    // The sizes the frame converted pictures at, in order.
    std::vector<Size> frame(RenderPlan plan)
    {
        // Dropped so that the sizes returned belong to this frame alone. They keep the order of
        // the draws, which the tests compare.
        gpu.draws.clear();
        compositor->submit(std::move(plan));
        gpu.submit(true);
        std::vector<Size> sizes;
        for (const RecordingGpu::Draw& d : gpu.draws)
            if (d.program == GpuProgram::Convert)
                sizes.push_back({d.targetWidth, d.targetHeight});
        return sizes;
    }

    // "bg" is on air, so the overlay is the only place the main picture draws the camera.
    RenderPlan withOverlay(OverlayLayer overlay) const
    {
        RenderPlan p = scene.plan("bg");
        p.main.overlays = {std::move(overlay)};
        return p;
    }

    void captureCam()
    {
        // The callback ignores the pixels: what matters is the request, which makes the following
        // frame serve a capture of the input.
        compositor->drainCapture("cam", ViewKind::ofInput("cam"), 1920, 1080, CaptureFormat::Bgra,
                                 [](std::vector<std::uint8_t>&, int) {});
    }
};

TEST_F(DrawnSizes, ANewPictureIsConvertedAtTheLargestSizeTheFrameDrawsItAt)
{
    // `frame` sets up the camera, makes its view requests and builds the plan. It runs twice for
    // each case, so it must give the same result when repeated.
    struct Case {
        const char* name;
        std::function<RenderPlan()> frame;
        Size want;
    } cases[] = {
        {"on air, full screen", [this] { return scene.plan("cam"); }, {1920, 1080}},
        {"an overlay at a fifth, its zoom held as a float",
         [this] {
             // 0.2f is slightly more than 0.2, so 1920 times it is about 384.000006. Plain
             // rounding up would give 385 x 217, and the case wants 384 x 216.
             cam().positionMain.zoom = 0.2f;
             return withOverlay(overlayOf("cam"));
         },
         {384, 216}},
        {"an overlay at 0.4 cropped to its left half: the whole picture at that zoom",
         [this] {
             // 0.4 of 1920 x 1080 is 768 x 432. The crop hides half of the picture but does not
             // halve the converted width.
             cam().positionMain.zoom = 0.4;
             cam().positionMain.cropX2 = 0.5;
             return withOverlay(overlayOf("cam"));
         },
         {768, 432}},
        {"zoomed in beyond its own pixels",
         [this] {
             // Twice the size would be 3840 x 2160; the conversion stops at the picture's own
             // pixels.
             cam().positionMain.zoom = 2;
             return scene.plan("cam");
         },
         {1920, 1080}},
        {"stretched wide only",
         [this] {
             // The width is 1920 * 0.5 * 3 = 2880, held at 1920, while the height is 1080 * 0.5 =
             // 540: each axis has its own limit.
             cam().positionMain.zoom = 0.5;
             cam().positionMain.zoomX = 3;
             return withOverlay(overlayOf("cam"));
         },
         {1920, 540}},
        {"only an input card shows it",
         [this] {
             compositor->viewPicture(ViewKind::ofInput("cam"), 208, 117);
             return scene.plan("bg");
         },
         {208, 116}},
        {"a card shows it and a capture takes it as it is",
         [this] {
             compositor->viewPicture(ViewKind::ofInput("cam"), 208, 117);
             captureCam();
             return scene.plan("bg");
         },
         {1920, 1080}},
        {"captured while its position shows it at a fifth: the capture takes its view",
         [this] {
             // The same capture as in the case before, but the input's position now draws it at
             // 0.2, and 0.2 of 1920 x 1080 is 384 x 216.
             cam().positionMain.zoom = 0.2;
             captureCam();
             return withOverlay(overlayOf("cam"));
         },
         {384, 216}},
        {"on preview at a fifth, which only a 960x540 monitor shows",
         [this] {
             // The zoom applies to the monitor's size: 0.2 of 960 x 540 is 192 x 108.
             cam().positionMain.zoom = 0.2;
             compositor->viewPicture(ViewKind{ViewKind::Preview}, 960, 540);
             return scene.plan("bg", "cam");
         },
         {192, 108}},
        {"a picture-in-picture overlay at a quarter",
         [this] {
             OverlayLayer pip = overlayOf("cam");
             pip.settings.type = "PictureInPicture";
             pip.settings.pip.zoom = 0.25;
             return withOverlay(pip);
         },
         {480, 270}},
        {"in a multiview's third tile: its picture within the border and label",
         [this] {
             RenderPlan p = scene.plan("bg");
             p.multiview1 = MultiviewOverlay{.tiles = {{.view = "preview"}, {.view = "output"}, {.view = "cam"}}};
             return p;
         },
         {406, 229}},
        {"sharpened: the processing reads neighbouring pixels",
         [this] {
             // Without the sharpening this overlay would be converted at 384 x 216.
             cam().positionMain.zoom = 0.2;
             cam().sharpen = true;
             return withOverlay(overlayOf("cam"));
         },
         {1920, 1080}},
    };
    // Taken before the loop because the cases change zoom, crop and sharpening, which would
    // otherwise carry over into the next one.
    const InputState plain = cam();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new compositor forgets the views and captures that earlier cases requested; the output
        // size set by the fixture went to the old one and has to be set again.
        compositor = std::make_unique<Compositor>(clock);
        ASSERT_TRUE(compositor->init());
        compositor->setOutputSize(1920, 1080);
        cam() = plain;
        scene.picture("cam", hdPicture());
        const RenderPlan plan = c.frame();
        frame(plan);  // a monitor's first request is drawn in the frame after it
        // The first frame already converted its picture, so without a new one the second could
        // have nothing to convert.
        scene.picture("cam", hdPicture());
        RenderPlan next = c.frame();
        const std::vector<Size> sizes = frame(std::move(next));
        ASSERT_FALSE(sizes.empty());
        // Sizes compare by width first, then by height.
        EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), c.want);
        EXPECT_EQ(sizes.back(), c.want) << "never converted smaller after larger";
    }
}

TEST_F(DrawnSizes, APictureDrawnLargerIsConvertedAgainOnThatFrame)
{
    cam().positionMain.zoom = 0.2;
    EXPECT_EQ(frame(withOverlay(overlayOf("cam"))), (std::vector<Size>{{384, 216}}));
    EXPECT_TRUE(frame(withOverlay(overlayOf("cam"))).empty()) << "the same picture stands";

    cam().positionMain.zoom = 0.5;
    EXPECT_EQ(frame(withOverlay(overlayOf("cam"))), (std::vector<Size>{{960, 540}})) << "growing, at once";
    cam().positionMain.zoom = 0.2;
    EXPECT_TRUE(frame(withOverlay(overlayOf("cam"))).empty()) << "shrinking, the larger picture serves";

    scene.picture("cam", hdPicture());
    EXPECT_EQ(frame(withOverlay(overlayOf("cam"))), (std::vector<Size>{{384, 216}})) << "a new picture";

    // Within one frame: the overlay at a fifth, then the preview's monitor at full size.
    cam().positionMain.zoom = 1;
    // The overlay takes its size from the picture-in-picture zoom, so it can be a fifth while the
    // camera's own zoom of 1 fills the preview.
    const auto both = [this] {
        scene.picture("cam", hdPicture());
        RenderPlan p = withOverlay(overlayOf("cam"));
        p.main.overlays[0].settings.type = "PictureInPicture";
        p.main.overlays[0].settings.pip.zoom = 0.2;
        p.previewInput = "cam";
        compositor->viewPicture(ViewKind{ViewKind::Preview}, 1920, 1080);
        return p;
    };
    // The first run makes the monitor's request known. In the second the overlay is drawn first,
    // at 384 x 216, and the preview then needs 1920 x 1080, so one picture is converted twice.
    frame(both());
    EXPECT_EQ(frame(both()), (std::vector<Size>{{384, 216}, {1920, 1080}}));
}

}  // namespace kvn::test
