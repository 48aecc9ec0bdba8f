// The functions that put an input into preview or on air, step the preview
// through the input list, choose the category the list shows, and run an
// input's own GO action.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "model/program_trust.h"
#include "engine/function_values.h"
#include "engine/switcher.h"

#include "model/store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace kvn {

namespace {

constexpr int kLastCategory = 6;

// The Duration a shortcut passes: the integer part of its milliseconds.
std::string durationText(double ms)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", std::trunc(ms));
    return text;
}

// Runs the first enabled shortcut named by id, title or key.
void runShortcut(Engine& engine, const std::string& name)
{
    const std::vector<Shortcut>& shortcuts = engine.store().settings.shortcuts;
    const auto found = std::find_if(shortcuts.begin(), shortcuts.end(), [&](const Shortcut& s) {
        return !s.disabled && (s.id == name || s.title == name || s.key == name);
    });
    if (found == shortcuts.end() || shortcutHeld(engine.store().state, *found))
        return;
    FunctionCall call = makeFunctionCall(found->fn, found->input, found->value);
    if (found->duration > 0)
        call.params["Duration"] = durationText(found->duration);
    engine.execute(call);
}

// What GO does for the input: its goAction on the main mix.
void goFunction(FunctionContext& c)
{
    const InputState& input = c.target();
    const std::string key = input.key;
    const std::string action = input.goAction;
    const std::optional<std::string> shortcut = input.goShortcut;
    Engine& engine = c.engine;
    if (action == "Preview") {
        engine.switcher().setPreview(kMainMix, key);
    } else if (action == "Cut") {
        engine.switcher().cut(kMainMix, key);
    } else if (action == "QuickPlay") {
        engine.switcher().quickTransition(key);
    } else if (action.size() == 11 && action.starts_with("Transition")) {
        // Only the four buttons exist: any other digit names nothing.
        const int button = action[10] - '1';
        const std::vector<TransitionSetting>& buttons = engine.store().state.transitions;
        if (button >= 0 && button < kTransitionButtons && std::size_t(button) < buttons.size()) {
            const TransitionSetting setting = buttons[std::size_t(button)];
            engine.switcher().transition(kMainMix, setting.effect, setting.duration, key);
        }
    } else if (action == "Shortcut" && shortcut) {
        runShortcut(engine, *shortcut);
    }
}

// Next wraps from the last input to the first, previous from the first to
// the last; without a preview, next starts at the first.
void stepPreview(FunctionContext& c, bool next)
{
    const std::vector<InputState>& inputs = c.engine.store().state.inputs;
    if (inputs.empty())
        return;
    const long long count = (long long)inputs.size();
    long long n = 0;
    if (const auto preview = c.engine.switcher().mixPA(c.mix).first)
        if (const InputState* shown = c.engine.store().inputByKey(*preview))
            n = shown->number;
    const long long index = ((next ? n : n + count - 2) % count + count) % count;
    const std::string key = inputs[std::size_t(index)].key;
    c.engine.switcher().setPreview(c.mix, key);
}

void selectCategoryFunction(FunctionContext& c)
{
    const int category = std::clamp(saturatingInt(numberOr(c.value, 0)), 0, kLastCategory);
    c.engine.store().patch([&](ProductionState& show) { show.ui.categoryFilter = category; }, false);
}

constexpr FunctionParams kInputOfMix{FunctionParam::Input, FunctionParam::Mix};

const bool selectionFunctionsRegistered = registerFunctions(
    "Input",
    {
        {.name = "PreviewInput",
         .help = "Send the specified Input to Preview.",
         .params = kInputOfMix,
         .run = [](FunctionContext& c) { c.engine.switcher().setPreview(c.mix, c.targetKey()); }},
        {.name = "ActiveInput",
         .help = "Cut the specified Input directly to the Output.",
         .params = kInputOfMix,
         .run = [](FunctionContext& c) { c.engine.switcher().cut(c.mix, c.targetKey()); }},
        {.name = "PreviewInputNext",
         .params = {FunctionParam::Mix},
         .run = [](FunctionContext& c) { stepPreview(c, true); }},
        {.name = "PreviewInputPrevious",
         .params = {FunctionParam::Mix},
         .run = [](FunctionContext& c) { stepPreview(c, false); }},
        {.name = "SelectCategory", .params = {FunctionParam::Value}, .run = selectCategoryFunction},
        {.name = "GO", .params = {FunctionParam::Input}, .run = goFunction},
    });

}  // namespace

}  // namespace kvn
