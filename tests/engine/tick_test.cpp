// What one tick moves on: transition runs, overlay animations, fade to
// black, value fades, the sources' playback, statistics and the store's touch.
#include "audio/audio_engine.h"
#include "engine/engine_devices.h"
#include "audio/strip_meters.h"
#include "engine_fixture.h"

#include <QSignalSpy>

namespace kvn::test {
namespace {

class Tick : public EngineFixture {
protected:
    void SetUp() override { start(); }

    const std::string first() const { return store.state.inputs[0].key; }
    const std::string second() const { return store.state.inputs[1].key; }
    OverlayState& overlay(int channel) { return store.state.overlays[std::size_t(channel)]; }
    // The channel's in and out take `duration` ms with a wipe.
    void animateChannel(int channel, double duration)
    {
        store.state.overlaySettings[std::size_t(channel)].effect = "Wipe";
        store.state.overlaySettings[std::size_t(channel)].effectDuration = duration;
    }
};

TEST_F(Tick, RunOfNoLengthSwitchesAtTheFirstTick)
{
    // The default show: input 1 on air, input 2 on preview.
    ASSERT_EQ(store.state.active, first());
    clock->now = 1000;
    engine->switcher().transition("main", "Fade", 0.3, second());
    ASSERT_TRUE(store.state.transitionActive);
    engine->tick(1020);  // the next frame
    EXPECT_TRUE(engine->switcher().runs().empty());
    EXPECT_EQ(store.state.active, second());
    EXPECT_EQ(store.state.preview, first());  // preview and programme swap
    EXPECT_FALSE(store.state.transitionActive);
}

TEST_F(Tick, TimedRunMovesLinearlyAndManualRunsStay)
{
    Switcher& switcher = engine->switcher();
    switcher.transition("main", "Wipe", 1000, second());  // at 0 ms
    const std::string mix = addInput("Mix");
    input(mix).mix = MixState{.preview = first()};
    switcher.setTbar(mix, 0.3);
    ASSERT_TRUE(switcher.run(mix));
    engine->tick(250);
    EXPECT_DOUBLE_EQ(switcher.run("main")->position, 0.25);
    EXPECT_DOUBLE_EQ(store.state.transitionProgress, 0.25);
    EXPECT_DOUBLE_EQ(switcher.run(mix)->position, 0.3);
}

TEST_F(Tick, OverlayOfNoLengthComesInAndGoesOutInOneTick)
{
    // A wipe of no length is on at once and off at once; the tick keeps it so.
    animateChannel(0, 0);
    engine->overlays().overlayIn(0, first());
    engine->tick(10);
    EXPECT_EQ(overlay(0).phase, "on");
    EXPECT_EQ(overlay(0).progress, 1.0);

    animateChannel(1, 0);
    engine->overlays().overlayIn(1, second());
    engine->overlays().overlayOut(1);
    engine->tick(20);
    EXPECT_EQ(overlay(1).phase, "off");
    EXPECT_FALSE(overlay(1).input);
    EXPECT_EQ(overlay(1).lastInput, second());
    EXPECT_FALSE(engine->overlays().animation(1).active);
}

TEST_F(Tick, OverlayAnimatesAndLeavesAfterItsDurationInFrames)
{
    store.state.overlaySettings[0].duration = 3;
    store.state.overlaySettings[0].durationFrames = true;
    store.state.overlaySettings[0].effectDuration = 500;
    store.settings.display.frameRate = "PAL 25p";
    engine->pacer().applyRenderSize();
    clock->now = 1000;
    animateChannel(0, 500);
    engine->overlays().overlayIn(0, first());
    engine->tick(1250);
    EXPECT_EQ(overlay(0).phase, "in");
    EXPECT_DOUBLE_EQ(overlay(0).progress, 0.5);
    engine->tick(1500);  // in: on since 1500
    EXPECT_EQ(overlay(0).phase, "on");
    engine->tick(1619);
    EXPECT_EQ(overlay(0).phase, "on");
    engine->tick(1620);  // 3 frames at 25 fps: 120 ms
    EXPECT_EQ(overlay(0).phase, "out");
    EXPECT_DOUBLE_EQ(overlay(0).progress, 0.0);
}

TEST_F(Tick, FadeToBlackMovesTheLevelAndTheMix)
{
    store.settings.options.ftbDuration = 1000;
    engine->switcher().fadeToBlack();  // at 0 ms
    engine->tick(400);
    EXPECT_DOUBLE_EQ(store.state.fadeLevel, 0.4);
    engine->tick(1200);
    EXPECT_DOUBLE_EQ(store.state.fadeLevel, 1.0);
    EXPECT_FALSE(engine->switcher().fadeToBlackRun().active);
}

TEST_F(Tick, ValueFadesStepInHundredthsAndEnd)
{
    // Each starts at 0 ms from the level it has then.
    input(first()).audio.volume = 0;
    store.state.audio.buses.A.volume = 0;
    store.state.audio.buses.C.volume = 0;
    AudioMix& audio = engine->audioMix();
    audio.startValueFade(FadedLevel::Input, first(), 100, 1000);
    audio.startValueFade(FadedLevel::Master, "M", 0, 1000);
    audio.startValueFade(FadedLevel::Bus, "x", 100, 1000);  // bus A
    audio.startValueFade(FadedLevel::Bus, "C", 100, 0);     // at once
    audio.startValueFade(FadedLevel::Input, "gone", 100, 1000);
    engine->tick(333.3);
    EXPECT_EQ(input(first()).audio.volume, 33.33);
    EXPECT_EQ(store.state.audio.master.volume, 66.67);
    EXPECT_EQ(store.state.audio.buses.A.volume, 33.33);
    EXPECT_EQ(store.state.audio.buses.C.volume, 100);
    EXPECT_EQ(audio.valueFades().size(), 4u);
    engine->tick(500);
    EXPECT_EQ(input(first()).audio.volume, 50);
    engine->tick(1000);
    EXPECT_EQ(input(first()).audio.volume, 100);
    EXPECT_TRUE(audio.valueFades().empty());
}

TEST_F(Tick, MovingRunStateNeitherCountsAsAnEditNorMarksTheShowUnsaved)
{
    const std::string video = addInput("Video");
    settle();
    fake(video)->playing = true;
    store.settings.options.ftbDuration = 1000;
    engine->switcher().transition("main", "Fade", 1000, second());
    engine->audioMix().startValueFade(FadedLevel::Master, "M", 0, 1000);
    engine->switcher().fadeToBlack();
    const std::uint64_t revision = store.revision();
    const bool unsaved = store.state.unsaved;
    for (double t = 100; t <= 900; t += 100) {
        fake(video)->positionMs = t;
        engine->tick(t);
    }
    EXPECT_DOUBLE_EQ(store.state.transitionProgress, 0.9);
    EXPECT_DOUBLE_EQ(store.state.fadeLevel, 0.9);
    EXPECT_EQ(store.state.audio.master.volume, 10);
    EXPECT_EQ(input(video).position, 900);
    EXPECT_EQ(store.revision(), revision);  // the switch at the run's end is the next edit
    EXPECT_EQ(store.state.unsaved, unsaved);
}

TEST_F(Tick, PlaybackFollowsTheSource)
{
    const std::string video = addInput("Video");
    settle();
    FakeSource& source = *fake(video);
    struct Case {
        double sourcePosition;
        bool playing;
        double inputPosition;
        const char* state;
    };
    const Case cases[] = {
        {0.5, false, 0.0, "Paused"},  // within 1 ms: unchanged
        {2.0, false, 2.0, "Paused"},
        {40.0, true, 40.0, "Running"},
        {40.0, false, 40.0, "Running"},  // a stopped source leaves the state to the playback functions
    };
    double now = 100;
    for (const Case& c : cases) {
        source.positionMs = c.sourcePosition;
        source.playing = c.playing;
        engine->tick(now += 20);
        EXPECT_EQ(input(video).position, c.inputPosition) << c.sourcePosition;
        EXPECT_EQ(input(video).state, c.state) << c.sourcePosition;
    }
    source.durationMs = 9000;
    engine->tick(now += 20);
    EXPECT_EQ(input(video).duration, 9000);
}

TEST_F(Tick, VirtualInputShowsItsSourceInputsSignal)
{
    const std::string video = addInput("Video");
    const std::string copy = addInput("Video", "Copy");
    store.state.inputs.back().virtualOf = video;
    settle();
    input(video).width = 1280;
    input(video).fps = 25;
    input(video).state = "Running";
    engine->tick(10);
    EXPECT_EQ(input(copy).width, 1280);
    EXPECT_EQ(input(copy).fps, 25);
    EXPECT_EQ(input(copy).state, "Running");
}

TEST_F(Tick, InputRemovedDuringTheTickIsPassedOver)
{
    const std::string a = addInput("Video", "A");
    const std::string b = addInput("Video", "B");
    const std::string c = addInput("Video", "C");
    settle();
    // A's source removes B and C from the show in the middle of the walk.
    fake(a)->onTick = [&] {
        store.patch([&](ProductionState& show) { show.inputs.resize(show.inputs.size() - 2); }, true);
        store.renumberInputs();
    };
    fake(a)->positionMs = 50;
    engine->tick(10);
    EXPECT_EQ(fakeSourceLogs()[b].ticks, 0);
    EXPECT_EQ(fakeSourceLogs()[c].ticks, 0);
    EXPECT_EQ(input(a).position, 50);
    settle();  // the change removes their sources
    EXPECT_EQ(fakeSourceLogs()[b].destroyed, 1);
}

TEST_F(Tick, QueuedFlagForLiveCapturesThatAskForIt)
{
    const std::string camera = addInput("Camera");
    const std::string video = addInput("Video");
    store.state.inputs[2].source.frameQueue = true;
    store.state.inputs[3].source.frameQueue = true;
    settle();
    engine->tick(10);
    EXPECT_TRUE(engine->sources().sourceFor(camera)->queued.load());
    EXPECT_FALSE(engine->sources().sourceFor(video)->queued.load());  // not a live capture type
}

TEST_F(Tick, MetersOfInputsBusesAndMaster)
{
    AudioEngine& audio = *engine->devices().audioEngine();
    audio.stop();  // the meters hold what the test writes
    engine->tick(1);  // audio follows video mutes the input off air
    audio.meters(first())->outputPeak[0].store(0.5f);
    audio.meters(first())->inputPeak[0].store(0.25f);
    audio.meters("master")->outputPeak[1].store(0.75f);
    audio.meters(AudioBusId::C.meterName())->outputPeak[0].store(0.125f);
    const ProductionState before = store.state;
    const AudioMix& levels = engine->audioMix();
    // Taken before, as a state published for the servers keeps it.
    const std::shared_ptr<const TickLevels> beside = levels.tickLevels();
    engine->tick(10);
    EXPECT_EQ(levels.inputLevel(first()).left, 0.5);
    EXPECT_EQ(levels.masterLevels().right, 0.75);
    EXPECT_EQ(levels.busLevels(AudioBusId::C).left, 0.125);
    EXPECT_EQ(beside->input(first()), levels.inputLevel(first()));
    EXPECT_EQ(beside->bus(AudioBusId::Master), levels.masterLevels());
    EXPECT_EQ(beside->bus(AudioBusId::C), levels.busLevels(AudioBusId::C));
    EXPECT_EQ(store.state.inputs, before.inputs) << "meters are no part of the show";
    EXPECT_EQ(store.state.audio, before.audio);
    store.settings.audio.metersPreFader = true;
    engine->tick(30);
    EXPECT_EQ(levels.inputLevel(first()).left, 0.25);
    EXPECT_EQ(beside->input(first()).left, 0.25f);

    // The inputs change: the same reader reads the levels of the new ones.
    store.settings.audio.metersPreFader = false;
    InputState added = store.state.inputs[0];
    added.key = "added-input";
    store.state.inputs.push_back(added);
    audio.meters("added-input")->outputPeak[1].store(0.375f);
    engine->tick(50);
    EXPECT_EQ(beside->input("added-input").right, 0.375f);
    EXPECT_EQ(beside->input(first()).left, 0.5f);
    EXPECT_EQ(beside->input("no-such-input"), StereoLevel{});
}

TEST_F(Tick, StatisticsOncePerSecondAndNoDropsAtFirst)
{
    for (double t = 0; t <= 1000; t += 20)
        engine->tick(t);
    // The first update at 1000 ms: 51 frames drawn inline, no drops counted.
    EXPECT_EQ(store.state.droppedFrames, 0);
    EXPECT_DOUBLE_EQ(store.state.fps, 51.0);
    // The next second draws only 25 of its 50 frames.
    for (double t = 1040; t <= 2000; t += 40)
        engine->tick(t);
    EXPECT_EQ(store.state.fps, 25.0);
    EXPECT_EQ(store.state.droppedFrames, 25);
}

TEST_F(Tick, FrameAnnouncedEveryTickAndTheStoreTouchedAtMostEvery66Ms)
{
    engine->tally().computeTally();  // audio follows video mutes the inputs off air once
    store.settings.options.ftbDuration = 100000;
    engine->switcher().fadeToBlack();  // moves the show every tick
    settle();
    QSignalSpy frames(engine.get(), &Engine::frameRendered);
    QSignalSpy changes(&store, &Store::changed);
    for (double t = 0; t < 1000; t += 20) {
        engine->tick(t);
        settle();
    }
    EXPECT_EQ(frames.count(), 50);
    // Touches at 80, 160, ... 960: more than 66 ms apart.
    EXPECT_EQ(changes.count(), 12);
}

}  // namespace
}  // namespace kvn::test
