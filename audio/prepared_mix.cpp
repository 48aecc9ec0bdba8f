/*
 * Builds the plan the mix thread works from, so that states and delay lines are allocated before
 * the handover. prepareMix goes through the strips in order, looks for each in the newest plan and
 * then in the one the mix thread took last, and creates only what neither can supply. States and
 * delay sets are shared pointers, so successive plans can hold the same running objects.
 */
#include "audio/audio_ring.h"
#include "audio/mix_config.h"
#include "audio/mix_state.h"

#include <algorithm>

namespace kvn {
namespace {

int ringChannelsOf(const MixConfig::Strip& strip)
{
    return strip.ring ? strip.ring->channels() : 2;
}

// The delay set `plan` gives `state` when it is one for `frames` frames.
std::shared_ptr<StripDelays> delaysFrom(const PreparedMix* plan, std::string_view name,
                                        const AudioEngine::StripState* state, std::int64_t frames)
{
    const PreparedMix::Entry* entry = plan ? plan->find(name) : nullptr;
    // A set is reused only with the state it was made for: another state may have a different
    // number of channel pairs, and the set holds one line for each.
    if (entry && entry->state.get() == state && entry->delays && entry->delays->frames == frames)
        return entry->delays;
    return nullptr;
}

// A strip's running state from the plans before, when it fits the ring.
std::shared_ptr<AudioEngine::StripState> stateFrom(const PreparedMix* plan, const MixConfig::Strip& strip)
{
    const PreparedMix::Entry* entry = plan ? plan->find(strip.name) : nullptr;
    // A wider state fits too: one made for 8 channels still serves a 2-channel ring.
    if (entry && entry->state && entry->state->ringChannels >= ringChannelsOf(strip))
        return entry->state;
    return nullptr;
}

}  // namespace

StripDelays::StripDelays(double delayMs, int count) : frames(StripDelay::framesFor(delayMs)), lines(std::size_t(count))
{
    for (StripDelay& line : lines)
        line.setDelayMs(delayMs);
}

AudioEngine::StripState::StripState(int channels)
    : ringChannels(std::max(channels, 2)),
      readBuffer(std::size_t(ringChannels) * kBlockFrames),
      extraChannels(std::size_t(std::min(ringChannels, kMaxStripChannels) - 2))
{
    // Channels after the main pair, rounded up to pairs: 5 channels give (5 - 1) / 2 = 2 pairs,
    // the last with one real channel, and 2 channels give none.
    const int pairs = (std::min(ringChannels, kMaxStripChannels) - 1) / 2;
    for (int i = 0; i < pairs; ++i)
        pairStates.push_back(std::make_unique<PairState>());
    buffering.scratch.resize(std::size_t(ringChannels) * (kBlockFrames + 1));
}

const PreparedMix::Entry* PreparedMix::find(std::string_view name) const
{
    // Entries without a state are passed over, which lets prepareMix search its own half-built
    // plan.
    for (std::size_t i = 0; i < strips.size(); ++i)
        if (strips[i].state && config->strips[i].name == name)
            return &strips[i];
    return nullptr;
}

std::shared_ptr<PreparedMix> prepareMix(std::shared_ptr<const MixConfig> config, const PreparedMix* latest,
                                     const PreparedMix* taken, std::shared_ptr<StripMeters> headphonesMeters)
{
    auto plan = std::make_shared<PreparedMix>();
    // This has to be in place before the loop, since find() takes the names from it.
    plan->config = std::move(config);
    plan->headphonesMeters = std::move(headphonesMeters);
    plan->strips.resize(plan->config->strips.size());
    for (std::size_t i = 0; i < plan->strips.size(); ++i) {
        const MixConfig::Strip& strip = plan->config->strips[i];
        // Only entries before this one can have a state yet, so a match means an earlier strip
        // owns the name.
        if (plan->find(strip.name))
            continue;  // a second strip of one name is not mixed
        PreparedMix::Entry& entry = plan->strips[i];
        entry.state = stateFrom(latest, strip);
        if (!entry.state)
            entry.state = stateFrom(taken, strip);
        if (!entry.state)
            entry.state = std::make_shared<AudioEngine::StripState>(ringChannelsOf(strip));

        const std::int64_t frames = StripDelay::framesFor(strip.audio.delayMs);
        if (frames == 0)
            continue;
        entry.delays = delaysFrom(latest, strip.name, entry.state.get(), frames);
        if (!entry.delays)
            entry.delays = delaysFrom(taken, strip.name, entry.state.get(), frames);
        // One line for the main pair and one per extra pair: a 5-channel state gets 3.
        if (!entry.delays)
            entry.delays = std::make_shared<StripDelays>(strip.audio.delayMs, int(entry.state->pairStates.size()) + 1);
    }
    return plan;
}

}  // namespace kvn
