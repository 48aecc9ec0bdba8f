/*
 * Reads and writes an input's automatic actions for one mix. A read past the end of the stored
 * list works out its answer from mix 1, while a write first fills the list.
 */
#include "ui/inputsettings/mix_automation.h"

#include "model/input_state.h"

namespace kvn {

namespace {

MixAuto followingMainMix(const InputState& input)
{
    return MixAuto{.audio = false, .play = input.autoPlay, .restart = input.autoRestart, .pause = input.autoPause};
}

// Returns a reference, so the caller can assign straight into the record.
bool& actionOf(MixAuto& flags, MixAction action)
{
    switch (action) {
    case MixAction::Audio:
        return flags.audio;
    case MixAction::Play:
        return flags.play;
    case MixAction::Restart:
        return flags.restart;
    case MixAction::Pause:
        break;
    }
    return flags.pause;
}

}  // namespace

MixAuto mixAutomation(const InputState& input, int mix)
{
    if (mix <= 1)
        return MixAuto{.audio = input.audio.autoMix,
                       .play = input.autoPlay,
                       .restart = input.autoRestart,
                       .pause = input.autoPause};
    const std::size_t index = std::size_t(mix - 2);
    return index < input.mixAuto.size() ? input.mixAuto[index] : followingMainMix(input);
}

void setMixAutomation(InputState& input, int mix, MixAction action, bool on)
{
    if (mix < 1 || mix > kAutomatedMixes)
        return;
    // Filled before the change, for mix 1 too. Otherwise switching off autoPlay on mix 1 would
    // also switch it off for every mix not yet stored.
    while (input.mixAuto.size() < std::size_t(kAutomatedMixes - 1))
        input.mixAuto.push_back(followingMainMix(input));
    if (mix > 1) {
        actionOf(input.mixAuto[std::size_t(mix - 2)], action) = on;
        return;
    }
    // Must keep the order of MixAction, whose value is the index: Play is 1 and picks autoPlay.
    bool* const mainMix[] = {&input.audio.autoMix, &input.autoPlay, &input.autoRestart, &input.autoPause};
    *mainMix[int(action)] = on;
}

}  // namespace kvn
