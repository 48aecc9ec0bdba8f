#pragma once
// The automatic actions of an input per mix, as the General tab's mix table
// shows them: mix 1 keeps them in the input's own fields (audio.autoMix,
// autoPlay, autoRestart, autoPause), mixes 2 to 16 in mixAuto, entry n - 2
// for mix n.
#include "model/input_records.h"

namespace kvn {

struct InputState;

inline constexpr int kAutomatedMixes = 16;

// The table's columns after "Mix", in order.
enum class MixAction { Audio, Play, Restart, Pause };

// What mix `mix` (1 to 16) does with the input. A mix past the end of
// mixAuto does what mix 1 does, without the automatic audio.
MixAuto mixAutomation(const InputState& input, int mix);
// Sets one action of one mix, after filling mixAuto to all fifteen mixes,
// each new entry following mix 1 as above.
void setMixAutomation(InputState& input, int mix, MixAction action, bool on);

}  // namespace kvn
