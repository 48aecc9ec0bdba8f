#pragma once
// Embedded sound of a DeckLink input: how many channels the card is asked
// for and which of them the input plays, from the input's settings, and
// the conversion of the card's 32-bit samples for the input's ring.
#include "model/json.h"

#include <cstdint>
#include <vector>

namespace kvn::decklink {

struct AudioPlan {
    int channels = 2;  // the card is enabled with these
    int pair = 0;      // 0-based stereo pair the input plays; -1: every channel
    // The input's ring: every channel, or one stereo pair.
    int ringChannels() const { return pair < 0 ? channels : 2; }
};

// From params "audioInput" ("Embedded n/n+1", "All Channels", "Default"),
// rounded up to a count the card takes (2, 8, 16, 32, 64) but not above the
// card's; without it the older "audioChannels" and "audioPair" as they stand.
AudioPlan audioPlan(const Json& params, int maxAudioChannels);

// `frames` sample frames of `plan.channels` interleaved int32 samples as
// the ring's floats (every channel, or the pair), into `out`.
void convertAudio(const std::int32_t* samples, int frames, const AudioPlan& plan, std::vector<float>& out);

}  // namespace kvn::decklink
