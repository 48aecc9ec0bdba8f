// The meter levels of every frame: read from the audio engine's strip meters
// after the frame's plan went to the compositor, kept here (they are never
// part of the show) and checked against the inputs' level triggers. A
// trigger may add or remove inputs, so inputs are walked by a copy of their keys.
#include "engine/audio_mix.h"

#include "audio/audio_engine.h"
#include "audio/strip_meters.h"
#include "engine/engine_devices.h"
#include "engine/input_walk.h"
#include "engine/triggers.h"
#include "model/store.h"

#include <algorithm>

namespace kvn {

namespace {
StereoLevel levelsOf(const MeterPair& pair) { return {pair[0].load(), pair[1].load()}; }
}  // namespace

// Every tick.
void AudioMix::readMeters()
{
    AudioEngine* audioEngine = devices_.audioEngine();
    if (!audioEngine)
        return;
    const bool preFader = store_.settings.audio.metersPreFader;
    std::vector<std::string> keys;
    copyInputKeys(store_.state.inputs, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int at = inputPosition(store_, i, keys[i]);
        if (at < 0)
            continue;
        const std::shared_ptr<StripMeters> meters = audioEngine->meters(keys[i]);
        const StereoLevel level = levelsOf(preFader ? meters->inputPeak : meters->outputPeak);
        inputLevels_[keys[i]] = level;
        if (!store_.state.inputs[std::size_t(at)].triggers.empty())
            triggers_.checkAudioTriggers(keys[i], std::max(level.left, level.right));
    }
    for (const AudioBusId bus : kMixBuses)
        busLevels_[std::size_t(bus.mixIndex())] = levelsOf(audioEngine->meters(bus.meterName())->outputPeak);
    headphonesLevels_ = levelsOf(audioEngine->meters("headphones")->outputPeak);
}

StereoLevel AudioMix::inputLevel(const std::string& key) const
{
    const auto found = inputLevels_.find(key);
    return found == inputLevels_.end() ? StereoLevel{} : found->second;
}

}  // namespace kvn
