// Frames that change nothing draw nothing, views that change nothing are
// kept, and whatever changes draws again; hooks and captures see every frame
// as before. On the recording device, rendering inline.
#include "double_fixture.h"

#include "sources/video_frame.h"
#include "test_pictures.h"

#include <QtGlobal>
#include <functional>

namespace kvn::test {

namespace {

// Equal bytes do not make an equal picture: the tests hand over a second picture of the same size
// and colour and expect it to be drawn.
std::shared_ptr<VideoFrame> rgbaPicture(int width, int height)
{
    return bytesPicture(Rgba, width, height, std::array<std::uint8_t, 4>{200, 100, 50, 255});
}

const ViewKind kOutput{};

// Warnings of the frame that failed to draw, counted while a test runs.
int failedFrameWarnings = 0;
QtMessageHandler previousHandler = nullptr;

void countFailedFrames(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Goes by the wording of the renderer's warning; the count stays 0 if that text is reworded.
    if (type == QtWarningMsg && text.contains(QStringLiteral("failed to draw")))
        ++failedFrameWarnings;
    if (previousHandler)
        previousHandler(type, context, text);
}

}  // namespace

// Holds a scene of two standing pictures and returns the draws of single frames. "cam" is added
// last so that scene.last() means it, which the tests changing a setting or adding a layer rely
// on.
class FrameReuse : public CompositorOnDouble {
protected:
    FrameReuse()
    {
        scene.frameRate(25)
            .input({.key = "pip", .picture = rgbaPicture(16, 9)})
            .input({.key = "cam", .picture = rgbaPicture(16, 9)});
    }

    // The draws one inline frame of the plan records.
    std::vector<RecordingGpu::Draw> frame(RenderPlan plan)
    {
        // submit draws before it returns, so after clearing first the list holds this frame's
        // draws and no others.
        gpu.draws.clear();
        compositor->submit(std::move(plan));
        return gpu.draws;
    }

    int drawsInto(const std::vector<RecordingGpu::Draw>& draws, const GpuTex* target)
    {
        return int(std::count_if(draws.begin(), draws.end(), [&](const auto& d) { return d.target == target; }));
    }
};

TEST_F(FrameReuse, AFrameLikeTheLastDrawsNothingWhileHooksAndCapturesGoOn)
{
    std::vector<std::int64_t> hooked;
    std::vector<int> ages;
    std::vector<std::uint8_t> pixels;
    compositor->addFrameHook([&](std::int64_t n, double) {
        hooked.push_back(n);
        // Stays -1 when pollCapture has no picture yet, which marks those frames in ages.
        int age = -1;
        ages.push_back(compositor->pollCapture("rec", kOutput, 8, 8, CaptureFormat::Bgra, pixels, &age) ? age : -1);
    });
    std::vector<std::size_t> draws;
    for (int i = 0; i < 6; ++i)
        draws.push_back(frame(scene.plan("cam")).size());

    EXPECT_GT(draws[0], 0u);
    EXPECT_GT(draws[1], 0u) << "the capture's first recording draws from the output as it stands";
    EXPECT_EQ((std::vector<std::size_t>(draws.begin() + 2, draws.end())), (std::vector<std::size_t>(4, 0)));
    // Frame 2 counts as unchanged too: its draws were for the capture, not for the output.
    EXPECT_EQ(compositor->unchangedFrames(), 5);
    EXPECT_EQ(hooked, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6})) << "every frame takes the next number";
    // The polls of frames 1 and 2 find nothing; from frame 3 on a picture is there, and its age
    // stays 1 instead of growing while the output stands still.
    EXPECT_EQ(ages, (std::vector<int>{-1, -1, 1, 1, 1, 1})) << "pictures as old as read-backs of drawn frames";
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(8 * 8 * 4, 0x55)) << "the read-back's bytes, handed out again";

    std::vector<int> drained;
    for (int i = 0; i < 5; ++i) {
        // Five rounds give three ages: like the polled capture above, a new one takes two rounds
        // to deliver its first picture.
        compositor->drainCapture("enc", kOutput, 8, 8, CaptureFormat::Nv12,
                                 [&](std::vector<std::uint8_t>&, int age) { drained.push_back(age); });
        compositor->submit(scene.plan("cam"));
    }
    EXPECT_EQ(drained, (std::vector<int>{1, 1, 1})) << "an encoder draining gets one picture a frame";
}

TEST_F(FrameReuse, WhateverChangesDrawsTheFrameAgain)
{
    // change acts on the scene, the compositor or the device before the frame; inPlan edits just
    // the plan. Each case uses one and leaves the other empty.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void(RenderPlan&)> inPlan;
    };
    const auto keep = [](RenderPlan&) {};
    // Copies position into the returned function, as the argument is gone by the time a case calls
    // it.
    const auto fading = [](double position) {
        return [position](RenderPlan& p) {
            p.main.transition = TransitionPlan{.from = "cam", .to = "pip", .effect = 0, .position = position};
        };
    };
    previousHandler = qInstallMessageHandler(countFailedFrames);
    failedFrameWarnings = 0;
    // The cases run in order on one scene and their changes pile up. The 32 x 18 picture comes
    // before the NV12 one of that size, so that the latter brings no change of size; the alpha
    // case must precede the added input, which becomes scene.last().
    const std::vector<Case> cases = {
        {"a new picture", [&] { scene.picture("cam", rgbaPicture(16, 9)); }, keep},
        {"a picture of another size", [&] { scene.picture("cam", rgbaPicture(32, 18)); }, keep},
        {"a picture of another format",
         [&] { scene.picture("cam", yuvPicture(Nv12, 32, 18, Yuva{.y = 120, .u = 100, .v = 150})); }, keep},
        {"a setting of the input", [&] { scene.last().colourAdjust.alpha = 128; }, keep},
        {"a setting of an input it does not show", [&] { scene.input({.key = "more"}); }, keep},
        {"the programme", [] {}, [](RenderPlan& p) { p.main.programme = "pip"; }},
        {"the preview", [] {}, [](RenderPlan& p) { p.previewInput = "pip"; }},
        {"the production size", [&] { compositor->setOutputSize(1280, 720); }, keep},
        {"a transition moving on", [] {}, fading(0.6)},
        {"the input disposed of", [&] { compositor->disposeInput("cam"); }, keep},
        {"a frame that failed to draw", [&] { gpu.drawError = true; }, keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares text, since what is a plain pointer. This case needs a fade in both plans, so
        // that the step from 0.5 to 0.6 is the sole difference.
        const bool transition = c.what == std::string("a transition moving on");
        const auto plan = [&](bool changed) {
            RenderPlan p = scene.plan("cam");
            if (transition)
                fading(0.5)(p);
            if (changed)
                c.inPlan(p);
            return p;
        };
        // Takes in whatever the case before left behind; the second frame then proves that the
        // scene is at rest.
        frame(plan(false));
        ASSERT_TRUE(frame(plan(false)).empty()) << "nothing changed yet";
        c.change();
        EXPECT_FALSE(frame(plan(true)).empty());
    }
    EXPECT_EQ(failedFrameWarnings, 1) << "one warning for the failed frame";
    // A good frame ends the run of failures, so the next failure warns afresh and the count goes
    // from 1 to 2.
    frame(scene.plan("cam"));  // drawn well
    for (int i = 0; i < 3; ++i) {
        // Set anew for each frame: the device drops the flag once it has failed, as the good frame
        // above shows.
        gpu.drawError = true;
        EXPECT_FALSE(frame(scene.plan("cam")).empty()) << "failing frames draw everything";
    }
    EXPECT_EQ(failedFrameWarnings, 2) << "one warning while frames keep failing";
    qInstallMessageHandler(previousHandler);
}

TEST_F(FrameReuse, APlayingInputWhosePictureStandsDrawsNothingNorItsMonitors)
{
    // A sound file, or a clip between pictures: its place moves every tick.
    const auto watched = [&] {
        compositor->viewPicture(kOutput, 64, 36);
        compositor->viewPicture(ViewKind::ofInput("cam"), 32, 18);
        return frame(scene.plan("cam"));
    };
    // Lets the first drawing and reading back of both monitors finish, after which a standing
    // scene needs no draws.
    for (int i = 0; i < 3; ++i)
        watched();
    scene.last().state = "Running";
    for (double ms : {40.0, 80.0, 120.0}) {
        scene.last().position = ms;
        scene.last().duration = 2000;
        EXPECT_TRUE(watched().empty()) << "at " << ms << " ms";
    }
    EXPECT_FALSE(compositor->viewPicture(kOutput, 64, 36).isNull()) << "the monitors keep their pictures";
    const std::size_t withoutMonitors = frame(scene.plan("cam")).size();
    // Measures a new picture with no monitor asked for; the same change is then repeated with
    // both, and the difference is one draw each.
    scene.picture("cam", rgbaPicture(16, 9));
    const std::size_t alone = frame(scene.plan("cam")).size();
    scene.picture("cam", rgbaPicture(16, 9));
    EXPECT_EQ(withoutMonitors, 0u);
    EXPECT_EQ(watched().size(), alone + 2) << "a new picture draws both monitors again";

    // Read-backs now come up short. The new picture makes the monitors draw again while that
    // lasts, so what they read back cannot be used.
    gpu.shortBy = 1;
    scene.picture("cam", rgbaPicture(16, 9));
    for (int i = 0; i < 4; ++i)
        watched();
    gpu.shortBy = 0;
    int drawnAgain = 0;
    // Nothing in the scene changes here, so a draw can only come from a view whose read-back was
    // refused. The sum leaves open in which frame that falls.
    for (int i = 0; i < 3; ++i)
        drawnAgain += !watched().empty();
    EXPECT_GT(drawnAgain, 0) << "a view read back short is drawn again";
    for (int i = 0; i < 3; ++i)
        watched();
    EXPECT_TRUE(watched().empty()) << "then kept";
}

// A fade of two standing pictures is one draw a frame, straight into the
// output; the cards of the two inputs are drawn once and kept while the
// output fades, until an input's own picture changes.
TEST_F(FrameReuse, AFadeOfStandingPicturesIsOneDrawAndItsCardsAreKept)
{
    const auto fading = [&](double position) {
        RenderPlan p = scene.plan("cam", "pip");
        p.main.transition = TransitionPlan{.from = "cam", .to = "pip", .effect = 0, .position = position};
        compositor->viewPicture(kOutput, 64, 36);
        compositor->viewPicture(ViewKind::ofInput("cam"), 32, 18);
        compositor->viewPicture(ViewKind::ofInput("pip"), 32, 18);
        return frame(std::move(p));
    };
    // Tells cards by their height of 18; the output's monitor is 36 high.
    const auto cardDraws = [](const std::vector<RecordingGpu::Draw>& draws) {
        return std::count_if(draws.begin(), draws.end(), [](const auto& d) { return d.targetHeight == 18; });
    };
    // Unchecked frames: the cards are drawn for the first time here, and the loop below expects
    // them kept.
    for (double position = 0.1; position < 0.3; position += 0.04)
        fading(position);
    const GpuTex* output = compositor->renderedView(kOutput);
    for (double position = 0.3; position < 0.9; position += 0.04) {
        const std::vector<RecordingGpu::Draw> draws = fading(position);
        EXPECT_EQ(std::count_if(draws.begin(), draws.end(),
                                [&](const auto& d) { return d.program == GpuProgram::Transition; }),
                  1)
            << "at " << position;
        EXPECT_EQ(drawsInto(draws, output), 1) << "the fade goes straight into the output, at " << position;
        EXPECT_EQ(cardDraws(draws), 0) << "the cards of standing pictures are kept, at " << position;
    }
    scene.picture("pip", rgbaPicture(16, 9));
    int cards = 0;
    // The position stands still at 0.9, and pip's card is counted across four frames because it
    // need not be redrawn in the first. The card of cam adds nothing.
    for (int i = 0; i < 4; ++i)
        cards += int(cardDraws(fading(0.9)));
    EXPECT_EQ(cards, 1) << "the card of the input whose picture changed is drawn again";
}

TEST_F(FrameReuse, AnInputsViewIsDrawnOnlyWhenWhatItShowsChanges)
{
    LayerState layer;
    layer.input = "pip";
    layer.position.zoom = 0.5;
    scene.last().layers.push_back(layer);  // cam shows pip as a layer: its view is a target of its own
    // Watched at the production size (an output of the view asks for it every frame).
    compositor->addFrameHook([&](std::int64_t, double) { compositor->renderView(ViewKind{ViewKind::Input, "cam"}); });
    // cam is neither programme nor preview here, so its view is drawn on account of inputViews and
    // the hook above.
    const auto watched = [&](const std::string& preview) {
        RenderPlan p = scene.plan("pip", preview);
        p.inputViews = {"cam"};
        return p;
    };
    frame(watched(""));
    // Fetched once after the first frame; the counts below compare addresses and so rely on the
    // view keeping this texture.
    GpuTex* view = compositor->renderedView(ViewKind{ViewKind::Input, "cam"});
    ASSERT_NE(view, nullptr);

    EXPECT_EQ(drawsInto(frame(watched("pip")), view), 0) << "only the preview changed";
    scene.picture("pip", rgbaPicture(16, 9));
    EXPECT_GT(drawsInto(frame(watched("pip")), view), 0) << "the layer's picture changed";
    scene.last().colourAdjust.alpha = 200;
    EXPECT_GT(drawsInto(frame(watched("pip")), view), 0) << "its own setting changed";
    scene.last().layers.front().position.panX = 0.5;
    EXPECT_GT(drawsInto(frame(watched("pip")), view), 0) << "the layer moved";
    EXPECT_EQ(drawsInto(frame(watched("")), view), 0);
}

TEST_F(FrameReuse, AProgrammeNothingElseShowsIsDrawnStraightIntoTheOutput)
{
    LayerState layer;
    layer.input = "pip";
    layer.position.zoom = 0.5;
    scene.last().layers.push_back(layer);
    frame(scene.plan("cam"));
    EXPECT_EQ(compositor->renderedView(ViewKind{ViewKind::Input, "cam"}), nullptr) << "no view of its own";
    // Programme and preview now both need cam with its layer, so it is drawn into a target both
    // can sample.
    frame(scene.plan("cam", "cam"));
    EXPECT_NE(compositor->renderedView(ViewKind{ViewKind::Input, "cam"}), nullptr) << "the preview shows its view";
}

TEST_F(FrameReuse, APlainPictureReachesTheMixWithoutATargetOfItsOwn)
{
    // A full-frame picture with nothing applied: the mix samples its converted picture.
    scene.input({.key = "wide", .picture = rgbaPicture(32, 18)});
    const auto draws = frame(scene.plan("wide"));
    const auto converted = std::find_if(draws.begin(), draws.end(),
                                        [](const auto& d) { return d.program == GpuProgram::Convert; });
    ASSERT_NE(converted, draws.end());
    EXPECT_EQ(compositor->renderedView(ViewKind{ViewKind::Input, "wide"}), converted->target);
    EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), [&](const auto& d) {
        return d.program == GpuProgram::Blit && d.textures[0] == converted->target;
    })) << "the output samples the converted picture";
}

TEST_F(FrameReuse, AFieldShownAgainIsDrawnOnceMoreThenKept)
{
    // Frame 1 shows one field, frame 2 the other, and frame 3 repeats frame 2, so it draws
    // nothing.
    scene.last().deinterlace = true;  // motion adaptive: the second showing shows the other field
    EXPECT_FALSE(frame(scene.plan("cam")).empty());
    EXPECT_FALSE(frame(scene.plan("cam")).empty());
    EXPECT_TRUE(frame(scene.plan("cam")).empty());
}

TEST_F(FrameReuse, ACaptureAskedForWhileNothingChangesGetsPictures)
{
    for (int i = 0; i < 4; ++i)
        frame(scene.plan("cam"));
    std::vector<int> ages;
    std::vector<std::uint8_t> pixels;
    compositor->addFrameHook([&](std::int64_t, double) {
        int age = -1;
        ages.push_back(compositor->pollCapture("late", kOutput, 4, 4, CaptureFormat::Nv12, pixels, &age) ? age : -1);
    });
    for (int i = 0; i < 4; ++i)
        frame(scene.plan("cam"));
    EXPECT_EQ(ages, (std::vector<int>{-1, -1, 1, 1}));
    // NV12 at 4 x 4 is 16 bytes of luma and 2 x 2 pairs of chroma, 8 bytes: 24.
    EXPECT_EQ(pixels.size(), 24u);
}

}  // namespace kvn::test
