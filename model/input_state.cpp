/*
 * Names the members of an input that go into its record, words the messages about the input limit,
 * and converts play states between enum and text. Both directions of that conversion read one
 * table, so a state needs its row there to be written and recognised. The input keeps the text
 * itself, so an unknown one stays until setPlayState overwrites it.
 */
#include "model/input_state.h"

#include "model/input_kinds.h"
#include "model/json_fields.h"

namespace kvn {

// programHeld and triggersHeld stay out of this list because neither is saved.
KVN_RECORD(InputState, key, number, type, title, source, state, position, duration, loop, rate, markIn, markOut,
           selectedIndex, category, aspect, mouseClickAction, goAction, goShortcut, deinterlace, sharpen, mirror,
           flattenLayers, autoPlay, autoRestart, autoPause, collapsed, colourAdjust, colourKey, colourCorrection,
           effects, positionMain, layers, triggers, audio, gt, list, mix, tallyNumber, comPort, ptz, filters,
           frameDelay, hasAudio, hasVideo, width, height, fps, error, interlaced, virtualOf, mixAuto, mask,
           audioSourceChannels, userBlank)

std::string showInputsCapText() { return "A show holds at most " + std::to_string(kMostShowInputs) + " inputs"; }

std::string tooManyInputsText(std::size_t count)
{
    return "the show has " + std::to_string(count) + " inputs; a show holds at most " + std::to_string(kMostShowInputs);
}

bool InputState::isMix() const { return virtualOf.empty() && picturedBy(type, PictureOrigin::Mix); }

namespace {
struct PlayStateName {
    PlayState state;
    const char* text;
};
constexpr PlayStateName kPlayStateNames[] = {
    {PlayState::Running, "Running"},
    {PlayState::Paused, "Paused"},
    {PlayState::Completed, "Completed"},
};
}  // namespace

const char* playStateText(PlayState state)
{
    for (const PlayStateName& name : kPlayStateNames)
        if (name.state == state)
            return name.text;
    // Reached only by a value that has no row in the table.
    return "Paused";
}

std::optional<PlayState> playState(const InputState& input)
{
    // The match is exact: "paused" in lower case names no state.
    for (const PlayStateName& name : kPlayStateNames)
        if (input.state == name.text)
            return name.state;
    return std::nullopt;
}

void setPlayState(InputState& input, PlayState state) { input.state = playStateText(state); }

}  // namespace kvn
