// The playback functions of one input: play, pause, restart, loop,
// position, rate, in and out marks, list and slide stepping, and the three
// automatic playback flags. Each reads the target input and hands over to
// the engine's playback controls.
#include "engine/engine.h"
#include "engine/function_table.h"
#include "engine/function_values.h"
#include "engine/title_fields.h"

#include "model/store.h"
#include "sources/source.h"

#include <map>
#include <string>

namespace kvn {

namespace {

constexpr double kUnknownLengthMs = 1e12;  // positions of a clip of unknown length
constexpr double kSlowestRate = 0.05;

// Pauses or resumes a live source, whose picture freezes; anything else
// plays or pauses.
void livePlayPauseFunction(FunctionContext& c)
{
    const std::string key = c.engine.sourceInputId(c.targetKey());
    Source* source = c.engine.sourceFor(key);
    if (!source || !source->isLive()) {
        c.engine.playPause(key);
        return;
    }
    // The producer thread reads the flag: flip it in one exchange.
    bool was = source->paused.load();
    while (!source->paused.compare_exchange_weak(was, !was)) {
    }
    c.engine.patchInput(key, [&](InputState& input) { input.state = was ? "Running" : "Paused"; }, false);
}

void setPositionFunction(FunctionContext& c)
{
    const InputState& input = c.target();
    const std::string key = input.key;
    const double limit = input.duration > 0 ? input.duration : kUnknownLengthMs;
    c.engine.seek(key, applyValueText(input.position, c.value, 0, limit));
}

void setRateFunction(FunctionContext& c)
{
    const double rate = numberOr(c.value, 1);
    c.engine.setRate(c.targetKey(), rate > kSlowestRate ? rate : kSlowestRate);
}

// The value counts items from 1; a title input steps through its presets.
void selectIndexFunction(FunctionContext& c)
{
    const InputState& input = c.target();
    const std::string key = input.key;
    const int number = saturatingInt(numberOr(c.value, 1));
    const int index = number < 1 ? 0 : number - 1;
    if (input.gt) {
        c.engine.patchInput(key, [&](InputState& title) { applyTitlePreset(title, index); });
        return;
    }
    c.engine.selectIndex(key, index);
    if (const InputState* now = c.engine.store().inputByKey(key); now && now->state == "Running")
        c.engine.play(key);
}

// A structural patch of one field of the target input.
template <auto Field, auto Value>
void setPlaybackField(FunctionContext& c)
{
    c.engine.patchInput(c.targetKey(), [](InputState& input) { input.*Field = Value; });
}

void markInFunction(FunctionContext& c)
{
    c.engine.patchInput(c.targetKey(), [](InputState& input) { input.markIn = input.position; });
}

void markOutFunction(FunctionContext& c)
{
    c.engine.patchInput(c.targetKey(), [](InputState& input) { input.markOut = input.position; });
}

void markResetFunction(FunctionContext& c)
{
    c.engine.patchInput(c.targetKey(), [](InputState& input) { input.markIn = input.markOut = -1; });
}

constexpr double kNoPlaybackMark = -1;

const FunctionTable kPlaybackFunctions{
    {"Play", [](FunctionContext& c) { c.engine.play(c.targetKey()); }},
    {"Pause", [](FunctionContext& c) { c.engine.pause(c.targetKey()); }},
    {"LivePlayPause", livePlayPauseFunction},
    {"PlayPause", [](FunctionContext& c) { c.engine.playPause(c.targetKey()); }},
    {"Restart", [](FunctionContext& c) { c.engine.restart(c.targetKey()); }},
    {"Loop", [](FunctionContext& c) { c.engine.setLoop(c.targetKey(), !c.target().loop); }},
    {"LoopOn", [](FunctionContext& c) { c.engine.setLoop(c.targetKey(), true); }},
    {"LoopOff", [](FunctionContext& c) { c.engine.setLoop(c.targetKey(), false); }},
    {"SetPosition", setPositionFunction},
    {"SetRate", setRateFunction},
    {"SetRateSlowMotion", setRateFunction},
    {"MarkIn", markInFunction},
    {"MarkOut", markOutFunction},
    {"MarkReset", markResetFunction},
    {"MarkResetIn", setPlaybackField<&InputState::markIn, kNoPlaybackMark>},
    {"MarkResetOut", setPlaybackField<&InputState::markOut, kNoPlaybackMark>},
    {"NextItem", [](FunctionContext& c) { c.engine.nextItem(c.targetKey()); }},
    {"NextPicture", [](FunctionContext& c) { c.engine.nextItem(c.targetKey()); }},
    {"PreviousItem", [](FunctionContext& c) { c.engine.previousItem(c.targetKey()); }},
    {"PreviousPicture", [](FunctionContext& c) { c.engine.previousItem(c.targetKey()); }},
    {"SelectIndex", selectIndexFunction},
    {"AutoPlayOn", setPlaybackField<&InputState::autoPlay, true>},
    {"AutoPlayOff", setPlaybackField<&InputState::autoPlay, false>},
    {"AutoPauseOn", setPlaybackField<&InputState::autoPause, true>},
    {"AutoPauseOff", setPlaybackField<&InputState::autoPause, false>},
    {"AutoRestartOn", setPlaybackField<&InputState::autoRestart, true>},
    {"AutoRestartOff", setPlaybackField<&InputState::autoRestart, false>},
};

const bool playbackFunctionsRegistered = [] {
    registerFunctionTable(familyOrder::kInputSelection, kPlaybackFunctions);
    return true;
}();

}  // namespace

}  // namespace kvn
