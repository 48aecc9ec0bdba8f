// The audio mix the engine hands the audio engine: which inputs are heard.
#include "audio/audio_engine.h"
#include "engine/engine_devices.h"
#include "audio/audio_plugin.h"
#include "audio/audio_ring.h"
#include "audio/audio_tap.h"
#include "audio/strip_meters.h"
#include "audio_fixture.h"
#include "engine_fixture.h"

#include <vector>

namespace kvn::test {
namespace {

// Feeds inputs a known signal, has the engine build its mix configuration, and reads the resulting
// levels from strip meters and taps. MixConfigTest stops the audio engine in SetUp, so its tests
// change the store, call applyMixConfig and then mix block by block, in that order. The
// MixConfigBuild tests take their taps and level readings from AudioFixture instead. ScalingPlugin
// gives them a plug-in whose effect shows up as a plain factor in the level.
class MixConfigTest : public EngineFixture {
protected:
    void SetUp() override
    {
        start();
        engine->devices().audioEngine()->stop();  // mixed block by block below
    }

    // An input whose source plays a steady half-scale signal.
    std::string soundingInput(const std::string& title, bool hasAudio)
    {
        const std::string key = addInput("Video", title);
        store.inputByKey(key)->hasAudio = hasAudio;
        settle();
        // The result is dereferenced unchecked, so the input must already have a source when this
        // line runs.
        Source& source = *engine->sources().sourceFor(key);
        source.ensureAudioRing(2, 48000);
        // 9600 frames of two channels make 19200 floats, or 200 ms at 48000 Hz. That covers 20
        // blocks of 480 frames.
        const std::vector<float> samples(2 * 9600, 0.5f);
        // The atomic load returns its own reference to the ring, which keeps the ring alive for
        // the length of the write.
        std::atomic_load(&source.audio)->write(samples.data(), 9600);
        return key;
    }

    // Takes the louder of the two channels, so a result of zero means that both are silent.
    float peakOf(const std::string& strip)
    {
        const auto meters = engine->devices().audioEngine()->meters(strip);
        return std::max(meters->outputPeak[0].load(), meters->outputPeak[1].load());
    }
};

TEST_F(MixConfigTest, InputsWithSoundAreMixedIntoTheMaster)
{
    const std::string heard = soundingInput("Heard", true);
    const std::string silent = soundingInput("No audio", false);
    engine->audioMix().applyMixConfig();
    for (int block = 0; block < 20; ++block)
        engine->devices().audioEngine()->mixOnce();
    // The source plays at 0.5, so a limit of 0.1 asks whether the strip is heard and leaves its
    // exact level open.
    EXPECT_GT(peakOf(heard), 0.1f);
    EXPECT_GT(peakOf("master"), 0.1f);
    // This input had the same samples written to its ring, so its hasAudio flag is what keeps it
    // silent.
    EXPECT_EQ(peakOf(silent), 0.0f);
}

TEST_F(MixConfigTest, FadeToBlackTakesTheMasterDown)
{
    soundingInput("Heard", true);
    // The tap has to exist before the blocks are mixed, because its ring is read back afterwards.
    const auto master = engine->devices().audioEngine()->addTap("Master", 2);
    store.settings.audio.ftbIncludesAudio = true;
    store.state.fadeLevel = 1.0;
    engine->audioMix().applyMixConfig();
    for (int block = 0; block < 20; ++block)
        engine->devices().audioEngine()->mixOnce();
    // The master's gain ramps down within the first block (no click), so
    // the held peak meter may still show that block: the last one is silent.
    std::vector<float> heard(std::size_t(master->ring.available()) * 2);
    master->ring.read(heard.data(), master->ring.available());
    // The checks below step back 960 floats from the end, so a shorter capture has to stop the
    // test here.
    ASSERT_GE(heard.size(), std::size_t(2 * 480));
    // The largest and smallest samples must both be zero. The largest alone would let negative
    // samples through.
    EXPECT_EQ(*std::max_element(heard.end() - 2 * 480, heard.end()), 0.0f);
    EXPECT_EQ(*std::min_element(heard.end() - 2 * 480, heard.end()), 0.0f);
}


// A plug-in that scales the sound by `gain`, and the factory's requests.
struct ScalingPlugin final : AudioPlugin {
    explicit ScalingPlugin(float gain) : gain(gain) {}
    // Works in place on both channels, so two plug-ins in a row multiply their gains.
    void process(float* left, float* right, int frames) override
    {
        for (int i = 0; i < frames; ++i) {
            left[i] *= gain;
            right[i] *= gain;
        }
    }
    void showEditor() override {}
    void closeEditor() override {}
    std::string name() const override { return "scale"; }
    std::string saveState() override { return {}; }
    void loadState(const std::string&) override {}
    float gain;
};

class MixConfigBuild : public AudioFixture {};

TEST_F(MixConfigBuild, TheSerialGrowsByOnePerBuildEvenWhenNothingChanged)
{
    engine->audioMix().applyMixConfig();
    // Later serials are compared with this one, since the engine may have built a mix before the
    // test's first call.
    const std::int64_t first = engine->audioMix().mixSerial();
    EXPECT_GE(first, 1);
    engine->audioMix().applyMixConfig();
    EXPECT_EQ(engine->audioMix().mixSerial(), first + 1);
    run("SetMasterVolume", "", "50");  // a store change builds once
    EXPECT_EQ(engine->audioMix().mixSerial(), first + 2);
}

TEST_F(MixConfigBuild, BusCIsMixedOnlyOnceSomethingIsRoutedToItOrAnOutputPlaysIt)
{
    // Here the second argument is the signal's level, not the hasAudio flag that MixConfigTest's
    // helper takes.
    const std::string key = soundingInput("Mic", 0.5f);
    run("AudioTestTone", "", "C,Tone");  // a tone shows whether the bus is mixed at all
    const auto busC = tap("BusC");
    EXPECT_EQ(level(busC), 0.0f);

    run("AudioBusOn", key, "C");
    EXPECT_NEAR(level(busC), kToneLevel, 1e-3);
    run("AudioBusOff", key, "C");
    EXPECT_EQ(level(busC), 0.0f);

    // The routing was taken away above, so the virtual device alone must bring the bus back.
    store.patchSettings([](AppSettings& s) { s.audioOutputs.buses.C.virtualDevice = true; });
    settle();
    EXPECT_NEAR(level(busC), kToneLevel, 1e-3);
    store.patchSettings([](AppSettings& s) { s.audioOutputs.buses.C = {}; });
    settle();
    EXPECT_EQ(level(busC), 0.0f);
}

TEST_F(MixConfigBuild, OnlyInputsThatDeliverSoundHaveAStrip)
{
    const std::string heard = soundingInput("Heard", 0.5f);
    const std::string copy = addInput("Video", "Virtual copy");
    store.patch([&](ProductionState& show) {
        // inputs.back() is the copy just added. It claims to have audio, so being virtual is what
        // denies it a strip.
        show.inputs.back().virtualOf = heard;
        show.inputs.back().hasAudio = true;
    }, true);
    settle();
    const auto source = tap("ch:" + heard);
    const auto virtualCopy = tap("ch:" + copy);
    const auto master = tap("Master");
    mix();
    EXPECT_NEAR(drain(*source).lastPeak[0], 0.5f, 1e-6);
    EXPECT_EQ(drain(*virtualCopy).lastPeak[0], 0.0f);
    EXPECT_NEAR(drain(*master).lastPeak[0], 0.5f, 1e-6);  // heard once, not twice
}

TEST_F(MixConfigBuild, PlugInsComeFromTheFactoryWithTheirSlotsSwitch)
{
    const std::string key = soundingInput("Mic", 0.5f);
    const auto master = tap("Master");
    EXPECT_NEAR(level(master), 0.5f, 1e-6);  // no factory: slots make no plug-ins

    std::vector<std::string> owners;
    std::map<std::string, std::shared_ptr<ScalingPlugin>> made;
    engine->hooks().pluginFactory = [&](const std::string& owner, const PluginSlot& slot) -> std::shared_ptr<AudioPlugin> {
        owners.push_back(owner + "/" + slot.name);
        if (slot.name == "missing")
            return nullptr;  // a plug-in the host could not load
        auto plugin = std::make_shared<ScalingPlugin>(0.5f);
        // The test keeps a reference of its own, so it can look at the plug-in after the engine
        // has taken it.
        made[owner + "/" + slot.name] = plugin;
        return plugin;
    };
    store.patch([&](ProductionState& show) {
        show.inputs.back().audio.plugins = {pluginSlot("half"), pluginSlot("missing"), pluginSlot("off", false)};
        // The expected level is 0.5 from the source, halved by the strip and again by the master:
        // 0.125. A disabled plug-in that still ran would bring it down to 0.0625.
        show.audio.fx["master"].plugins = {pluginSlot("half")};
        show.audio.fx["bus:B"].plugins = {pluginSlot("half", false)};
    }, true);
    settle();
    engine->tick(engine->pacer().nowMs());  // the frame that publishes the new mix
    // The order is the input's slots, then the master, then the bus. Switched-off slots are
    // requested too, and the one that failed to load does not stop those after it.
    EXPECT_EQ(owners, (std::vector<std::string>{key + "/half", key + "/missing", key + "/off", "master/half",
                                                "bus:B/half"}));
    // The factory above ignores the slot's switch, so the enabled flag must have been set after it
    // returned.
    EXPECT_TRUE(made[key + "/half"]->enabled);
    EXPECT_FALSE(made[key + "/off"]->enabled);
    EXPECT_FALSE(made["bus:B/half"]->enabled);
    // The strip's enabled plug-in and the master's halve the sound; the disabled one is skipped.
    EXPECT_NEAR(level(master), 0.125f, 1e-6);
}

TEST_F(MixConfigBuild, FadeToBlackTakesTheMasterOnlyWhenTheSettingsSaySo)
{
    soundingInput("Mic", 0.5f);
    const auto master = tap("Master");
    store.settings.audio.ftbIncludesAudio = false;
    store.state.fadeLevel = 1.0;
    engine->audioMix().applyMixConfig();
    EXPECT_NEAR(level(master), 0.5f, 1e-6);
    store.settings.audio.ftbIncludesAudio = true;
    // Half a fade leaves half the gain: 0.5 * (1 - 0.5) = 0.25.
    store.state.fadeLevel = 0.5;
    engine->audioMix().applyMixConfig();
    EXPECT_NEAR(level(master), 0.25f, 1e-6);
}

}  // namespace
}  // namespace kvn::test
