// The engine's start, shutdown, the release of a show and its reactions to the store.
#include "audio/audio_engine.h"
#include "engine/engine_devices.h"
#include "engine_fixture.h"
#include "render/compositor.h"
#include "render/gpu.h"
#include "sources/source_registry.h"

#include <QSignalSpy>
#include <cstdlib>

namespace kvn::test {
namespace {

using EngineLifecycle = EngineFixture;

// Relies on the fixture's 64x36 picture at 50p. Nothing here calls settle(): with inline
// rendering, running the simulated clock is enough to draw and report the frames.
TEST_F(EngineLifecycle, StartRunsTheDefaultShowInline)
{
    start();
    EXPECT_EQ(Gpu::instance() != nullptr, true);
    ASSERT_NE(engine->devices().compositor(), nullptr);
    EXPECT_FALSE(engine->devices().compositor()->renderThreadRunning());  // KVN_RENDER_THREAD=0
    ASSERT_NE(engine->devices().audioEngine(), nullptr);
    EXPECT_TRUE(engine->devices().audioEngine()->running());
    EXPECT_EQ(engine->pacer().frameRate(), 50.0);
    EXPECT_EQ(engine->devices().compositor()->requestedWidth(), 64);
    // Both Blank inputs of the default show run, and the first tick is due at once.
    for (const InputState& input : store.state.inputs)
        EXPECT_NE(engine->sources().sourceFor(input.key), nullptr) << input.title;
    ASSERT_TRUE(clock->due.has_value());
    EXPECT_EQ(*clock->due, 0.0);

    QSignalSpy frames(engine.get(), &Engine::frameRendered);
    clock->runUntil(100);
    EXPECT_EQ(frames.count(), 6);  // 0, 20, ... 100 ms at 50p
    EXPECT_EQ(engine->devices().compositor()->frameCounter(), 6);  // each drawn inline in submit
}

TEST_F(EngineLifecycle, RenderThreadUnlessSwitchedOffExactly)
{
    // An empty value and 00 leave the render thread on, so 00 is not read as the number zero; of
    // the values used here, only a plain 0 switches it off.
    for (const char* value : {"1", "", "00"}) {
        qputenv("KVN_RENDER_THREAD", value);
        Engine other(store, std::make_unique<SimulatedFrameClock>());
        std::string error;
        ASSERT_TRUE(other.start(error)) << error;
        EXPECT_TRUE(other.devices().compositor()->renderThreadRunning()) << '"' << value << '"';
        other.shutdown();
    }
    // The environment belongs to the whole process, so the fixture's value is put back.
    qputenv("KVN_RENDER_THREAD", "0");
}

TEST_F(EngineLifecycle, FailedStartLeavesNothingRunning)
{
    // This factory reports its failure by a null result plus an error text, which start() has to
    // pass on word for word. With no device, neither a compositor nor an audio engine may be left,
    // and the clock must hold no due tick.
    engine->setGpuFactory([](std::string* error) -> std::unique_ptr<Gpu> {
        *error = "No OpenGL 3.3 device";
        return nullptr;
    });
    std::string error;
    EXPECT_FALSE(engine->start(error));
    EXPECT_EQ(error, "No OpenGL 3.3 device");
    EXPECT_EQ(engine->devices().compositor(), nullptr);
    EXPECT_EQ(engine->devices().audioEngine(), nullptr);
    EXPECT_FALSE(clock->armed());
    for (const InputState& input : store.state.inputs)
        EXPECT_EQ(engine->sources().sourceFor(input.key), nullptr);
    // The store's changes do not reach an engine that did not start.
    addInput("Video");
    // Delivers what addInput queued; an engine listening to the store would make a Video source
    // here and leave a log entry.
    settle();
    EXPECT_TRUE(fakeSourceLogs().empty());
    engine->shutdown();  // harmless
}

TEST_F(EngineLifecycle, SecondStartAfterAFailureReplacesTheDevice)
{
    engine->setGpuFactory([](std::string* error) -> std::unique_ptr<Gpu> {
        *error = "No GPU device";
        return nullptr;
    });
    std::string error;
    ASSERT_FALSE(engine->start(error));
    // The same engine object is used again, so a failed start must leave it in a state from which
    // start() can run once more with another factory.
    engine->setGpuFactory(&Gpu::create);
    start();
    EXPECT_NE(engine->devices().compositor(), nullptr);
}

// Records, when it goes, whether the audio engine and the compositor were still there.
struct Witness {
    bool audioRunning = false;
    bool compositorThere = false;
    bool seen = false;
};

TEST_F(EngineLifecycle, ShutdownDestroysSourcesFirst)
{
    // A local class cannot use the automatic variables of the function around it, so the witness
    // and the engine pointer are static. The source's destructor reads the engine through that
    // pointer while shutdown() is still running, which shows what is still there at that moment.
    static Witness witness;
    static Engine* watched = nullptr;
    watched = engine.get();
    struct WitnessSource final : FakeSource {
        using FakeSource::FakeSource;
        ~WitnessSource() override
        {
            witness.seen = true;
            witness.audioRunning = watched->devices().audioEngine() && watched->devices().audioEngine()->running();
            witness.compositorThere = watched->devices().compositor() != nullptr;
        }
    };
    sourceRegistry().add("Witness", [](const InputState& input) { return std::make_unique<WitnessSource>(input); });
    addInput("Witness");
    start();
    engine->shutdown();
    EXPECT_TRUE(witness.seen);
    EXPECT_TRUE(witness.audioRunning);
    EXPECT_TRUE(witness.compositorThere);
    EXPECT_EQ(engine->devices().compositor(), nullptr);
    EXPECT_EQ(Gpu::instance(), nullptr);
    EXPECT_FALSE(clock->armed());
    EXPECT_FALSE(engine->devices().audioEngine()->running());  // stopped, kept until destruction
}

TEST_F(EngineLifecycle, StopAllSourcesReleasesEveryInputAndTheRunState)
{
    const std::string video = addInput("Video");
    const std::string copy = addInput("Blank", "Copy");
    store.patch([&](ProductionState& show) { show.inputs.back().virtualOf = video; }, true);
    start();
    AudioEngine& audio = *engine->devices().audioEngine();
    // Both sets of meters are noted before the stop; asking again afterwards must give other ones,
    // which shows that the old ones were dropped.
    const auto videoMeters = audio.meters(video);
    const auto copyMeters = audio.meters(copy);
    // The clock is not run in this test, so the 1000 ms transition, the 500 ms wipe of the overlay
    // and the fade to black are still under way when stopAllSources() is called. The assertions
    // before that call make sure of it, because the later checks would also pass if nothing had
    // been running.
    store.state.overlaySettings[2].effect = "Wipe";
    store.state.overlaySettings[2].effectDuration = 500;
    engine->switcher().transition("main", "Fade", 1000, video);
    engine->overlays().overlayIn(2, copy);
    engine->overlays().togglePreviewOverlay(1, video);
    engine->switcher().fadeToBlack();
    engine->audioMix().startValueFade(FadedLevel::Master, "M", 50, 100);
    ASSERT_TRUE(engine->switcher().run("main"));
    ASSERT_TRUE(engine->overlays().animation(2).active);
    ASSERT_TRUE(engine->switcher().fadeToBlackRun().active);

    engine->stopAllSources();

    EXPECT_EQ(engine->sources().sourceFor(video), nullptr);
    EXPECT_EQ(fakeSourceLogs()[video].destroyed, 1);
    // The virtual input had no source, only a source key: its meters go too.
    EXPECT_NE(audio.meters(video), videoMeters);
    EXPECT_NE(audio.meters(copy), copyMeters);
    EXPECT_TRUE(engine->switcher().runs().empty());
    EXPECT_FALSE(engine->overlays().animation(2).active);
    EXPECT_TRUE(engine->overlays().previewOverlays()[1].empty());
    EXPECT_FALSE(engine->switcher().fadeToBlackRun().active);
    EXPECT_TRUE(engine->audioMix().valueFades().empty());
    // The next change of the store makes the sources again.
    store.touch();
    settle();
    EXPECT_NE(engine->sources().sourceFor(video), nullptr);
}

TEST_F(EngineLifecycle, StoreChangesReachTheEngine)
{
    start();
    const std::string video = addInput("Video");
    settle();
    EXPECT_NE(engine->sources().sourceFor(video), nullptr);

    store.patchSettings([](AppSettings& settings) {
        settings.display.outputSize = "320x180";
        settings.display.frameRate = "PAL 50i";
    });
    // No settle() comes between the patch and these checks: a settings change takes effect within
    // the patchSettings call, whereas the input added above is looked for only after settle().
    EXPECT_EQ(engine->devices().compositor()->requestedWidth(), 320);
    EXPECT_EQ(engine->devices().compositor()->requestedHeight(), 180);
    EXPECT_EQ(engine->pacer().frameRate(), 50.0);  // interlaced: the field rate
}

}  // namespace
}  // namespace kvn::test
