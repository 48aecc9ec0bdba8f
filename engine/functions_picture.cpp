// Picture functions: transparency, frame delay, processing switches, colour
// correction and the chart match, the input's own pan, zoom and crop, the
// slide settings of Photos and PowerPoint inputs, and the input's layers.
// Every change is a structural patch of the target input; the compositor and
// the sources follow the changed show.
#include "engine/colour_preset.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "engine/function_values.h"
#include "model/api_error.h"
#include "model/beside_gui.h"
#include "model/input_kinds.h"
#include "model/later_reply.h"
#include "model/output_size.h"
#include "model/store.h"
#include "render/delay_rings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

namespace kvn::picture_functions {
namespace {

using PictureFunction = void (*)(FunctionContext& c, const InputState& input);

void patch(FunctionContext& c, const InputState& input, const std::function<void(InputState&)>& change)
{
    c.engine.patchInput(input.key, change);
}

// ---- Transparency, delay, switches

void setAlpha(FunctionContext& c, const InputState& input)
{
    const double alpha = applyValueText(input.colourAdjust.alpha, c.value, 0, 255);
    patch(c, input, [&](InputState& in) { in.colourAdjust.alpha = alpha; });
}

// The most an input's delay of `frames` may take: at the production size
// when its layers draw other inputs, at its measured picture size, and at
// the production size while it has none measured (not started yet, a
// virtual copy, a mix); nothing for a still picture (a Blank, a Colour),
// which the delay keeps none of. Never less than the render thread keeps,
// so that a delay allowed here is shown with it.
std::int64_t delayNeed(const InputState& in, double frames, OutputSize production)
{
    const DelaySize whole{production.width, production.height};
    DelaySize size = whole;
    if (!drawsOtherInputs(in)) {
        if (inputKind(in.type).stillPicture)
            return 0;
        if (in.hasVideo && in.width > 0 && in.height > 0)
            size = frameDelaySize(std::min(in.width, production.width), std::min(in.height, production.height),
                                  production.width, production.height);
    }
    return frameDelayBytes(int(frames), size, production.width, production.height);
}

void setFrameDelay(FunctionContext& c, const InputState& input)
{
    const double frames = std::clamp(std::round(numberOr(c.value, 0)), 0.0, kMaxInputFrameDelay);
    // The show's delays together, this one changed, within their budget.
    const OutputSize production = outputSizeOrDefault(c.engine.store().settings.display.outputSize);
    std::int64_t need = 0;
    for (const InputState& in : c.engine.store().state.inputs)
        need += delayNeed(in, in.key == input.key ? frames : in.frameDelay, production);
    if (frames > input.frameDelay && need > kFrameDelayBudgetBytes)
        throw ApiError("SetFrameDelay: the show's frame delays would take " + std::to_string(need >> 20) +
                       " MB, more than " + std::to_string(kFrameDelayBudgetBytes >> 20) + " MB");
    patch(c, input, [&](InputState& in) { in.frameDelay = frames; });
}

struct PictureSwitch {
    std::string_view name;
    bool InputState::*flag;
    bool on;
};
constexpr PictureSwitch kPictureSwitches[] = {
    {"DeinterlaceOn", &InputState::deinterlace, true}, {"DeinterlaceOff", &InputState::deinterlace, false},
    {"SharpenOn", &InputState::sharpen, true},         {"SharpenOff", &InputState::sharpen, false},
    {"MirrorOn", &InputState::mirror, true},           {"MirrorOff", &InputState::mirror, false},
};

void setSwitch(FunctionContext& c, const InputState& input)
{
    for (const PictureSwitch& s : kPictureSwitches)
        if (s.name == c.name)
            patch(c, input, [&](InputState& in) { in.*s.flag = s.on; });
}

// ---- Colour correction

void resetColourCorrection(FunctionContext& c, const InputState& input)
{
    patch(c, input, [](InputState& in) { in.colourCorrection = ColourCorrection{}; });
}

// A match is usable with its 3x3 matrix or its 3 x 33 curve knots.
void switchColourMatch(FunctionContext& c, const InputState& input)
{
    const ColourCorrection& cc = input.colourCorrection;
    if (cc.match.matrix.size() != 9 && cc.match.curves.size() != 99)
        throw ApiError("The input has no colour chart match");
    const bool on = c.name == "ColourMatchOn"    ? true
                    : c.name == "ColourMatchOff" ? false
                                                 : !(cc.match.enabled && cc.on);
    patch(c, input, [&](InputState& in) {
        in.colourCorrection.match.enabled = on;
        if (on)
            in.colourCorrection.on = true;
    });
}

// Read on a reader; the call answers once the input has it (or with the
// file's error, the input unchanged).
void loadColourPreset(FunctionContext& c, const InputState& input)
{
    std::shared_ptr<LaterReply> reply = answerLater();
    besideGui([&engine = c.engine, key = input.key, path = c.value, reply]() -> GuiStep {
        auto loaded = std::make_shared<ColourCorrection>();
        std::string error;
        try {
            *loaded = readColourPreset(path);
        } catch (const std::exception& e) {
            error = e.what();
        }
        return [&engine, key, reply, loaded, error] {
            if (!error.empty())
                return reply->fail(error);
            engine.patchInput(key, [&](InputState& in) {
                loaded->display = in.colourCorrection.display;  // the editor's choice of view stays
                in.colourCorrection = *loaded;
            });
            reply->succeed();
        };
    });
}

void autoColourCorrection(FunctionContext& c, const InputState& input)
{
    patch(c, input, [](InputState& in) {
        in.colourCorrection.on = true;
        in.colourCorrection.liftY = -0.02;
        in.colourCorrection.gainY = 1.05;
    });
}

void setHue(FunctionContext& c, const InputState& input)
{
    const double hue = std::clamp(numberOr(c.value, 0), -1.0, 1.0) * 180;
    patch(c, input, [&](InputState& in) { in.colourCorrection.hue = hue; });
}

void setSaturation(FunctionContext& c, const InputState& input)
{
    const double saturation = numberOr(c.value, 0);
    patch(c, input, [&](InputState& in) { in.colourCorrection.saturation = saturation; });
}

// ---- Position: pan, zoom, crop

struct PositionValue {
    std::string_view name;
    double Position::*field;
    double minimum;  // relative texts apply within these bounds
    double maximum;
};
constexpr PositionValue kPositionValues[] = {
    {"SetPanX", &Position::panX, -10, 10},
    {"SetPanY", &Position::panY, -10, 10},
    {"SetZoom", &Position::zoom, 0, 5},
};

void setPositionValue(FunctionContext& c, const InputState& input)
{
    for (const PositionValue& p : kPositionValues)
        if (p.name == c.name) {
            const double value = applyValueText(input.positionMain.*p.field, c.value, p.minimum, p.maximum);
            patch(c, input, [&](InputState& in) { in.positionMain.*p.field = value; });
        }
}

struct CropEdge {
    std::string_view name;
    double Position::*field;
    double fallback;
};
constexpr CropEdge kCropEdges[] = {
    {"SetCropX1", &Position::cropX1, 0},
    {"SetCropY1", &Position::cropY1, 0},
    {"SetCropX2", &Position::cropX2, 1},
    {"SetCropY2", &Position::cropY2, 1},
};

void setCropEdge(FunctionContext& c, const InputState& input)
{
    for (const CropEdge& e : kCropEdges)
        if (e.name == c.name) {
            const double value = numberOr(c.value, e.fallback);
            patch(c, input, [&](InputState& in) { in.positionMain.*e.field = value; });
        }
}

// A whole field as a finite number, blanks around it allowed.
bool wholeNumber(std::string_view text, double& out)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// "X1,Y1,X2,Y2": trailing edges left out take their defaults (0, 0, 1, 1);
// a field that is empty or not a number fails the whole call.
void setCrop(FunctionContext& c, const InputState& input)
{
    const std::vector<std::string> fields = splitText(c.value, ',');
    double edges[4] = {0, 0, 1, 1};
    bool valid = fields.size() <= 4;
    for (std::size_t i = 0; valid && i < fields.size(); ++i)
        valid = wholeNumber(fields[i], edges[i]);
    if (!valid)
        throw ApiError("Not a crop: " + c.value + " (up to four numbers X1,Y1,X2,Y2 separated by \",\")");
    patch(c, input, [&](InputState& in) {
        in.positionMain.cropX1 = edges[0];
        in.positionMain.cropY1 = edges[1];
        in.positionMain.cropX2 = edges[2];
        in.positionMain.cropY2 = edges[3];
    });
}

// ---- Slides of Photos and PowerPoint inputs, in the source's own settings

void setSlideSetting(FunctionContext& c, const InputState& input)
{
    if (!inputKind(input.type).slideTransitions)
        throw ApiError("Not a Photos or PowerPoint input");
    patch(c, input, [&](InputState& in) {
        if (!in.source.params)
            in.source.params = JsonValue::emptyObject();
        Json& params = in.source.params->editObject();
        if (c.name == "SetPictureEffect")
            params["slideEffect"] = c.value.empty() ? std::string("Fade") : c.value;
        else if (c.name == "SetPictureEffectDuration")
            params["slideEffectMs"] = std::clamp(numberOr(c.value, 1000), 0.0, 10000.0);
        else
            params["slideSeconds"] = std::max(numberOr(c.value, 0), 0.0);
    });
}

// ---- Layers, counted from 1; numbers that name no layer change nothing

void switchLayer(FunctionContext& c, const InputState& input)
{
    const long long n = saturatingInt(numberOr(c.value, 1));
    const std::string_view name = c.name;
    patch(c, input, [&](InputState& in) {
        if (n < 1 || n > (long long)in.layers.size())
            return;
        bool& enabled = in.layers[std::size_t(n - 1)].enabled;
        if (name.ends_with("OnOff") || name == "MultiViewOverlay")
            enabled = !enabled;
        else
            enabled = name.ends_with("On");
    });
}

// "n,input": layer n shows the input (nothing when the text names none) and is switched on.
void setLayerInput(FunctionContext& c, const InputState& input)
{
    const std::vector<std::string> fields = splitText(c.value, ',');
    const long long n = saturatingInt(numberOr(fields.empty() ? "1" : fields[0], 1));
    std::optional<std::string> shown;
    if (const InputState* found = c.engine.resolveInput(fields.size() > 1 ? fields[1] : std::string(), false))
        shown = found->key;
    patch(c, input, [&](InputState& in) {
        if (n < 1 || n > (long long)in.layers.size())
            return;
        LayerState& layer = in.layers[std::size_t(n - 1)];
        layer.input = shown;
        layer.enabled = true;
    });
}

// "from,to": the layer moves to position `to` (bounded to the list); the
// others keep their order.
void moveLayer(FunctionContext& c, const InputState& input)
{
    const std::vector<std::string> fields = splitText(c.value, ',');
    const long long from = saturatingInt(numberOr(fields.size() > 0 ? fields[0] : "1", 1));
    const long long to = saturatingInt(numberOr(fields.size() > 1 ? fields[1] : "1", 1));
    patch(c, input, [&](InputState& in) {
        auto& layers = in.layers;
        const long long count = (long long)layers.size();
        if (from < 1 || from > count)
            return;
        LayerState moved = std::move(layers[std::size_t(from - 1)]);
        layers.erase(layers.begin() + std::ptrdiff_t(from - 1));
        layers.insert(layers.begin() + std::ptrdiff_t(std::clamp(to, 1LL, count) - 1), std::move(moved));
    });
}

constexpr FunctionParams kInput{FunctionParam::Input};
constexpr FunctionParams kInputValue{FunctionParam::Input, FunctionParam::Value};

// A picture function's registration: its step acts on the target input.
FunctionRegistration picture(std::string name, PictureFunction function, FunctionParams params, std::string help = {})
{
    return {.name = std::move(name),
            .help = std::move(help),
            .params = params,
            .run = [function](FunctionContext& c) { function(c, c.target()); }};
}

const bool pictureFunctionsRegistered = registerFunctions(
    "Input",
    {
        picture("SetAlpha", &setAlpha, kInputValue),
        picture("SetFrameDelay", &setFrameDelay, kInputValue),
        picture("DeinterlaceOn", &setSwitch, kInput),
        picture("DeinterlaceOff", &setSwitch, kInput),
        picture("SharpenOn", &setSwitch, kInput),
        picture("SharpenOff", &setSwitch, kInput),
        picture("MirrorOn", &setSwitch, kInput),
        picture("MirrorOff", &setSwitch, kInput),
        picture("ColourCorrectionReset", &resetColourCorrection, kInput),
        picture("ColourMatchOn", &switchColourMatch, kInput,
                "Turn on the input's colour chart match (Colour Correction ▸ Match with a Colour Chart; Kavren)."),
        picture("ColourMatchOff", &switchColourMatch, kInput, "Turn off the input's colour chart match (Kavren)."),
        picture("ColourMatchOnOff", &switchColourMatch, kInput,
                "Toggle the input's colour chart match on or off (Kavren)."),
        withFiles(picture("ColourCorrectionLoad", &loadColourPreset, kInputValue,
                          "Apply a saved Colour Correction preset (Colour Correction ▸ Presets ▸ Save, with its "
                          "colour chart match) to the input (Kavren). Value = file path."),
                  valueFileRead),
        picture("ColourCorrectionAuto", &autoColourCorrection, kInput),
        picture("SetCCHue", &setHue, kInputValue),
        picture("SetCCSaturation", &setSaturation, kInputValue),
        picture("SetPanX", &setPositionValue, kInputValue),
        picture("SetPanY", &setPositionValue, kInputValue),
        picture("SetZoom", &setPositionValue, kInputValue),
        picture("SetCrop", &setCrop, kInputValue),
        picture("SetCropX1", &setCropEdge, kInputValue),
        picture("SetCropY1", &setCropEdge, kInputValue),
        picture("SetCropX2", &setCropEdge, kInputValue),
        picture("SetCropY2", &setCropEdge, kInputValue),
        picture("SetPictureEffect", &setSlideSetting, kInputValue),
        picture("SetPictureEffectDuration", &setSlideSetting, kInputValue),
        picture("SetPictureTransition", &setSlideSetting, kInputValue),
        picture("LayerOn", &switchLayer, kInputValue),
        picture("LayerOff", &switchLayer, kInputValue),
        picture("LayerOnOff", &switchLayer, kInputValue),
        picture("MultiViewOverlay", &switchLayer, kInputValue),
        picture("MultiViewOverlayOn", &switchLayer, kInputValue),
        picture("MultiViewOverlayOff", &switchLayer, kInputValue),
        picture("SetLayer", &setLayerInput, kInputValue),
        picture("SetMultiViewOverlay", &setLayerInput, kInputValue),
        picture("MoveLayer", &moveLayer, kInputValue),
        picture("MoveMultiViewOverlay", &moveLayer, kInputValue),
        // Nothing to wait for here; not even an input is needed.
        {.name = "WaitForCompletion", .run = [](FunctionContext&) {}},
    });

}  // namespace
}  // namespace kvn::picture_functions
