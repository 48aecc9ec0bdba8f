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
    std::shared_ptr<TickLevels::Inputs> levels = tickLevels_->inputs_.load();
    // New keys, or the same ones in another order, get a new block instead of a resized one: a
    // reader on another thread may still hold the old block, which its shared_ptr keeps alive.
    // Slot i of a block belongs to keys[i].
    if (!levels || levels->keys != keys) {
        levels = std::make_shared<TickLevels::Inputs>(keys);
        tickLevels_->inputs_.store(levels);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Looked up afresh for each key, since a trigger fired for an earlier input may have
        // removed or shifted this one; a key without a position is skipped.
        const int at = inputPosition(store_, i, keys[i]);
        if (at < 0)
            continue;
        const std::shared_ptr<StripMeters> meters = audioEngine->meters(keys[i]);
        const StereoLevel level = levelsOf(preFader ? meters->inputPeak : meters->outputPeak);
        inputLevels_[keys[i]] = level;
        levels->levels[i].store(level);
        // The louder side is checked: 0.2 left and 0.7 right give 0.7. This has to stay the last
        // use of `at` in the pass, as the triggers may change the inputs.
        if (!store_.state.inputs[std::size_t(at)].triggers.empty())
            triggers_.checkAudioTriggers(keys[i], std::max(level.left, level.right));
    }
    for (const AudioBusId bus : kMixBuses) {
        const std::size_t at = std::size_t(bus.mixIndex());
        busLevels_[at] = levelsOf(audioEngine->meters(bus.meterName())->outputPeak);
        tickLevels_->buses_[at].store(busLevels_[at]);
    }
    headphonesLevels_ = levelsOf(audioEngine->meters("headphones")->outputPeak);
}

TickLevels::Inputs::Inputs(std::vector<std::string> inputKeys)
    : keys(std::move(inputKeys)), order(keys.size()), levels(std::make_unique<Level[]>(keys.size()))
{
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Only the indices are sorted, so the slots stay in the order readMeters writes them: keys c,
    // a, b give the order 1, 2, 0.
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
}

StereoLevel TickLevels::input(const std::string& key) const
{
    // Loaded once, so that keys, order and levels come from one block even if the tick swaps in
    // another meanwhile.
    const std::shared_ptr<Inputs> read = inputs_.load();
    if (!read)
        return {};
    const auto found = std::lower_bound(read->order.begin(), read->order.end(), key,
                                        [&](std::uint32_t at, const std::string& k) { return read->keys[at] < k; });
    // The search gives the first key not less than the one asked for, which may be a different
    // key, hence the comparison.
    return found == read->order.end() || read->keys[*found] != key ? StereoLevel{} : read->levels[*found].load();
}

StereoLevel TickLevels::bus(AudioBusId bus) const { return buses_[std::size_t(bus.mixIndex())].load(); }

void TickLevels::Level::store(StereoLevel level)
{
    left.store(level.left, std::memory_order_relaxed);
    right.store(level.right, std::memory_order_relaxed);
}

StereoLevel TickLevels::Level::load() const
{
    return {left.load(std::memory_order_relaxed), right.load(std::memory_order_relaxed)};
}

StereoLevel AudioMix::inputLevel(const std::string& key) const
{
    const auto found = inputLevels_.find(key);
    return found == inputLevels_.end() ? StereoLevel{} : found->second;
}

}  // namespace kvn
