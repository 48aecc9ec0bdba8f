// The title source on simulated time: the in-animation, on-air edges, the
// overlay's out progress, sizes and redrawing only what changed; and the
// environment the titles module gives its sources over an engine.
#include "engine/engine.h"
#include "model/input_defaults.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/frame_feed.h"
#include "titles/title_services.h"
#include "titles/templates.h"
#include "titles/title_source.h"

#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

namespace kvn {
namespace {

class TitleSourceClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        input = makeInputState("Title", 1, "Lower third");
        input.key = "lower";
        input.gt = titles::defaultTitleState("classic-Blue");
        makeSource(false);
    }
    // With `edited`, the source follows the show's edits as it does over an engine.
    void makeSource(bool edited)
    {
        TitleSourceEnv env;
        env.onAir = [this](const std::string&) { return onAir; };
        env.inPreview = [](const std::string&) { return false; };
        env.overlays = [this] { return overlays; };
        env.outputSize = [this] { return titles::outputSizeOf(sizeText); };
        if (edited)
            env.showEdits = [this] { return edits; };
        source = std::make_unique<TitleSource>(input, env);
        source->onInfo = [this](const SourceInfo& info) { reported.push_back({info.width, info.height}); };
        source->start();
        source->finishDrawing();
    }

    std::int64_t pictures() const { return source->feed->serial.load(); }
    QImage picture() const
    {
        const FramePtr frame = source->feed->latestFrame();
        return QImage(frame->planes[0], frame->width, frame->height, frame->strides[0],
                      QImage::Format_ARGB32_Premultiplied)
            .copy();
    }
    // The alpha of the headline bar, which the lower third fades with its ease.
    int barAlpha() const { return qAlpha(picture().pixel(1200, 800)); }
    void tick(double at)
    {
        source->tick(at, input);
        source->finishDrawing();
    }

    InputState input;
    bool onAir = false;
    std::vector<OverlayState> overlays;
    std::string sizeText = "1920x1080";
    std::uint64_t edits = 0;
    std::vector<QSize> reported;
    std::unique_ptr<TitleSource> source;
};

TEST_F(TitleSourceClock, AnimatesInOverTheTemplatesLength)
{
    ASSERT_EQ(reported, (std::vector<QSize>{{1920, 1080}}));
    tick(1000);  // not on air at the first tick
    EXPECT_EQ(barAlpha(), 255);
    onAir = true;
    tick(2000);
    EXPECT_EQ(barAlpha(), 0);
    tick(2300);
    EXPECT_NEAR(barAlpha(), 128, 3);
    tick(2600);
    EXPECT_EQ(barAlpha(), 255);
    const FramePtr frame = source->feed->latestFrame();
    EXPECT_EQ(frame->format, BgraPremul);
    EXPECT_EQ(frame->width, 1920);
}

TEST_F(TitleSourceClock, OnAirEdgesCloserThan150MsAnimateOnce)
{
    tick(900);
    for (const auto& [gap, alphaAt400] : {std::pair(100, 198), std::pair(200, 128)}) {
        const double t0 = 10000.0 * gap;
        onAir = true;
        tick(t0);
        onAir = false;
        tick(t0 + gap / 2);
        onAir = true;
        tick(t0 + gap);
        tick(t0 + gap + 300);
        // Once: 400 ms after the first edge; twice: 300 ms after the second.
        EXPECT_NEAR(barAlpha(), alphaAt400, 4) << gap;
        onAir = false;
        tick(t0 + 5000);
    }
}

TEST_F(TitleSourceClock, FollowsTheOverlaysOutProgressAndTheOutputSize)
{
    tick(500);
    OverlayState out;
    out.input = "lower";
    out.phase = "out";
    out.progress = 0.25;
    overlays.push_back(out);
    tick(540);
    EXPECT_NEAR(barAlpha(), 223, 3);  // drawn at 0.75
    overlays.clear();
    sizeText = "1280x720";
    tick(580);
    EXPECT_EQ(picture().size(), QSize(1280, 720));
    EXPECT_EQ(reported.back(), QSize(1280, 720));
    for (const char* bad : {"15x15", "abc", ""})
        EXPECT_EQ(titles::outputSizeOf(bad), QSize(1920, 1080)) << bad;
}

TEST_F(TitleSourceClock, AnUnchangedTitleIsDrawnOnce)
{
    const std::int64_t before = pictures();
    for (int i = 0; i < 100; ++i)
        tick(1000 + i * 40.0);
    EXPECT_EQ(pictures() - before, 1);
    input.gt->fields[0].value = "NEW HEADLINE";
    tick(5100);
    EXPECT_EQ(pictures() - before, 2);
    input.gt->renderPaused = true;
    input.gt->fields[0].value = "PAUSED";
    tick(5200);
    EXPECT_EQ(pictures() - before, 2);
}

// Over an engine the fields are compared only once the show was edited:
// between edits a tick draws again only what follows the clock, the
// countdown's text and date placeholders, as finely as they show it.
TEST_F(TitleSourceClock, FieldsAreComparedOnlyOnceTheShowWasEdited)
{
    makeSource(true);
    const std::int64_t before = pictures();
    for (int i = 0; i < 50; ++i)
        tick(1000 + i * 40.0);
    EXPECT_EQ(pictures() - before, 1);
    input.gt->fields[0].value = "NEW HEADLINE";
    tick(3100);
    EXPECT_EQ(pictures() - before, 1) << "no edit, nothing compared";
    ++edits;
    tick(3140);
    EXPECT_EQ(pictures() - before, 2);

    input.gt->countdown.duration = 60000;
    input.gt->countdown.running = true;
    input.gt->countdown.startedAt = 3000;
    ++edits;
    tick(3180);
    const std::int64_t counting = pictures();
    for (int i = 1; i <= 50; ++i)  // two seconds of ticks: the text changes twice
        tick(3180 + i * 40.0);
    EXPECT_EQ(pictures() - counting, 2);
    input.gt->countdown.running = false;
    input.gt->fields[0].value = "{0:HH:mm:ss.fff}";
    ++edits;
    tick(6000);
    const std::int64_t dated = pictures();
    for (int i = 1; i <= 10; ++i) {
        QThread::msleep(2);  // the wall clock's milliseconds move on, from the last tick too
        tick(6000 + i * 40.0);
    }
    EXPECT_EQ(pictures() - dated, 10) << "milliseconds shown: drawn at each tick";
}

TEST_F(TitleSourceClock, PlayBeforeTheFirstTickDoesNothingRestartAlwaysRestarts)
{
    source->play();
    tick(1000);
    EXPECT_EQ(barAlpha(), 255);
    titles::setClockMs(2000);
    source->restart();
    tick(2000);
    EXPECT_EQ(barAlpha(), 0);
}

TEST(TitleSourceEnvironment, OverAnEngineFollowsItsShowAndSettings)
{
    Store store;
    Engine engine(store);
    const TitleSourceEnv env = TitleSourceEnv::overEngine(engine);
    store.settings.display.outputSize = "1280x720";
    EXPECT_EQ(env.outputSize(), QSize(1280, 720));
    store.state.overlays[1].input = "lower";
    ASSERT_EQ(env.overlays().size(), store.state.overlays.size());
    EXPECT_EQ(env.overlays()[1].input, "lower");
    EXPECT_FALSE(env.onAir("lower"));  // no tick has published a tally yet
    EXPECT_FALSE(env.inPreview("lower"));
}

TEST(TitleRender, UnknownTemplatesDrawTheFallbackAndThrowingOnesStop)
{
    TitleState state;
    state.templateId = "no-such-template";
    state.fields.push_back(titles::makeField("Message.Text", "HELLO"));
    const QImage image = titles::renderTitleImage(state, 640, 360, 0, 1, 0);
    int inked = 0;
    for (int x = 0; x < 640; ++x)
        inked += qAlpha(image.pixel(x, 180)) > 0;
    EXPECT_GT(inked, 20);
    EXPECT_EQ(titles::renderTitleImage(state, 0, -5, 0, 1, 0).size(), QSize(1, 1));
    state.fields[0].value = std::string(100000, 'W');
    EXPECT_EQ(titles::renderTitleImage(state, 64, 36, 0, 1, 0).size(), QSize(64, 36));
}

TEST(TitleRender, TheTwoWindowFrameLeavesItsWindowsTransparent)
{
    const QImage image = titles::renderTitleImage(titles::defaultTitleState("legacy-multiview"), 1920, 1080, 0, 1, 0);
    EXPECT_EQ(qAlpha(image.pixel(500, 500)), 0);
    EXPECT_EQ(qAlpha(image.pixel(1400, 500)), 0);
    EXPECT_EQ(qAlpha(image.pixel(960, 500)), 255);
}

TEST(TitleRender, FieldDefaultsRecordEachFieldsStyle)
{
    const auto defaults = titleFieldDefaults("classic-Blue");
    ASSERT_TRUE(defaults.contains("Headline.Text"));
    EXPECT_EQ(defaults.at("Headline.Text").size, 52);
    EXPECT_EQ(defaults.at("Description.Text").colour, "#1A1A1A");
    EXPECT_TRUE(titleFieldDefaults("stinger-liney-Blue").contains("Logo.Text"));
}

}  // namespace
}  // namespace kvn
