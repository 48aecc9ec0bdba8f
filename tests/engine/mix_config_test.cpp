// The audio mix the engine hands the audio engine: which inputs are heard.
#include "audio/audio_engine.h"
#include "audio/audio_ring.h"
#include "audio/strip_meters.h"
#include "engine_fixture.h"

#include <vector>

namespace kvn::test {
namespace {

class MixConfigTest : public EngineFixture {
protected:
    void SetUp() override
    {
        start();
        engine->audioEngine()->stop();  // mixed block by block below
    }

    // An input whose source plays a steady half-scale signal.
    std::string soundingInput(const std::string& title, bool hasAudio)
    {
        const std::string key = addInput("Video", title);
        store.inputByKey(key)->hasAudio = hasAudio;
        settle();
        Source& source = *engine->sourceFor(key);
        source.ensureAudioRing(2, 48000);
        const std::vector<float> samples(2 * 9600, 0.5f);
        std::atomic_load(&source.audio)->write(samples.data(), 9600);
        return key;
    }

    float peakOf(const std::string& strip)
    {
        const auto meters = engine->audioEngine()->meters(strip);
        return std::max(meters->outputPeak[0].load(), meters->outputPeak[1].load());
    }
};

TEST_F(MixConfigTest, InputsWithSoundAreMixedIntoTheMaster)
{
    const std::string heard = soundingInput("Heard", true);
    const std::string silent = soundingInput("No audio", false);
    engine->applyMixConfig();
    for (int block = 0; block < 20; ++block)
        engine->audioEngine()->mixOnce();
    EXPECT_GT(peakOf(heard), 0.1f);
    EXPECT_GT(peakOf("master"), 0.1f);
    EXPECT_EQ(peakOf(silent), 0.0f);
}

TEST_F(MixConfigTest, FadeToBlackTakesTheMasterDown)
{
    soundingInput("Heard", true);
    store.settings.audio.ftbIncludesAudio = true;
    store.state.fadeLevel = 1.0;
    engine->applyMixConfig();
    for (int block = 0; block < 20; ++block)
        engine->audioEngine()->mixOnce();
    EXPECT_EQ(peakOf("master"), 0.0f);
}

}  // namespace
}  // namespace kvn::test
