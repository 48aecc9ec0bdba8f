/*
 * Carries out the layout commands: handleLayoutFunction picks a handler by name, which reads its
 * parameters with the parsers further down and hands the work to applyLayout or
 * swapLayersAnimated. Layer numbers are counted from 1 in the texts and from 0 in the code.
 * Parsing and lookups come before the handlers change the show, so a bad parameter throws ApiError
 * with the show as it was.
 */
#include "ui/workspace/layout_functions.h"

#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/workspace/layout_catalogue.h"
#include "ui/workspace/layout_morphs.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kvn::workspace {

namespace {

constexpr double kDefaultMs = 500;

// One finite number and nothing else but blanks around it.
std::optional<double> wholeNumber(std::string_view text)
{
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    const double value = std::strtod(begin, &end);
    // No digits leave end at begin; "inf" and "nan" parse but are not finite; "1e400" reports
    // ERANGE.
    if (end == begin || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    for (const char* rest = end; *rest; ++rest)
        if (*rest != ' ' && *rest != '\t')
            return std::nullopt;
    return value;
}

std::vector<std::string> inputsOf(Engine& engine, const std::string& key)
{
    const InputState* target = engine.store().inputByKey(key);
    if (!target)
        throw ApiError("Input not found");
    // Layers that are switched off count too, so pictures hidden by a small layout return with a
    // larger one. Layers without an input are skipped and the rest close up: A, nothing, B gives
    // A, B.
    std::vector<std::string> inputs = layerInputs(*target);
    if (inputs.empty())
        throw ApiError("The input has no layers to arrange");
    return inputs;
}

void layoutApply(Engine& engine, const FunctionCall& call)
{
    const std::string target = targetInput(engine, call);
    // findLayout returns a copy, so the layout outlives the temporary catalogue it was found in.
    const LayoutStyle style = loadLayoutStyle(engine.store());
    const std::optional<Layout> layout = findLayout(layoutCatalogue(style), call.value());
    if (!layout)
        throw ApiError("Unknown layout: " + call.value());
    const std::vector<std::string> inputs = inputsOf(engine, target);
    // Without a Duration the layout is applied at once; stepLayout moves for 600 ms instead.
    applyLayout(engine, target, *layout, inputs, style, durationParam(call, 0));
}

void stepLayout(Engine& engine, const FunctionCall& call, int direction)
{
    const double duration = durationParam(call, 600);
    const std::string target = targetInput(engine, call);
    const std::vector<std::string> inputs = inputsOf(engine, target);
    const std::size_t n = inputs.size();
    const LayoutStyle style = loadLayoutStyle(engine.store());
    const std::vector<Layout> catalogue = layoutCatalogue(style);
    // The pointers point into catalogue, which has to stay alive and unchanged until applyLayout
    // has been called.
    std::vector<const Layout*> candidates;
    for (const Layout& layout : catalogue)
        if (layout.boxes.size() == n)
            candidates.push_back(&layout);
    // No layout has exactly 7 or 8 boxes; such inputs step through Grid 3x3 and Grid 5x2, which
    // have room to spare. More than 10 layer inputs end in the error below.
    if (candidates.empty())
        for (const Layout& layout : catalogue)
            if (layout.boxes.size() >= n)
                candidates.push_back(&layout);
    if (candidates.empty())
        throw ApiError("No layout has room for all layers");
    const std::string current = currentLayoutName(engine, target);
    const int c = int(candidates.size());
    int d = -1;
    for (int i = 0; i < c; ++i)
        if (candidates[std::size_t(i)]->name == current)
            d = i;
    // Adding c before the second % keeps the index positive when stepping back: from 0 of 8
    // candidates, -1 % 8 is -1, plus 8 gives 7. If the current layout is not a candidate, next
    // starts at the first and previous at the last.
    const int chosen = d >= 0 ? ((d + direction) % c + c) % c : (direction > 0 ? 0 : c - 1);
    applyLayout(engine, target, *candidates[std::size_t(chosen)], inputs, style, duration);
}

void layoutSwap(Engine& engine, const FunctionCall& call)
{
    const auto [a, b] = parseLayerPair(call.value());
    const double duration = durationParam(call, kDefaultMs);
    swapLayersAnimated(engine, targetInput(engine, call), a, b, duration, false);
}

void swapLayerAnimated(Engine& engine, const FunctionCall& call)
{
    const auto [a, b] = parseLayerPair(call.value());
    // The time is the third part of the value here, as in "1,2,800", whereas layoutSwap reads the
    // Duration parameter.
    const double ms = millisecondsPart(splitList(call.value()), 2);
    swapLayersAnimated(engine, targetInput(engine, call), a, b, ms, false);
}

void setLayerAnimated(Engine& engine, const FunctionCall& call)
{
    const std::string target = targetInput(engine, call);
    const std::vector<std::string> parts = splitList(call.value());
    if (parts.size() < 2)
        throw ApiError("Value must be Index,Input[,Milliseconds]");
    // Text without a number reads as 0 and becomes -1, which the range check below refuses;
    // INT_MIN is caught because taking 1 off would overflow.
    const int index = leadingInt(parts[0]) == INT_MIN ? -1 : leadingInt(parts[0]) - 1;
    const InputState* shown = parts[1].empty() ? nullptr : engine.resolveInput(parts[1], false);
    if (!shown)
        throw ApiError("Input not found: " + parts[1]);
    const std::string shownKey = shown->key;
    // Read before either path is chosen, so a bad time also fails when the change turns out to be
    // a plain cut.
    const double ms = millisecondsPart(parts, 2);
    const InputState* in = engine.store().inputByKey(target);
    if (!in || index < 0 || std::size_t(index) >= in->layers.size())
        throw ApiError("Invalid layer number");
    // Looks from the last layer down for another enabled layer that already shows the wanted
    // input.
    int other = -1;
    for (int i = int(in->layers.size()) - 1; i >= 0; --i) {
        const LayerState& layer = in->layers[std::size_t(i)];
        if (i != index && layer.enabled && layer.input == shownKey) {
            other = i;
            break;
        }
    }
    const LayerState& given = in->layers[std::size_t(index)];
    // Both layers are visible, so they trade places on screen and then trade records: the given
    // layer ends up holding the wanted input in its old place. In other cases the input is put
    // into the layer at once, with no movement.
    if (other >= 0 && given.input && given.enabled) {
        swapLayersAnimated(engine, target, index, other, ms, true);
        return;
    }
    engine.store().patch(
        [&](ProductionState& state) {
            for (InputState& candidate : state.inputs)
                if (candidate.key == target && std::size_t(index) < candidate.layers.size()) {
                    // Position, cropping and border are left alone, so the new picture takes over
                    // the layer's place.
                    candidate.layers[std::size_t(index)].input = shownKey;
                    candidate.layers[std::size_t(index)].enabled = true;
                }
        },
        true);
}

void layoutCreate(Engine& engine, const FunctionCall& call)
{
    const std::string value = call.value();
    const std::size_t bar = value.find('|');
    // The value is "Layout|input,input"; without a bar find gives npos and substr takes the whole
    // text as the name.
    const std::string name = value.substr(0, bar);
    const LayoutStyle style = loadLayoutStyle(engine.store());
    const std::optional<Layout> layout = findLayout(layoutCatalogue(style), name);
    if (!layout)
        throw ApiError("Unknown layout: " + value);
    std::vector<std::string> inputs;
    if (bar != std::string::npos) {
        // All inputs are resolved before addInput, so an unknown one does not leave a half-built
        // input in the show. Keys are copied because pointers into the list may not survive an
        // insertion.
        for (const std::string& part : splitList(std::string_view(value).substr(bar + 1))) {
            const InputState* found = part.empty() ? nullptr : engine.resolveInput(part, false);
            if (!found)
                throw ApiError("Input not found: " + part);
            inputs.push_back(found->key);
        }
    }
    InputSource source;
    source.colour = "#202830";
    source.colourMode = "Colour";
    const std::string key = engine.inputList().addInput("Colour", source, layout->name).key;
    applyLayout(engine, key, *layout, inputs, style, 0);
}

}  // namespace

std::string targetInput(Engine& engine, const FunctionCall& call)
{
    const std::string text = call.input();
    // The last argument separates the two uses of resolveInput here: true for an empty target,
    // false where a layer's input is named.
    const InputState* found = text.empty() ? engine.resolveInput(text, true) : engine.store().inputByKey(text);
    if (!found)
        throw ApiError("Input not found");
    return found->key;
}

double durationParam(const FunctionCall& call, double fallback)
{
    const std::string text = call.param("Duration");
    if (text.empty())
        return fallback;
    const std::optional<double> value = wholeNumber(text);
    if (!value)
        throw ApiError("Invalid duration: " + text);
    // Zero and negative numbers pass. applyLayout treats them as a cut, and stepMorphs counts a
    // shorter duration as 1 ms.
    return *value;
}

std::vector<std::string> splitList(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // "1,,2" gives "1", "" and "2"; after "1," start equals the size and the loop ends without an
    // empty last part.
    while (start < text.size()) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            break;
        }
        parts.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

int leadingInt(std::string_view text)
{
    const std::string s(text);
    errno = 0;
    // strtoll stops at the first character that does not fit, so "2x" gives 2 and "x" gives 0.
    const long long value = std::strtoll(s.c_str(), nullptr, 10);  // ERANGE saturates to LLONG_MIN/MAX
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

std::pair<int, int> parseLayerPair(std::string_view text)
{
    const std::vector<std::string> parts = splitList(text);
    if (parts.size() < 2)
        throw ApiError("Value must be two layer numbers, e.g. 1,2");
    // INT_MIN stays out of range instead of wrapping when 1 is taken off.
    const auto zeroBased = [](int n) { return n == INT_MIN ? -1 : n - 1; };
    // "3,1" becomes {2, 0}. Whether those layers exist is checked later in swapLayersAnimated.
    return {zeroBased(leadingInt(parts[0])), zeroBased(leadingInt(parts[1]))};
}

double millisecondsPart(const std::vector<std::string>& parts, std::size_t index)
{
    if (index >= parts.size())
        return kDefaultMs;
    const std::string& text = parts[index];
    errno = 0;
    // More lenient than durationParam: "750ms" gives 750, and text without a number gives 0,
    // raised to 1 below.
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value) || errno == ERANGE)
        throw ApiError("Invalid duration: " + text);
    return std::max(value, 1.0);
}

// Names are compared exactly, case included; false lets the caller try other handlers.
bool handleLayoutFunction(Engine& engine, const std::string& name, const FunctionCall& call)
{
    if (name == "LayoutApply")
        layoutApply(engine, call);
    else if (name == "LayoutNext")
        stepLayout(engine, call, 1);
    else if (name == "LayoutPrevious")
        stepLayout(engine, call, -1);
    else if (name == "LayoutSwap")
        layoutSwap(engine, call);
    else if (name == "LayoutCreate")
        layoutCreate(engine, call);
    else if (name == "SwapLayerAnimated")
        swapLayerAnimated(engine, call);
    else if (name == "SetLayerAnimated")
        setLayerAnimated(engine, call);
    else
        return false;
    return true;
}

}  // namespace kvn::workspace
