#pragma once
// Timecodes as a card carries them: one value per timecode format, its
// components, flags (TimecodeFlags) and user bits; and the running
// timecode of a rig signal, counted from its first frame.
#include "platform/decklink/codes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvn::decklink::sim {

struct RigMode;

struct TimecodeValue {
    TimecodeFormat format{};
    std::uint8_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    std::uint32_t flags = 0;
    std::uint32_t userBits = 0;
};

// The frame number of "HH:MM:SS:FF" (";" before FF: drop frame) at `base`
// frames a second; false when the text is not a timecode of that base.
bool parseTimecode(const std::string& text, int base, bool* dropFrame, std::int64_t* count);
// "HH:MM:SS:FF" of a frame number, counting 24 hours round.
void timecodeComponents(std::int64_t count, int base, bool dropFrame, int* hours, int* minutes, int* seconds,
                        int* frames);

// What frame `n` of a signal in `mode` whose first frame shows `start`
// carries: RP188 VITC1 and LTC, VITC up to 576 lines, and above 30 frames
// a second the high-frame-rate timecode when the card has it (the others
// then count frame pairs with the field mark on the second).
std::vector<TimecodeValue> signalTimecodes(const std::string& start, const RigMode& mode, std::int64_t n,
                                           bool highFrameRate);

}  // namespace kvn::decklink::sim
