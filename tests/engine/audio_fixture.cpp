/*
 * Drives the audio mix by hand, so that a test decides exactly how many blocks are mixed. SetUp
 * starts the engine and stops its own mixing; soundingInput then records a constant level for each
 * input, and mix writes one block of that level to each source's ring before every mixing step.
 * Results are read from taps, which drain empties, so a measurement covers only what was mixed
 * since the previous one. Changes made through run are settled and ticked, so they are in force
 * for the next mix.
 */
#include "audio_fixture.h"
#include "engine/engine_devices.h"

#include "function_test_calls.h"
#include "audio/audio_engine.h"
#include "audio/audio_ring.h"
#include "audio/audio_tap.h"
#include "sources/source.h"

#include <cmath>
#include <vector>

namespace kvn::test {

namespace {
// Counted in frames: a stereo block of 480 frames is 960 floats.
constexpr std::size_t kBlock = 480;
}

PluginSlot pluginSlot(const std::string& name, bool enabled)
{
    PluginSlot slot;
    slot.name = name;
    slot.enabled = enabled;
    return slot;
}

void AudioFixture::SetUp()
{
    // The inputs the tests add are numbered from 1.
    store.state.inputs.clear();
    store.state.active.reset();
    store.state.preview.reset();
    start();
    engine->devices().audioEngine()->stop();  // mixed block by block
}

std::string AudioFixture::soundingInput(const std::string& title, float level)
{
    const std::string key = addInput("Video", title);
    store.inputByKey(key)->hasAudio = true;
    // Heard whether on air or not: audio follows video would mute it at the first tick.
    store.inputByKey(key)->audio.autoMix = false;
    // The source has to exist before the next line, which uses it without a null check; settling
    // lets the engine react to the new input first.
    settle();
    engine->sources().sourceFor(key)->ensureAudioRing(2, 48000);
    levels_[key] = level;
    engine->audioMix().applyMixConfig();
    return key;
}

void AudioFixture::run(const std::string& function, const std::string& input, const std::string& value)
{
    engine->execute(makeFunctionCall(function, input, value));
    settle();
    // A change of the sound is published by the next frame.
    engine->tick(engine->pacer().nowMs());
}

std::string AudioFixture::errorOf(const std::string& function, const std::string& input, const std::string& value)
{
    return failureOf(*engine, makeFunctionCall(function, input, value));
}

void AudioFixture::mix(int blocks)
{
    for (int b = 0; b < blocks; ++b) {
        // All rings are filled before the one mixing step below, so the inputs sound in the same
        // block. An input without a source or ring is passed over.
        for (const auto& [key, level] : levels_)
            if (Source* source = engine->sources().sourceFor(key))
                if (const std::shared_ptr<AudioRing> ring = std::atomic_load(&source->audio)) {
                    const std::vector<float> samples(2 * kBlock, level);
                    ring->write(samples.data(), kBlock);
                }
        engine->devices().audioEngine()->mixOnce();
    }
}

std::shared_ptr<AudioTap> AudioFixture::tap(const std::string& name) { return engine->devices().audioEngine()->addTap(name, 2); }

AudioFixture::Heard AudioFixture::drain(AudioTap& tap)
{
    const auto frames = std::size_t(tap.ring.available());
    std::vector<float> data(frames * 2);
    tap.ring.read(data.data(), frames);
    Heard heard;
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        sum += double(data[2 * i]) * data[2 * i];
        // Picks the last 480 frames: of 1440 received, those from i = 960 on. Adding on the left
        // avoids frames - kBlock, which would wrap round for a tap holding less than a block.
        if (i + kBlock >= frames) {
            heard.lastPeak[0] = std::max(heard.lastPeak[0], std::abs(data[2 * i]));
            heard.lastPeak[1] = std::max(heard.lastPeak[1], std::abs(data[2 * i + 1]));
        }
    }
    // An empty tap gives 0 here instead of 0 / 0, and its peaks stay 0 too.
    heard.rms = frames ? std::sqrt(sum / double(frames)) : 0.0;
    return heard;
}

float AudioFixture::level(const std::shared_ptr<AudioTap>& tap)
{
    drain(*tap);  // what earlier mixes left
    mix();
    return drain(*tap).lastPeak[0];
}

}  // namespace kvn::test
