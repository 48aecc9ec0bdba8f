// The switching functions: the transition effect names ("Fade", "Cut", …),
// the four transition buttons and eight stingers with their settings, the
// direct cut, quick play, fade to black, the T-bar, undo of an input removal,
// and the four dynamic values and inputs. Each calls the engine's switching
// operations (engine/transitions.cpp) with the arguments the call names.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "model/function_registry.h"
#include "engine/function_values.h"
#include "engine/input_list.h"
#include "engine/switcher.h"

#include "model/option_tables.h"
#include "model/store.h"

#include <optional>

namespace kvn {

namespace {

constexpr double kDefaultTransitionMs = 500;
constexpr double kFaderRange = 255;  // SetFader's Value: 0..255 for the whole T-bar

// n when the name is exactly `prefix` and one digit n from 1 to `last`, else 0.
int wholeNumberedName(std::string_view name, std::string_view prefix, char last)
{
    std::string_view rest;
    const int n = numberedName(name, prefix, '1', last, rest);
    return rest.empty() ? n : 0;
}

// The input the call names, or none: the operation then uses the mix's preview.
std::optional<std::string> namedInput(const FunctionContext& c)
{
    if (c.inputKey.empty())
        return std::nullopt;
    return c.inputKey;
}

// The four buttons and sixteen overlay settings have fixed lengths in every
// show the store holds; an entry that is missing anyway changes nothing.
template <typename T>
T* entryAt(std::vector<T>& list, int index)
{
    return index >= 0 && std::size_t(index) < list.size() ? &list[std::size_t(index)] : nullptr;
}

bool switchTransitionEffect(FunctionContext& c)
{
    if (rowIndex(transitionEffects, c.name) < 0)
        return false;
    if (c.name == "Cut")
        c.engine.switcher().cut(c.mix, namedInput(c));
    else
        c.engine.switcher().transition(c.mix, c.name, numberOr(c.call.param("Duration"), kDefaultTransitionMs),
                                       namedInput(c));
    return true;
}

bool switchTransitionButton(FunctionContext& c)
{
    const int n = wholeNumberedName(c.name, "Transition", '4');
    if (n == 0)
        return false;
    const TransitionSetting* button = entryAt(c.engine.store().state.transitions, n - 1);
    if (button) {
        const TransitionSetting chosen = *button;  // the switch may change the show
        c.engine.switcher().transition(c.mix, chosen.effect, chosen.duration, namedInput(c));
    }
    return true;
}

bool switchStinger(FunctionContext& c)
{
    const int n = wholeNumberedName(c.name, "Stinger", '8');
    if (n == 0)
        return false;
    // Duration 0: the stinger's own length decides.
    c.engine.switcher().transition(c.mix, "Stinger" + std::to_string(n), 0, namedInput(c));
    return true;
}

bool setTransitionEffect(FunctionContext& c)
{
    const int n = wholeNumberedName(c.name, "SetTransitionEffect", '4');
    if (n == 0)
        return false;
    c.engine.store().patch(
        [&](ProductionState& show) {
            if (TransitionSetting* button = entryAt(show.transitions, n - 1))
                button->effect = c.value;  // judged when the button is used
        },
        true);
    return true;
}

bool setTransitionDuration(FunctionContext& c)
{
    const int n = wholeNumberedName(c.name, "SetTransitionDuration", '4');
    if (n == 0)
        return false;
    const double duration = numberOr(c.value, kDefaultTransitionMs);
    c.engine.store().patch(
        [&](ProductionState& show) {
            if (TransitionSetting* button = entryAt(show.transitions, n - 1))
                button->duration = duration;
        },
        true);
    return true;
}

bool setStingerInput(FunctionContext& c)
{
    const int n = wholeNumberedName(c.name, "SetStingerGTInput", '8');
    if (n == 0)
        return false;
    const std::string key = c.targetKey();
    c.engine.store().patch(
        [&](ProductionState& show) {
            // Stinger n owns overlay-settings entry 8 + n (counted from 1).
            if (TransitionSlot* slot = entryAt(show.overlaySettings, 7 + n))
                slot->stingerInput = key;
        },
        true);
    return true;
}

// Operating values, not edits of the show: no revision step, no unsaved mark.
bool setDynamicSlot(FunctionContext& c)
{
    if (const int n = wholeNumberedName(c.name, "SetDynamicValue", '4')) {
        c.engine.store().patch(
            [&](ProductionState& show) {
                if (std::string* slot = entryAt(show.dynamic.value, n - 1))
                    *slot = c.value;
            },
            false);
        return true;
    }
    if (const int n = wholeNumberedName(c.name, "SetDynamicInput", '4')) {
        const std::string text = c.value.empty() ? c.call.input() : c.value;
        std::optional<std::string> key;
        if (const InputState* input = c.engine.resolveInput(text, false))
            key = input->key;
        c.engine.store().patch(
            [&](ProductionState& show) {
                if (std::optional<std::string>* slot = entryAt(show.dynamic.input, n - 1))
                    *slot = key;  // an unknown or empty text clears the slot
            },
            false);
        return true;
    }
    return false;
}

std::string transitionEffectHelp(std::string_view effect)
{
    if (effect == "Cut")
        return "Cut the Preview Input (or the specified Input) to the Output.";
    if (effect == "Fade")
        return "Fade the Preview Input (or the specified Input) to the Output. Duration in milliseconds.";
    return {};
}

const bool switchingFunctionsRegistered = [] {
    using enum FunctionParam;
    const std::vector<std::string> effects(transitionEffects.begin(), transitionEffects.end());
    std::vector<FunctionRegistration> effectFunctions =
        familyFunctions(effects, &switchTransitionEffect, {Input, Mix, Duration}, &transitionEffectHelp);
    for (FunctionRegistration& effect : effectFunctions)
        if (effect.name == "Cut")
            effect.params = {Input, Mix};  // a cut takes no time
    registerFunctions("Transition", std::move(effectFunctions));
    registerFunctions("Transition",
                      familyFunctions(familyNames("Transition", numbers(1, 4)), &switchTransitionButton, {Input, Mix}));
    registerFunctions("Transition",
                      familyFunctions(familyNames("Stinger", numbers(1, 8)), &switchStinger, {Input, Mix}));
    registerFunctions("Transition", familyFunctions(familyNames("SetTransitionEffect", numbers(1, 4)),
                                                    &setTransitionEffect, {Value}));
    registerFunctions("Transition", familyFunctions(familyNames("SetTransitionDuration", numbers(1, 4)),
                                                    &setTransitionDuration, {Value}));
    registerFunctions("Transition",
                      familyFunctions(familyNames("SetStingerGTInput", numbers(1, 8)), &setStingerInput, {Input}));
    registerFunctions(
        "Transition",
        {
            {.name = "CutDirect",
             .params = {Input, Mix},
             .run = [](FunctionContext& c) { c.engine.switcher().cut(c.mix, c.targetKey()); }},
            {.name = "FadeToBlack",
             .help = "Toggle Fade To Black on the Output.",
             .run = [](FunctionContext& c) { c.engine.switcher().fadeToBlack(); }},
            // Always the main mix with the default quick-play effect.
            {.name = "QuickPlay",
             .params = {Input},
             .run = [](FunctionContext& c) { c.engine.switcher().quickTransition(c.targetKey()); }},
            {.name = "SetFader",
             .params = {Value, Mix},
             .run = [](FunctionContext& c) { c.engine.switcher().setTbar(c.mix, numberOr(c.value, 0) / kFaderRange); }},
        });
    registerFunctions("General",
                      {{.name = "Undo", .run = [](FunctionContext& c) { c.engine.inputList().undoRemove(); }}});
    registerFunctions("General",
                      familyFunctions(familyNames("SetDynamicValue", numbers(1, 4)), &setDynamicSlot, {Value}));
    // Value names the input; without it, Input does.
    registerFunctions("General",
                      familyFunctions(familyNames("SetDynamicInput", numbers(1, 4)), &setDynamicSlot, {Input, Value}));
    return true;
}();

}  // namespace

}  // namespace kvn
