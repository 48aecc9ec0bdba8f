/*
 * Turns a view name into the ViewKind to render. viewKindFor matches the name; numbered outputs
 * and externals are looked up in the settings, and an output slot's source is itself a name, so
 * the lookup recurses with a growing depth. Overlay masks and black and white levels are laid over
 * the result on the way back. Names that lead nowhere end as the programme, the default ViewKind.
 */
#include "engine/view_names.h"
#include "engine/engine.h"
#include "model/app_settings.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/output_rules.h"
#include "model/store.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace kvn {

namespace {

// "<word><blanks><digits>" with the whole number read; nullopt for anything else.
std::optional<std::string> numberAfter(std::string_view name, std::string_view word)
{
    if (!name.starts_with(word))
        return std::nullopt;
    std::size_t at = word.size();
    // Blanks are optional: "Input3" and "Input 3" both give "3". Leading zeros stay in the result.
    while (at < name.size() && (name[at] == ' ' || name[at] == '\t' || name[at] == '\n' || name[at] == '\r'
                                || name[at] == '\f' || name[at] == '\v'))
        ++at;
    const std::string_view digits = name.substr(at);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::string(digits);
}

// One digit from `first` to `last` after the word, else 0.
int digitAfter(std::string_view name, std::string_view word, char first, char last)
{
    const auto digits = numberAfter(name, word);
    // The length test keeps "Output12" from being read as output 1. 0 can mean no match because
    // the callers' ranges start at 1.
    if (!digits || digits->size() != 1 || (*digits)[0] < first || (*digits)[0] > last)
        return 0;
    return (*digits)[0] - '0';
}

ViewKind programme() { return ViewKind{}; }

ViewKind inputView(const InputState* input)
{
    return input ? ViewKind{ViewKind::Input, input->key} : programme();
}

void clampLevels(int black, int white, ViewKind& view)
{
    // Black stops at 254 to leave room for white above it: black 300 and white 10 become 254 and
    // 255.
    view.blackLevel = std::clamp(black, 0, 254);
    view.whiteLevel = std::clamp(white, view.blackLevel + 1, 255);
}

ViewKind outputView(const ViewNameContext& c, int n, int depth)
{
    const auto& slots = c.settings.outputs.slots;
    // The depth limit ends slots that name each other. From depth 0, a slot 1 whose source is
    // "Output1" is followed at depths 0, 1 and 2, and depth 3 gives the programme.
    if (depth > 2 || int(slots.size()) < n)
        return programme();
    const OutputSlot& slot = slots[std::size_t(n - 1)];
    ViewKind view = maskedOutputView(viewKindFor(c, slot.source, depth + 1), slot.overlays);
    if (slot.blackLevel > 0 || slot.whiteLevel < 255)
        clampLevels(slot.blackLevel, slot.whiteLevel, view);
    return view;
}

ViewKind externalView(const ViewNameContext& c, int n, int depth)
{
    // External n shows what output n shows, with its own levels applied on top. The extra depth
    // step leaves it one nested output fewer than a plain output name.
    ViewKind view = outputView(c, n, depth + 1);
    const auto& outputs = c.settings.external.outputs;
    if (int(outputs.size()) < n)
        return view;
    const ExternalOutput& external = outputs[std::size_t(n - 1)];
    if (external.blackLevel < 1 && external.whiteLevel > 254)
        return view;
    return applyLevels(view, external.blackLevel, external.whiteLevel);
}

}  // namespace

ViewKind maskedOutputView(const ViewKind& view, const std::vector<bool>& overlays)
{
    if (view.kind != ViewKind::Output)
        return view;
    int mask = 0;
    // Channels past the end of the list count as on, so an empty list gives the full mask 0xFFFF
    // and leaves the view as it is. A list with just channel 0 off gives 0xFFFE.
    for (int channel = 0; channel < 16; ++channel)
        if (std::size_t(channel) >= overlays.size() || overlays[std::size_t(channel)])
            mask |= 1 << channel;
    return mask == 0xFFFF ? view : ViewKind{ViewKind::OverlaySubset, {}, mask};
}

ViewKind applyLevels(const ViewKind& view, int black, int white)
{
    if (black <= 0 && white >= 255)
        return view;
    ViewKind range;
    clampLevels(black, white, range);
    const int lo = range.blackLevel;
    const int hi = range.whiteLevel;
    ViewKind out = view;
    // Levels the view already has are scaled into the new range instead of being replaced. With 0
    // to 128 on the view and a range of 16 to 235, black becomes 16 and white 16 + 219 * 128 / 255
    // = 125, rounded down.
    if (view.wantsLevels()) {
        out.blackLevel = lo + (hi - lo) * view.blackLevel / 255;
        out.whiteLevel = lo + (hi - lo) * view.whiteLevel / 255;
    } else {
        out.blackLevel = lo;
        out.whiteLevel = hi;
    }
    return out;
}

ViewKind viewKindFor(const ViewNameContext& c, const std::string& name, int depth)
{
    // The fixed names are tried before the inputs, so they win over an input of the same name. A
    // number out of range, as in "External5", matches none of them and reaches the input lookup at
    // the end.
    if (const int n = digitAfter(name, "External", '1', '4'))
        return externalView(c, n, depth);
    if (const int n = digitAfter(name, "Output", '1', '8'))
        return outputView(c, n, depth);
    if (name.empty() || name == "Output")
        return programme();
    if (name == "Preview")
        return ViewKind{ViewKind::Preview};
    if (name == "MultiView" || name == "MultiView1")
        return ViewKind{ViewKind::Multiview, {}, 0};
    if (name == "MultiView2")
        return ViewKind{ViewKind::Multiview, {}, 1};
    if (name == "Replay") {
        // With several replay inputs, the first in list order is shown.
        const auto isReplay = [](const InputState& in) { return inputKind(in.type).role == InputRole::Replay; };
        const auto replay = std::find_if(c.inputs.begin(), c.inputs.end(), isReplay);
        return replay == c.inputs.end() ? programme() : ViewKind{ViewKind::Input, replay->key};
    }
    if (const auto digits = numberAfter(name, "Input")) {
        // By number only: "0" would name the preview input.
        const bool zero = digits->find_first_not_of('0') == std::string::npos;
        return zero ? programme() : inputView(c.input(*digits));
    }
    if (const auto digits = numberAfter(name, "Mix")) {
        // n - 1 counts Mix inputs from 1; a number too large for an int names none.
        if (digits->size() > 9)
            return programme();
        // "Mix 2" asks for mix "1". The key "main" stands for the main mix, whose output is the
        // programme.
        const std::string key = c.mix(std::to_string(std::stoi(*digits) - 1));
        return key == "main" ? programme() : ViewKind{ViewKind::MixOutput, key};
    }
    return inputView(c.input(name));
}

int audioSourceChannels(const std::string& name) { return audioLayoutChannels(name); }

}  // namespace kvn
