// The audio taps of a block on the mix thread: each gets the sound its name
// selects (tap_routes.h), one stereo pair per two channels.
#include "audio/audio_engine.h"

#include "audio/audio_engine_impl.h"
#include "audio/audio_tap.h"
#include "audio/mix_config.h"
#include "audio/mix_steps.h"

#include <algorithm>

namespace kvn {
namespace {

// Pair p of a tap block of `channels` channels; a pair that does not fit is
// left out.
void placePair(float* block, int channels, int pair, const float* left, const float* right)
{
    // Three channels hold pair 0 only: pair 1 would need channel 3, so channel 2 stays silent.
    if (2 * pair + 1 >= channels)
        return;
    const auto stride = std::size_t(channels);
    float* at = block + 2 * pair;
    for (std::size_t i = 0; i < kBlockFrames; ++i) {
        at[i * stride] = left[i];
        at[i * stride + 1] = right[i];
    }
}

bool listed(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

void addScaled(AudioBlock& to, const float* from, float gain)
{
    for (std::size_t i = 0; i < kBlockFrames; ++i)
        to[i] += from[i] * gain;
}

}  // namespace

// Mix thread.
void AudioEngine::fillTaps(const MixConfig& config, const PreparedMix& plan)
{
    Impl& d = *impl_;
    if (!d.heldTaps)
        return;
    TapList& list = *d.heldTaps;
    // mixStrip uses the same scratch blocks for its matrix pairs. The taps need the sends and
    // post-fader blocks it leaves in each strip's state, so this runs after the block's strips are
    // mixed.
    AudioBlock& sumLeft = d.scratchLeft;
    AudioBlock& sumRight = d.scratchRight;

    // A strip's pair for a tap: post-fader, or with an active matrix the
    // matrix pair `matrixPair` at the fader gain, times `gain`.
    auto addStrip = [&](const StripState& s, std::size_t matrixPair, float gain) {
        // Matrix outputs are stored before the fader, so the volume is applied here; postLeft and
        // postRight already contain it.
        if (s.matrixActive) {
            addScaled(sumLeft, s.matrixOut[2 * matrixPair].data(), gain * s.volume);
            addScaled(sumRight, s.matrixOut[2 * matrixPair + 1].data(), gain * s.volume);
        } else {
            addScaled(sumLeft, s.postLeft.data(), gain);
            addScaled(sumRight, s.postRight.data(), gain);
        }
    };

    auto mixMinus = [&](const TapRoute& route) {
        const MixConfig::Bus& master = config.buses[0];
        const bool headphones = route.target == TapRoute::kHeadphones;
        const std::size_t bus = headphones ? 0 : std::size_t(route.target);
        // Pair 0 belongs to the master and pair 1 to the headphones, so the other buses start at
        // pair 2: bus 1 reads outputs 4 and 5, as in mixStrip.
        const std::size_t matrixPair = headphones ? 1 : bus == 0 ? 0 : bus + 1;
        for (std::size_t i = 0; i < plan.strips.size(); ++i) {
            const StripState* s = plan.strips[i].state.get();
            // The plan and the config list strips in the same order, so one index serves both.
            if (!s || listed(route.names, config.strips[i].name))
                continue;
            // The send is already 0 for a muted strip or one not routed to this bus, which keeps
            // it out of the sum.
            float gain = s->send[bus];
            // The strips' own headphone gains count only once some strip has its headphones off or
            // turned down; mixStrip sets the flag.
            if (headphones && d.headphonesCustom)
                gain *= s->headphones;
            if (gain != 0.0f)
                addStrip(*s, matrixPair, gain);
        }
        double level = 0.0;
        if (headphones) {
            // The headphones follow the master's mute, volume and fade as well as their own
            // volume: gains of 0.8 and 0.5 at full fade give 0.4.
            level = faderGain(config.headphonesVolume) * (master.muted ? 0.0 : faderGain(master.volume))
                    * std::max(0.0, config.masterFade);
        } else {
            const MixConfig::Bus& target = config.buses[bus];
            level = target.muted ? 0.0 : faderGain(target.volume);
            if (bus == 0)
                level *= std::max(0.0, config.masterFade);
        }
        scaleBy(sumLeft.data(), float(level));
        scaleBy(sumRight.data(), float(level));
    };

    for (const TapList::Entry& entry : list.entries) {
        AudioTap& tap = *entry.tap;
        const TapRoute& route = entry.route;
        float* block = list.block.data();
        // Cleared for each tap because the block is shared and placePair may leave channels
        // unwritten.
        std::fill_n(block, std::size_t(tap.channels) * kBlockFrames, 0.0f);
        // The sums are shared too; without this, one tap's sound would leak into the next.
        sumLeft.fill(0.0f);
        sumRight.fill(0.0f);

        switch (route.kind) {
        case TapRoute::Kind::Headphones:
            placePair(block, tap.channels, 0, d.headphonesLeft.data(), d.headphonesRight.data());
            break;
        case TapRoute::Kind::Buses:
            // Buses fill the channels in the order of the route: the second bus goes to channels 2
            // and 3.
            for (std::size_t p = 0; p < route.buses.size(); ++p) {
                const BusState& bus = d.buses[std::size_t(route.buses[p])];
                placePair(block, tap.channels, int(p), bus.outLeft, bus.outRight);
            }
            break;
        case TapRoute::Kind::Channel:
            // A name that matches no strip leaves the tap silent. front() relies on parseTapName
            // storing exactly one name for a "ch:" tap.
            if (const PreparedMix::Entry* strip = plan.find(route.names.front()))
                placePair(block, tap.channels, 0, strip->state->postLeft.data(), strip->state->postRight.data());
            break;
        case TapRoute::Kind::Sum:
            // Sends play no part here, so a muted strip is still heard in a sum, and a key listed
            // twice is added twice.
            for (const std::string& name : route.names)
                if (const PreparedMix::Entry* strip = plan.find(name))
                    addStrip(*strip->state, 0, 1.0f);
            placePair(block, tap.channels, 0, sumLeft.data(), sumRight.data());
            break;
        case TapRoute::Kind::MixMinus:
            mixMinus(route);
            placePair(block, tap.channels, 0, sumLeft.data(), sumRight.data());
            break;
        }
        // A consumer that falls behind loses what does not fit.
        tap.ring.write(block, kBlockFrames);
    }
}

}  // namespace kvn
