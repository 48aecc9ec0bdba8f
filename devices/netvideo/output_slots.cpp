/*
 * Turns a slot's settings text into what to render and how large. outputSlotView resolves the
 * source name through viewForSource and then masks the overlays, while outputSlotSize turns the
 * resolution text into usable dimensions. Nothing is reported as an error: a name or index that
 * leads nowhere yields the default ViewKind, and an unreadable resolution yields the output size
 * in the context.
 */
#include "devices/netvideo/output_slots.h"

#include "engine/view_names.h"
#include "model/app_settings.h"
#include "model/input_kinds.h"
#include "model/input_reference.h"
#include "model/production_state.h"
#include "model/size_text.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <optional>
#include <string_view>

namespace kvn::netout {

namespace {

// ECMAScript's \s.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// `text` as prefix, blanks, digits: the digits and what follows them; none
// when the text does not begin so.
std::optional<std::pair<std::string_view, std::string_view>> numberAfter(std::string_view text,
                                                                          std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return std::nullopt;
    std::size_t at = prefix.size();
    while (at < text.size() && isSpace(text[at]))
        ++at;
    const std::size_t digits = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    if (at == digits)
        return std::nullopt;
    // "Input 3 Cam" with the prefix "Input" gives "3" and " Cam". Both views point into the
    // caller's text and must not outlive it.
    return std::pair{text.substr(digits, at - digits), text.substr(at)};
}

// Digits as an int; none beyond its range.
std::optional<int> smallNumber(std::string_view digits)
{
    long long value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        // Testing after each digit keeps the sum far inside long long however long the text is:
        // 2147483647 passes, 2147483648 gives none.
        if (value > INT_MAX)
            return std::nullopt;
    }
    return int(value);
}

ViewKind mixView(const SlotContext& context, std::string_view digits)
{
    const std::optional<int> n = smallNumber(digits);
    if (!n || *n < 2)
        return ViewKind{};
    int seen = 1;  // the main mix is Mix 1
    // The counter moves only for Mix inputs that are not virtual, because && stops before ++seen
    // for the others. "Mix3" therefore passes the first such input (2) and returns the second (3).
    for (const InputState& input : context.state.inputs)
        if (input.type == "Mix" && input.virtualOf.empty() && ++seen == *n)
            return ViewKind{.kind = ViewKind::MixOutput, .name = input.key};
    return ViewKind{};
}

const OutputSlot* slotAt(const SlotContext& context, int index)
{
    const std::vector<OutputSlot>& slots = context.settings.outputs.slots;
    return index >= 0 && std::size_t(index) < slots.size() ? &slots[std::size_t(index)] : nullptr;
}

// A "WxH" resolution with both numbers above 0.
bool readSize(std::string_view text, int& width, int& height)
{
    const std::optional<SizeText> size = readSizeText(text);
    if (!size || size->width <= 0 || size->height <= 0)
        return false;
    width = size->width;
    height = size->height;
    return true;
}

// Clearing the lowest bit rounds down, so 721 becomes 720; anything below 16, negative values
// included, becomes 16.
int evenAtLeast16(int v) { return std::max(v & ~1, 16); }

bool near(double value, double target) { return std::abs(value - target) <= 0.5; }

}  // namespace

ViewKind viewForSource(const SlotContext& context, const std::string& name)
{
    if (name == "Preview")
        return ViewKind{.kind = ViewKind::Preview};
    if (name == "MultiView")
        return ViewKind{.kind = ViewKind::Multiview, .number = 0};
    if (name == "MultiView2")
        return ViewKind{.kind = ViewKind::Multiview, .number = 1};
    // The whole name must be used up here: "Mix 2" counts, "Mix 2b" ends as the Output. The input
    // form below ignores what follows its number.
    if (const auto mix = numberAfter(name, "Mix"); mix && mix->second.empty())
        return mixView(context, mix->first);
    if (const auto number = numberAfter(name, "Input")) {
        const int found = findInputReference(context.state.inputs, number->first);
        if (found >= 0)
            return ViewKind::ofInput(context.state.inputs[std::size_t(found)].key);
    }
    return ViewKind{};
}

ViewKind outputSlotView(const SlotContext& context, int index)
{
    const OutputSlot* slot = slotAt(context, index);
    if (!slot)
        return viewForSource(context, "Output");
    return maskedOutputView(viewForSource(context, slot->source), slot->overlays);
}

bool outputSlotSize(const SlotContext& context, int index, int& width, int& height)
{
    // Set first because readSize writes only on success, so a resolution it refuses leaves the
    // output size in place.
    width = context.outputWidth;
    height = context.outputHeight;
    const OutputSlot* slot = slotAt(context, index);
    const std::string resolution = slot ? slot->resolution : "Default";
    bool named = true;
    if (resolution == "HD1080") {
        width = 1920;
        height = 1080;
    } else if (resolution == "HD720") {
        width = 1280;
        height = 720;
    } else if (resolution == "SD") {
        width = 720;
        // The half-frame tolerance takes 24.5 to 25.5 as 25, so 23.976 and 29.97 both get 480
        // lines.
        height = near(context.frameRate, 25) || near(context.frameRate, 50) ? 576 : 480;
    } else {
        named = readSize(resolution, width, height);
    }
    width = evenAtLeast16(width);
    height = evenAtLeast16(height);
    return named;
}

}  // namespace kvn::netout
