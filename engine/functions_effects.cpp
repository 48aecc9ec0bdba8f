// The effect and colour functions of one input: Effect1-4 (On, Off or
// toggle), SetEffect1-4Strength and SetCC(Lift|Gamma|Gain)(R|G|B|Y|RGB).
// An effect number beyond the input's effects changes nothing.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "model/function_registry.h"
#include "engine/function_values.h"

#include "model/store.h"

#include <string_view>

namespace kvn {

namespace {
// The effect of "<prefix><1-4><rest>", or 0 when the name is not one.
int effectNumberOf(std::string_view name, std::string_view prefix, std::string_view& rest)
{
    // Whatever follows the digit goes out through `rest` unjudged, so both handlers check it
    // before they act.
    return numberedName(name, prefix, '1', '4', rest);
}

// Changes effect `number` of the target input when it has one.
void patchEffect(FunctionContext& context, int number, const std::function<void(EffectState&)>& change)
{
    const InputState& input = context.target();
    // Leaves without a patch, yet the handlers still return true: the name was theirs, and a
    // missing effect is no error.
    if (input.effects.size() < std::size_t(number))
        return;
    context.engine.patchInput(input.key, [&](InputState& changed) {
        // `number` counts from 1 and the vector from 0, so effect 4 is index 3 and needs a size of
        // at least 4. The size is tested again because the index applies to the state handed to
        // this lambda, not to the one read above.
        if (changed.effects.size() >= std::size_t(number))
            change(changed.effects[std::size_t(number) - 1]);
    });
}

// The result tells whether the name belongs to this family, not whether anything changed.
bool handleEffect(FunctionContext& context)
{
    std::string_view suffix;
    const int number = effectNumberOf(context.name, "Effect", suffix);
    if (number == 0 || (suffix != "" && suffix != "On" && suffix != "Off"))
        return false;
    patchEffect(context, number, [&](EffectState& effect) {
        // "On" gives true and "Off" false whatever the state was; without a suffix the flag flips,
        // so "Effect2" disables an enabled effect 2.
        effect.enabled = suffix == "On" || (suffix.empty() && !effect.enabled);
    });
    return true;
}

bool handleSetEffectStrength(FunctionContext& context)
{
    std::string_view rest;
    const int number = effectNumberOf(context.name, "SetEffect", rest);
    if (number == 0 || rest != "Strength")
        return false;
    // A value that does not read as a number counts as 0.
    const double strength = numberOr(context.value, 0);
    patchEffect(context, number, [&](EffectState& effect) { effect.strength = strength; });
    return true;
}

// Lift, gamma and gain: the R, G, B components and the Y value of each.
struct ColourControl {
    std::string_view name;
    // Pointers to members let one row stand for a field of whichever ColourCorrection is being
    // patched.
    std::array<double, 3> ColourCorrection::*components;
    double ColourCorrection::*luma;
};

constexpr ColourControl kColourControls[] = {
    {"Lift", &ColourCorrection::lift, &ColourCorrection::liftY},
    {"Gamma", &ColourCorrection::gamma, &ColourCorrection::gammaY},
    {"Gain", &ColourCorrection::gain, &ColourCorrection::gainY},
};

// Which parts a suffix sets: a component (0-2), all three, or Y.
constexpr std::pair<std::string_view, int> kColourParts[] = {{"R", 0}, {"G", 1}, {"B", 2}, {"RGB", 3}, {"Y", 4}};

// "SetCCGammaRGB" loses "SetCC", matches the row "Gamma", and the remaining "RGB" is part 3, which
// writes the value to all three gamma components.
bool handleSetColourCorrection(FunctionContext& context)
{
    constexpr std::string_view prefix = "SetCC";
    const std::string_view name = context.name;
    if (!name.starts_with(prefix))
        return false;
    for (const ColourControl& control : kColourControls) {
        const std::string_view rest = name.substr(prefix.size());
        if (!rest.starts_with(control.name))
            continue;
        for (const auto& [suffix, part] : kColourParts) {
            // The whole remainder is compared, so "R" does not catch "RGB".
            if (rest.substr(control.name.size()) != suffix)
                continue;
            const double v = numberOr(context.value, 0);
            const InputState& input = context.target();
            context.engine.patchInput(input.key, [&](InputState& changed) {
                ColourCorrection& cc = changed.colourCorrection;
                // Parts 0 to 2 double as indexes into the component array, so the numbers in the
                // table must keep to its order. Y writes a field of its own and leaves the
                // components alone.
                if (part < 3)
                    (cc.*control.components)[std::size_t(part)] = v;
                else if (part == 3)
                    (cc.*control.components).fill(v);
                else
                    cc.*control.luma = v;
            });
            return true;
        }
    }
    return false;
}

// The initialiser exists for its side effect, the registration. One handler serves a whole family,
// which is why the handlers take the name apart again.
const bool effectFunctionsRegistered = [] {
    using enum FunctionParam;
    registerFunctions("Input", familyFunctions(familyNames("Effect", numbers(1, 4), {"", "Off", "On"}), &handleEffect,
                                               {Input}));
    registerFunctions("Input", familyFunctions(familyNames("SetEffect", numbers(1, 4), {"Strength"}),
                                               &handleSetEffectStrength, {Input, Value}));
    registerFunctions("Input",
                      familyFunctions(familyNames("SetCC", {"Lift", "Gamma", "Gain"}, {"R", "G", "B", "Y", "RGB"}),
                                      &handleSetColourCorrection, {Input, Value}));
    return true;
}();

}  // namespace

}  // namespace kvn
