// The overlay functions: OverlayInput1-8 with In, Out, Off, Last, Zoom or no
// suffix, OverlayInputAllOff and PreviewOverlayInput1-8. Channels come from
// the name (1-8) and reach the engine counted from 0.
#include "app/function_catalog.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "model/function_registry.h"
#include "engine/overlay_channels.h"

#include "model/store.h"

#include <string_view>

namespace kvn {

namespace {
// The channel of "<prefix><1-8><rest>", or 0 when the name is not one.
int overlayChannelOf(std::string_view name, std::string_view prefix, std::string_view& rest)
{
    // For "OverlayInput3Zoom" with prefix "OverlayInput" this gives 3 and leaves "Zoom" in rest,
    // which the callers go on to check.
    return numberedName(name, prefix, '1', '8', rest);
}

// Any type other than "PictureInPicture" becomes "PictureInPicture", so from a third type the
// first call gives that and the second "Fullscreen"; the third type does not come back.
void overlayZoom(FunctionContext& context, int channel)
{
    context.engine.store().patch(
        [&](ProductionState& show) {
            // The list may hold fewer entries than there are channels; then nothing changes, yet
            // the handler still reports the call as handled.
            if (std::size_t(channel) >= show.overlaySettings.size())
                return;
            std::string& type = show.overlaySettings[std::size_t(channel)].type;
            type = type == "PictureInPicture" ? "Fullscreen" : "PictureInPicture";
        },
        true);
}

// No suffix: the named input, else the preview input, in or out; with no
// input at all the channel goes out.
void overlayWithInput(FunctionContext& context, int channel)
{
    std::string key = context.inputKey;
    // Only an empty key falls back to the preview. When that finds no input either, key stays
    // empty and the next test takes the channel out.
    if (key.empty())
        if (const InputState* preview = context.engine.resolveInput({}, true))
            key = preview->key;
    if (key.empty())
        context.engine.overlays().overlayOut(channel);
    else
        context.engine.overlays().overlayInput(channel, key);
}

using OverlayAction = void (*)(FunctionContext&, int channel);

struct OverlaySuffix {
    std::string_view suffix;
    OverlayAction action;
};

// Suffixes are compared whole, so the order of rows is free and the empty one matches only the
// bare name. The lambdas capture nothing, which lets them convert to the plain function pointer of
// OverlayAction.
constexpr OverlaySuffix kOverlaySuffixes[] = {
    {"", &overlayWithInput},
    {"In", [](FunctionContext& c, int channel) { c.engine.overlays().overlayIn(channel, c.targetKey()); }},
    {"Out", [](FunctionContext& c, int channel) { c.engine.overlays().overlayOut(channel); }},
    {"Off", [](FunctionContext& c, int channel) { c.engine.overlays().overlayOff(channel); }},
    {"Last", [](FunctionContext& c, int channel) { c.engine.overlays().overlayToggle(channel); }},
    {"Zoom", &overlayZoom},
};

// False means the name is not handled here: either no channel was found, or what follows the digit
// has no row in kOverlaySuffixes.
bool handleOverlayInput(FunctionContext& context)
{
    std::string_view suffix;
    const int channel = overlayChannelOf(context.name, "OverlayInput", suffix);
    if (channel == 0)
        return false;
    for (const OverlaySuffix& entry : kOverlaySuffixes)
        if (entry.suffix == suffix) {
            // OverlayInput1 acts on channel 0 and OverlayInput8 on channel 7.
            entry.action(context, channel - 1);
            return true;
        }
    return false;
}

bool handleOverlayInputAllOff(FunctionContext& context)
{
    if (context.name != "OverlayInputAllOff")
        return false;
    context.engine.overlays().overlayOut();
    return true;
}

bool handlePreviewOverlayInput(FunctionContext& context)
{
    std::string_view rest;
    const int slot = overlayChannelOf(context.name, "PreviewOverlayInput", rest);
    // A name with text after the digit, such as "PreviewOverlayInput2Out", is declined although
    // its slot is valid.
    if (slot == 0 || !rest.empty())
        return false;
    context.engine.overlays().togglePreviewOverlay(slot - 1, context.targetKey());
    return true;
}

// The constant exists so that its initialiser registers the functions at start-up. A suffix listed
// here also needs its row in kOverlaySuffixes, or handleOverlayInput declines the name.
const bool overlayFunctionsRegistered = [] {
    using enum FunctionParam;
    registerFunctions("Overlay", familyFunctions(familyNames("OverlayInput", numbers(1, 8), {"", "In"}),
                                                 &handleOverlayInput, {Input}, &familyDescription));
    // These four act on the channel alone, so they list no Input parameter, though they share the
    // handler of the two above.
    registerFunctions("Overlay",
                      familyFunctions(familyNames("OverlayInput", numbers(1, 8), {"Out", "Off", "Last", "Zoom"}),
                                      &handleOverlayInput, {}, &familyDescription));
    registerFunctions("Overlay", familyFunctions({"OverlayInputAllOff"}, &handleOverlayInputAllOff, {}));
    registerFunctions("Overlay", familyFunctions(familyNames("PreviewOverlayInput", numbers(1, 8)),
                                                 &handlePreviewOverlayInput, {Input}));
    return true;
}();

}  // namespace

}  // namespace kvn
