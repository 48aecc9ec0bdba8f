#pragma once
// An input's switching flags for one mix, packed most significant byte
// first: auto pause, auto restart, auto play, audio follows video. A byte
// counts as set when it is not zero.
namespace kvn {

struct InputState;

inline constexpr int kAutoPauseFlag = 1 << 24;
inline constexpr int kAutoRestartFlag = 1 << 16;
inline constexpr int kAutoPlayFlag = 1 << 8;
inline constexpr int kAutoMixFlag = 1;

// The mask is built unsigned: the top byte's 0xff << 24 does not fit an int.
constexpr bool hasAutoFlag(int flags, int flag)
{
    return (static_cast<unsigned>(flags) & (static_cast<unsigned>(flag) * 0xffu)) != 0;
}

// Mix index 1 (the main mix, and anything smaller) reads the input's own
// flags and its audio's autoMix; mix k >= 2 reads entry k - 2 of mixAuto,
// else the input's own flags without audio follows video.
int mixAutoFlags(const InputState& input, int mixIndex);

}  // namespace kvn
