// A frame draws what is watched at the size it is watched: an overlay goes
// over the mix where it stands instead of its view over the whole canvas,
// a monitor's input card or preview is drawn at the monitor's size unless
// the frame draws that view for something else, and a preview nothing
// shows is not drawn at the production size. On the recording device,
// rendering inline.
#include "double_fixture.h"

#include "sources/video_frame.h"
#include "test_pictures.h"

#include <algorithm>

namespace kvn::test {

namespace {

std::shared_ptr<VideoFrame> picture(std::uint8_t red)
{
    return bytesPicture(Rgba, 32, 18, std::array<std::uint8_t, 4>{red, 100, 50, 255});
}

}  // namespace

class WatchedViews : public CompositorOnDouble {
protected:
    WatchedViews()
    {
        compositor->setOutputSize(1920, 1080);
        scene.frameRate(50).input({.key = "cam", .picture = picture(200)}).input({.key = "pip", .picture = picture(20)});
        scene.last().positionMain.zoom = 0.4;
    }

    std::vector<RecordingGpu::Draw> frame(RenderPlan plan)
    {
        gpu.draws.clear();
        compositor->submit(std::move(plan));
        gpu.submit(true);  // the monitors' drawings finish, to be read at the next frame
        return gpu.draws;
    }

    // Draws into targets of the production size other than the output.
    static int fullSizeDrawsBesideTheOutput(const std::vector<RecordingGpu::Draw>& draws, const GpuTex* output)
    {
        return int(std::count_if(draws.begin(), draws.end(), [&](const RecordingGpu::Draw& d) {
            return d.target != output && d.targetWidth == 1920 && d.program != GpuProgram::Convert;
        }));
    }

    static int drawsSized(const std::vector<RecordingGpu::Draw>& draws, int width, int height)
    {
        return int(std::count_if(draws.begin(), draws.end(), [&](const RecordingGpu::Draw& d) {
            return d.targetWidth == width && d.targetHeight == height;
        }));
    }

    RenderPlan withOverlay(double visibility, const std::string& preview = {}) const
    {
        RenderPlan p = scene.plan("cam", preview);
        p.main.overlays = {OverlayLayer{.input = "pip", .settings = {}, .visibility = visibility, .effect = 0}};
        return p;
    }
};

TEST_F(WatchedViews, AnOverlayFullyInIsDrawnOverTheMixWhereItStands)
{
    const auto draws = frame(withOverlay(1));
    const GpuTex* output = compositor->renderedView(ViewKind{});
    EXPECT_EQ(fullSizeDrawsBesideTheOutput(draws, output), 0) << "no view of the overlay over the whole canvas";
    const auto over = std::find_if(draws.begin(), draws.end(), [&](const RecordingGpu::Draw& d) {
        return d.target == output && d.blend && d.textures[0] == compositor->renderedView(ViewKind{ViewKind::Input, "pip"});
    });
    EXPECT_EQ(over, draws.end()) << "the overlay's picture, not a view of it, goes over the output";
    EXPECT_EQ(std::count_if(draws.begin(), draws.end(), [&](const RecordingGpu::Draw& d) { return d.target == output; }),
              2) << "the programme, then the overlay's picture";

    // Coming in, the overlay's effect draws from its view.
    const auto coming = frame(withOverlay(0.5));
    EXPECT_GT(fullSizeDrawsBesideTheOutput(coming, output), 0);
}

TEST_F(WatchedViews, AnInputCardIsDrawnAtItsOwnSizeUnlessTheFrameDrawsTheView)
{
    const ViewKind card{ViewKind::Input, "pip"};
    compositor->viewPicture(card, 208, 117);
    auto draws = frame(scene.plan("cam"));
    EXPECT_EQ(drawsSized(draws, 1920, 1080), 1) << "the programme into the output, nothing else at full size";
    EXPECT_GT(drawsSized(draws, 208, 116), 0) << "the card, straight from the picture";

    // An effect is drawn over the whole view: the card scales the view.
    EffectState blur;
    blur.type = "GaussianBlur";
    blur.enabled = true;
    scene.last().effects.push_back(blur);
    compositor->viewPicture(card, 208, 117);
    draws = frame(scene.plan("cam"));
    const GpuTex* view = compositor->renderedView(card);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width, 1920);
    EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), [&](const RecordingGpu::Draw& d) {
        return d.targetWidth == 208 && d.textures[0] == view;
    }));
}

TEST_F(WatchedViews, APreviewOnlyAMonitorShowsIsDrawnAtTheMonitorsSize)
{
    const ViewKind preview{ViewKind::Preview};
    compositor->viewPicture(preview, 432, 243);
    auto draws = frame(scene.plan("cam", "pip"));
    const GpuTex* full = compositor->renderedView(preview);
    EXPECT_FALSE(std::any_of(draws.begin(), draws.end(), [&](const auto& d) { return d.target == full; }))
        << "nothing at the production size";
    EXPECT_GT(drawsSized(draws, 432, 242), 0);

    // Not watched at all, nothing of it is drawn.
    for (int i = 0; i < 40; ++i)
        draws = frame(scene.plan("cam", "pip"));
    EXPECT_EQ(drawsSized(draws, 432, 242), 0);

    // An input showing the preview wants it at the production size.
    scene.input({.key = "shown", .type = "Preview"});
    draws = frame(scene.plan("cam", "pip"));
    EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), [&](const auto& d) { return d.target == full; }));
}

}  // namespace kvn::test
