// The frame's render plan, its snapshot of the inputs, the counted views and
// the production size.
#include "model/output_size.h"
#include "engine/engine_devices.h"
#include "engine/view_demand.h"
#include "model/option_tables.h"
#include "engine_fixture.h"
#include "render/compositor.h"
#include "sources/frame_feed.h"
#include "sources/video_frame.h"

namespace kvn::test {
namespace {

// Checks what a frame is made from before it is drawn. The tests write show state and settings
// into the store, or call the engine's parts, and then ask the planner: buildPlan() for the mixes,
// makeFramePlan() for the views in use, snapshotFrameState() for the inputs and their newest
// pictures. A plan or snapshot holds the moment it was made, so changes come first and it is asked
// for again after each. The parsing of output sizes is tested alone, without an engine.
OverlayState overlayOf(const std::string& key, const std::string& phase, double progress = 0)
{
    OverlayState overlay;
    overlay.input = key;
    overlay.phase = phase;
    overlay.progress = progress;
    return overlay;
}

// Expects the started show to have two inputs, first() on programme and second() in preview. The
// keys are returned as copies, so they stay valid when addInput() makes the list of inputs grow.
class RenderPlanTest : public EngineFixture {
protected:
    void SetUp() override { start(); }
    const std::string first() const { return store.state.inputs[0].key; }
    const std::string second() const { return store.state.inputs[1].key; }
};

TEST(OutputSize, ReadsSaneSizesOnly)
{
    struct Case {
        const char* text;
        std::optional<OutputSize> size;
    };
    // Both ends of the range are tried from each side: 16 and 8192 pass, 15 and 8193 do not. A
    // blank before a number is skipped but one before the x is not, and the x must be lower case.
    // The twenty-digit width is beyond 64 bits and must be refused, not wrapped into range.
    const Case cases[] = {
        {"1280x720", OutputSize{1280, 720}},
        {"3840x2160", OutputSize{3840, 2160}},
        {" 640x 360", OutputSize{640, 360}},
        {"16x8192", OutputSize{16, 8192}},
        {"1920x1080i", OutputSize{1920, 1080}},  // what follows the height is not read
        {"720p", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"0x0", std::nullopt},
        {"15x720", std::nullopt},
        {"1280x8193", std::nullopt},
        {"-1280x720", std::nullopt},
        {"1280 x 720", std::nullopt},
        {"99999999999999999999x720", std::nullopt},
        {"1280X720", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseOutputSize(c.text), c.size) << '"' << c.text << '"';
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(outputSizeOrDefault("0x0"), (OutputSize{1920, 1080}));
}

TEST_F(RenderPlanTest, RenderSizeAndRateFromTheSettings)
{
    struct Case {
        const char* size;
        const char* format;
        int width;
        int height;
        double rate;
    };
    // A size that cannot be read gives 1920x1080 and an unknown format 29.97, each without
    // touching the other. An interlaced format counts fields: 50i gives 50.0. The small 32x32 is
    // within range and is kept.
    const Case cases[] = {
        {"1280x720", "NTSC 59.94p", 1280, 720, 59.94},
        {"720p", "PAL 50i", 1920, 1080, 50.0},
        {"0x0", "NTSC 29.97p", 1920, 1080, 29.97},
        {"32x32", "unknown", 32, 32, 29.97},
    };
    for (const Case& c : cases) {
        store.settings.display.outputSize = c.size;
        store.settings.display.frameRate = c.format;
        engine->pacer().applyRenderSize();
        // The requested size is compared, as no frame is drawn between the cases.
        EXPECT_EQ(engine->devices().compositor()->requestedWidth(), c.width) << c.size;
        EXPECT_EQ(engine->devices().compositor()->requestedHeight(), c.height) << c.size;
        EXPECT_EQ(engine->pacer().frameRate(), c.rate) << c.format;
    }
}

TEST_F(RenderPlanTest, ViewsStayWhileAnyoneWatches)
{
    const ViewKind view{.kind = ViewKind::Input, .name = first()};
    // Used twice, so the view must outlast the first release: 2 - 1 = 1 still puts it in the plan,
    // listed once.
    engine->views().useView(view);
    engine->views().useView(view);
    engine->views().useView({.kind = ViewKind::OverlaySubset, .number = 0x5});
    engine->views().useView({.kind = ViewKind::Output});  // always rendered: not counted
    engine->views().releaseView(view);
    RenderPlan plan = engine->planner().makeFramePlan();
    EXPECT_EQ(plan.inputViews, std::vector<std::string>{first()});
    EXPECT_EQ(plan.maskedOutputs, std::vector<int>{0x5});
    engine->views().releaseView(view);
    // A subset is told apart by its mask, so the release must carry the same 0x5 as the use.
    engine->views().releaseView({.kind = ViewKind::OverlaySubset, .number = 0x5});
    engine->views().releaseView({.kind = ViewKind::Multiview, .number = 1});  // never used: stays at 0
    engine->views().releaseView({.kind = ViewKind::Input, .name = "nobody"});
    plan = engine->planner().makeFramePlan();
    EXPECT_TRUE(plan.inputViews.empty());
    EXPECT_TRUE(plan.maskedOutputs.empty());
    // Had the release above taken the count to -1, this use would only bring it back to 0 and the
    // multiview would not be wanted.
    engine->views().useView({.kind = ViewKind::Multiview, .number = 1});
    EXPECT_TRUE(engine->views().multiviewWanted());
    engine->views().releaseView({.kind = ViewKind::Multiview, .number = 1});
    // The view's own count is 0 again here, so from now on only the external users decide: a
    // removal at 0 changes nothing, one added makes the multiview wanted, and its removal ends
    // that.
    engine->views().removeExternalMultiviewUser();  // never below 0 either
    engine->views().addExternalMultiviewUser();
    EXPECT_TRUE(engine->views().multiviewWanted());
    engine->views().removeExternalMultiviewUser();
    EXPECT_FALSE(engine->views().multiviewWanted());
}

TEST_F(RenderPlanTest, MainMixWithOverlaysAndFade)
{
    store.state.fadeLevel = 0.4;
    // An overlay on its way out shows what is left of it: 1 - 0.25 = 0.75. One coming in shows its
    // progress, 0.6.
    store.state.overlays[0] = overlayOf(first(), "out", 0.25);
    store.state.overlays[1] = overlayOf(second(), "in", 0.6);
    // An overlay that is off is left out of the plan, so channels 0, 1 and 3 become places 0, 1
    // and 2 in the list.
    store.state.overlays[2] = overlayOf(second(), "off");
    store.state.overlays[3] = overlayOf(first(), "on", 1);
    store.state.overlaySettings[3].effect = "Wipe";
    store.state.overlays[11] = overlayOf(first(), "on", 1);  // a stinger's settings: never drawn
    // Preview overlays are kept apart from the main ones and have no phase: visible in full at
    // once.
    engine->overlays().togglePreviewOverlay(4, second());

    const RenderPlan plan = engine->planner().buildPlan();
    EXPECT_EQ(plan.main.programme, first());
    EXPECT_EQ(plan.previewInput, second());
    EXPECT_EQ(plan.main.fadeToBlack, 0.4);
    ASSERT_EQ(plan.main.overlays.size(), 3u);
    EXPECT_EQ(plan.main.overlays[0].input, first());
    EXPECT_DOUBLE_EQ(plan.main.overlays[0].visibility, 0.75);
    EXPECT_DOUBLE_EQ(plan.main.overlays[1].visibility, 0.6);
    EXPECT_DOUBLE_EQ(plan.main.overlays[2].visibility, 1.0);
    EXPECT_EQ(plan.main.overlays[2].effect, rowIndex(transitionEffects, "Wipe"));
    EXPECT_EQ(plan.main.overlays[2].channel, 3) << "the channel, not the place in the list";
    ASSERT_EQ(plan.previewOverlays.size(), 1u);
    EXPECT_EQ(plan.previewOverlays[0].input, second());
    EXPECT_EQ(plan.previewOverlays[0].visibility, 1.0);
    EXPECT_FALSE(plan.main.transition);
    EXPECT_FALSE(plan.multiview1);
}

TEST_F(RenderPlanTest, TransitionRunsAsPlanned)
{
    // Half of the 1000 ms gives position 0.5, and the rate is the share done in one millisecond: 1
    // / 1000 = 0.001.
    engine->switcher().transition("main", "Wipe", 1000, second());  // at 0 ms
    engine->tick(500);
    RenderPlan plan = engine->planner().buildPlan();
    ASSERT_TRUE(plan.main.transition);
    EXPECT_EQ(plan.main.transition->from, first());
    EXPECT_EQ(plan.main.transition->effect, rowIndex(transitionEffects, "Wipe"));
    EXPECT_DOUBLE_EQ(plan.main.transition->rate, 0.001);
    EXPECT_DOUBLE_EQ(plan.main.transition->position, 0.5);

    // Taken over by the T-bar, a run of an effect nobody knows.
    engine->switcher().setTbar("main", 0);
    engine->switcher().transition("main", "No Such Effect", 1000, second());
    // Under the T-bar the position follows the hand and not the time, so the rate must be 0. The
    // unknown effect falls back to row 0 of the table.
    engine->switcher().setTbar("main", 0.5);
    plan = engine->planner().buildPlan();
    EXPECT_EQ(plan.main.transition->rate, 0.0);
    EXPECT_EQ(plan.main.transition->effect, 0);

    // A stinger: its cut point and each layer's against the time since the
    // start. Stinger 1 plays the first input with the second's matte of
    // stinger 2 beside it.
    engine->switcher().setTbar("main", 0);
    // Stinger 1 has its settings at index 8 and stinger 2 at index 9, after the overlay channels'
    // own.
    TransitionSlot& stinger1 = store.state.overlaySettings[8];
    stinger1.stingerInput = first();
    stinger1.effectDuration = 2000;
    stinger1.stingerCutPoint = 400;
    stinger1.displayUnderneath = true;
    // Names a stinger by its number, counted from 1: the 2 brings in index 9 as the second layer.
    stinger1.stingerAlso = 2;
    TransitionSlot& stinger2 = store.state.overlaySettings[9];
    stinger2.stingerMatte = second();
    // Channel and inversion are two settings here but one mode in the plan: Luma with invert
    // becomes InvertedLuma.
    stinger2.matteInvert = true;
    stinger2.matteChannel = "Luma";
    stinger2.stingerCutPoint = 600;
    engine->switcher().transition("main", "Stinger1", 0, second());
    // 500 lies between the cut points, past the first stinger's 400 and short of the second's 600,
    // so the layers must differ. No tick follows, so the plan has to take the time from the clock
    // itself.
    clock->now = 500;
    plan = engine->planner().buildPlan();
    const TransitionPlan& stinger = *plan.main.transition;
    EXPECT_EQ(stinger.effect, 0);
    EXPECT_EQ(stinger.stingerInput, first());
    EXPECT_TRUE(stinger.pastCutPoint);
    EXPECT_TRUE(stinger.displayUnderneath);
    ASSERT_EQ(stinger.stingerLayers.size(), 2u);
    EXPECT_TRUE(stinger.stingerLayers[0].pastCutPoint);
    EXPECT_FALSE(stinger.stingerLayers[1].pastCutPoint);
    EXPECT_EQ(stinger.stingerLayers[1].matte, MatteMode::InvertedLuma);
    EXPECT_EQ(stinger.stingerLayers[1].overlayIndex, 9);
}

TEST_F(RenderPlanTest, MixInputsButNotTheirVirtualCopies)
{
    const std::string mix = addInput("Mix");
    // The mix's active input becomes the programme of its plan, and its preview is carried beside
    // it.
    store.state.inputs.back().mix = MixState{.preview = first(), .active = second()};
    addInput("Mix", "Copy");
    // The copy is a Mix by type too; only virtualOf keeps it from being planned a second time.
    store.state.inputs.back().virtualOf = mix;
    const RenderPlan plan = engine->planner().buildPlan();
    ASSERT_EQ(plan.mixes.size(), 1u);
    EXPECT_EQ(plan.mixes[0].mixKey, mix);
    EXPECT_EQ(plan.mixes[0].plan.programme, second());
    EXPECT_EQ(plan.mixes[0].previewInput, first());
    EXPECT_TRUE(plan.mixes[0].plan.overlays.empty());
}

// The renderer keeps an input's upload while the picture identity stays: a
// source made again under the same key must not repeat its predecessor's.
TEST_F(RenderPlanTest, ASourceMadeAgainForAnInputGivesItsPicturesNewIdentities)
{
    const std::string key = addInput("Blank");
    settle();
    // An empty frame will do, as only its identity is compared.
    engine->sources().sourceFor(key)->deliver(std::make_shared<VideoFrame>());
    const std::uint64_t before = engine->planner().snapshotFrameState()->feeds.at(key).counter;
    InputSource red;
    red.colour = "#FF0000";
    // The key stays while the source behind it is replaced, which is the case the renderer cannot
    // see from the key.
    engine->inputList().replaceInput(key, "Colour", red, {}, {}, false);
    settle();
    engine->sources().sourceFor(key)->deliver(std::make_shared<VideoFrame>());
    // Each source has delivered exactly one picture, so identities counted per source would be
    // equal here.
    EXPECT_NE(engine->planner().snapshotFrameState()->feeds.at(key).counter, before);
}

TEST_F(RenderPlanTest, SnapshotSharesTheNewestPicturesWithoutCopying)
{
    const std::string video = addInput("Video");
    const std::string copy = addInput("Video", "Copy");
    // Must come before the next addInput(), as back() is the newest input.
    store.state.inputs.back().virtualOf = video;
    const std::string silent = addInput("Video", "Never delivers");
    store.settings.display.aspect = "4:3";
    store.settings.decoders.deintVideo = "Blend";
    settle();
    auto picture = std::make_shared<VideoFrame>();
    engine->sources().sourceFor(video)->deliver(picture);
    engine->sources().sourceFor(video)->paused.store(true);

    const std::shared_ptr<const FrameState> state = engine->planner().snapshotFrameState();
    ASSERT_EQ(state->inputs.size(), store.state.inputs.size());
    // The two inputs of the started show take 0 and 1 and the video 2, so its copy is at 3.
    EXPECT_EQ(state->indexByKey.at(copy), 3);
    const FeedSnapshot& own = state->feeds.at(video);
    // The pointers are compared, not the pictures: the snapshot must hold the very frame
    // delivered.
    EXPECT_EQ(own.picture.get(), picture.get());
    EXPECT_EQ(own.counter, engine->sources().sourceFor(video)->feed->pictureId());
    EXPECT_TRUE(own.paused);
    EXPECT_EQ(own.feed, engine->sources().sourceFor(video)->feed);
    // The copy has an entry of its own that points to the original's picture, under the same
    // identity.
    const FeedSnapshot& shared = state->feeds.at(copy);
    EXPECT_EQ(shared.picture.get(), picture.get());
    EXPECT_EQ(shared.counter, own.counter);
    // An input without a picture still has an entry, with a null picture; at() would throw if it
    // were missing.
    EXPECT_EQ(state->feeds.at(silent).picture, nullptr);
    EXPECT_EQ(state->frameRate, 50.0);
    EXPECT_EQ(state->aspect, PictureAspect::Source);  // a text that names no aspect: the frame's own
    EXPECT_EQ(state->deintVideo, DeinterlaceMode::Blend);
    // An input that never delivers draws as nothing; the frame goes on.
    engine->tick(20);
    EXPECT_EQ(engine->devices().compositor()->frameCounter(), 1);
}

TEST_F(RenderPlanTest, InputViewsAsTheEnginesHookDecides)
{
    // A view returned here is noted for that input in the snapshot; nullopt leaves the input out
    // of inputViews, so only the second appears.
    engine->hooks().inputViewHook = [this](const InputState& input) -> std::optional<ViewKind> {
        if (input.key == second())
            return ViewKind{.kind = ViewKind::Multiview};
        return std::nullopt;
    };
    const auto state = engine->planner().snapshotFrameState();
    ASSERT_EQ(state->inputViews.size(), 1u);
    EXPECT_EQ(state->inputViews.at(second()).kind, ViewKind::Multiview);
}

}  // namespace
}  // namespace kvn::test
