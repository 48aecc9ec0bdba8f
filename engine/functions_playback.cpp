// The playback functions of one input: play, pause, restart, loop,
// position, rate, in and out marks, list and slide stepping, and the three
// automatic playback flags. Each reads the target input and hands over to
// the engine's playback controls.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "engine/function_values.h"
#include "engine/running_sources.h"
#include "engine/title_fields.h"

#include "model/store.h"
#include "sources/source.h"

#include <string>

namespace kvn {

namespace {

constexpr double kUnknownLengthMs = 1e12;  // positions of a clip of unknown length
// The floor setRateFunction puts under the requested rate; zero and negative rates end up here
// too.
constexpr double kSlowestRate = 0.05;

// Pauses or resumes a live source, whose picture freezes; anything else
// plays or pauses.
void livePlayPauseFunction(FunctionContext& c)
{
    // This key can differ from the target's own, so the source lookup, the play or pause and the
    // patch below all use it.
    const std::string key = c.engine.sources().sourceInputId(c.targetKey());
    Source* source = c.engine.sources().sourceFor(key);
    // An input without a source takes this path as well, so source is not null below it.
    if (!source || !source->isLive()) {
        c.engine.sources().playPause(key);
        return;
    }
    // The producer thread reads the flag: flip it in one exchange.
    bool was = source->paused.load();
    // A failed exchange loads the flag's present value into was, so the next round tries the
    // opposite of that value and the body can stay empty. After the loop was holds exactly the
    // value that was replaced: true means the source had been paused, so the state becomes
    // Running.
    while (!source->paused.compare_exchange_weak(was, !was)) {
    }
    const PlayState now = was ? PlayState::Running : PlayState::Paused;
    c.engine.patchInput(key, [&](InputState& input) { setPlayState(input, now); }, false);
}

// The current position goes in with the text so that a relative value can build on it, and the
// result is kept between 0 and the limit. A clip with a duration of 60000 ms takes positions from
// 0 to 60000; a duration of zero or less counts as unknown and uses kUnknownLengthMs as the upper
// bound.
void setPositionFunction(FunctionContext& c)
{
    const InputState& input = c.target();
    const std::string key = input.key;
    const double limit = input.duration > 0 ? input.duration : kUnknownLengthMs;
    c.engine.sources().seek(key, applyValueText(input.position, c.value, 0, limit));
}

void setRateFunction(FunctionContext& c)
{
    const double rate = numberOr(c.value, 1);
    // Written as a comparison, this also turns a NaN into the slowest rate, because the test is
    // then false. There is no upper bound here: 0.01 becomes 0.05, while 4 passes unchanged.
    c.engine.sources().setRate(c.targetKey(), rate > kSlowestRate ? rate : kSlowestRate);
}

// The value counts items from 1; a title input steps through its presets.
void selectIndexFunction(FunctionContext& c)
{
    const InputState& input = c.target();
    // A copy of the key, since it is needed again after calls that may change the show the
    // reference points into.
    const std::string key = input.key;
    const int number = saturatingInt(numberOr(c.value, 1));
    // 3 selects index 2; 0 and negative numbers select the first item, and as 1 is taken off only
    // from numbers of at least 1, the subtraction cannot overflow. A number past the end is passed
    // on as it is.
    const int index = number < 1 ? 0 : number - 1;
    // A title's preset is applied to its state in the patch, so the playback controls are not
    // called for it.
    if (input.gt) {
        c.engine.patchInput(key, [&](InputState& title) { applyTitlePreset(title, index); });
        return;
    }
    c.engine.sources().selectIndex(key, index);
    // The input is looked up again because selecting may have changed its state, and the lookup is
    // null if it is gone. Play is called only for an input that is still Running, so choosing an
    // item does not start a paused one.
    if (const InputState* now = c.engine.store().inputByKey(key); now && playState(*now) == PlayState::Running)
        c.engine.sources().play(key);
}

// A structural patch of one field of the target input.
template <auto Field, auto Value>
void setPlaybackField(FunctionContext& c)
{
    // Field and Value are template arguments, so the lambda captures nothing and each pair gives a
    // plain function that the table below can name as its step.
    c.engine.patchInput(c.targetKey(), [](InputState& input) { input.*Field = Value; });
}

// A mark of -1 is no mark. (Clang 16 takes no double as a template
// argument, so the value is not one of setPlaybackField's.)
constexpr double kNoPlaybackMark = -1;

template <double InputState::*Mark>
void clearMark(FunctionContext& c)
{
    // The mark to clear is chosen at compile time by its member pointer, so MarkResetIn and
    // MarkResetOut share this body and leave the other mark alone.
    c.engine.patchInput(c.targetKey(), [](InputState& input) { input.*Mark = kNoPlaybackMark; });
}

// The position is read inside the patch, from the same state that receives the mark. A mark at the
// very start is 0, which stays distinct from the -1 of no mark.
void markInFunction(FunctionContext& c)
{
    c.engine.patchInput(c.targetKey(), [](InputState& input) { input.markIn = input.position; });
}

void markOutFunction(FunctionContext& c)
{
    c.engine.patchInput(c.targetKey(), [](InputState& input) { input.markOut = input.position; });
}

// Both marks go in a single patch, so there is no step between in which just one of them is
// cleared.
void markResetFunction(FunctionContext& c)
{
    c.engine.patchInput(c.targetKey(), [](InputState& input) { input.markIn = input.markOut = kNoPlaybackMark; });
}

constexpr FunctionParams kPlaybackInput{FunctionParam::Input};
constexpr FunctionParams kInputValue{FunctionParam::Input, FunctionParam::Value};

// Several names share one step: SetRateSlowMotion does what SetRate does, and the Picture names do
// what the Item names do. Loop sets the opposite of the target's present flag, while LoopOn and
// LoopOff set a fixed value and can be repeated without effect on the outcome. A step that reads
// the call's value is listed with kInputValue, the others with kPlaybackInput.
const bool playbackFunctionsRegistered = registerFunctions(
    "Input",
    {
        {.name = "Play", .params = kPlaybackInput, .run = [](FunctionContext& c) { c.engine.sources().play(c.targetKey()); }},
        {.name = "Pause", .params = kPlaybackInput, .run = [](FunctionContext& c) { c.engine.sources().pause(c.targetKey()); }},
        {.name = "LivePlayPause", .params = kPlaybackInput, .run = livePlayPauseFunction},
        {.name = "PlayPause",
         .params = kPlaybackInput,
         .run = [](FunctionContext& c) { c.engine.sources().playPause(c.targetKey()); }},
        {.name = "Restart",
         .params = kPlaybackInput,
         .run = [](FunctionContext& c) { c.engine.sources().restart(c.targetKey()); }},
        {.name = "Loop", .params = kPlaybackInput,
         .run = [](FunctionContext& c) { c.engine.sources().setLoop(c.targetKey(), !c.target().loop); }},
        {.name = "LoopOn",
         .params = kPlaybackInput,
         .run = [](FunctionContext& c) { c.engine.sources().setLoop(c.targetKey(), true); }},
        {.name = "LoopOff",
         .params = kPlaybackInput,
         .run = [](FunctionContext& c) { c.engine.sources().setLoop(c.targetKey(), false); }},
        {.name = "SetPosition", .params = kInputValue, .run = setPositionFunction},
        {.name = "SetRate", .params = kInputValue, .run = setRateFunction},
        {.name = "SetRateSlowMotion", .params = kInputValue, .run = setRateFunction},
        {.name = "MarkIn", .params = kPlaybackInput, .run = markInFunction},
        {.name = "MarkOut", .params = kPlaybackInput, .run = markOutFunction},
        {.name = "MarkReset", .params = kPlaybackInput, .run = markResetFunction},
        {.name = "MarkResetIn", .params = kPlaybackInput, .run = clearMark<&InputState::markIn>},
        {.name = "MarkResetOut", .params = kPlaybackInput, .run = clearMark<&InputState::markOut>},
        {.name = "NextItem",
         .params = kPlaybackInput,
         .run = [](FunctionContext& c) { c.engine.sources().nextItem(c.targetKey()); }},
        {.name = "NextPicture",
         .params = kPlaybackInput,
         .run = [](FunctionContext& c) { c.engine.sources().nextItem(c.targetKey()); }},
        {.name = "PreviousItem",
         .params = kPlaybackInput,
         .run = [](FunctionContext& c) { c.engine.sources().previousItem(c.targetKey()); }},
        {.name = "PreviousPicture",
         .params = kPlaybackInput,
         .run = [](FunctionContext& c) { c.engine.sources().previousItem(c.targetKey()); }},
        {.name = "SelectIndex", .params = kInputValue, .run = selectIndexFunction},
        {.name = "AutoPlayOn", .params = kPlaybackInput, .run = setPlaybackField<&InputState::autoPlay, true>},
        {.name = "AutoPlayOff", .params = kPlaybackInput, .run = setPlaybackField<&InputState::autoPlay, false>},
        {.name = "AutoPauseOn", .params = kPlaybackInput, .run = setPlaybackField<&InputState::autoPause, true>},
        {.name = "AutoPauseOff", .params = kPlaybackInput, .run = setPlaybackField<&InputState::autoPause, false>},
        {.name = "AutoRestartOn", .params = kPlaybackInput, .run = setPlaybackField<&InputState::autoRestart, true>},
        {.name = "AutoRestartOff", .params = kPlaybackInput, .run = setPlaybackField<&InputState::autoRestart, false>},
    });

}  // namespace

}  // namespace kvn
