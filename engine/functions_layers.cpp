// The layer functions: SetLayer<N><property> places or crops layer N of the
// target input (N counted from 1, any length; beyond the input's layers
// nothing changes), and SetLayerDynamic<property> takes N from Dynamic
// Value 1 and runs the SetLayer call it names.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "model/function_registry.h"
#include "engine/function_values.h"
#include "model/output_size.h"

#include "model/api_error.h"
#include "model/store.h"

#include <limits>
#include <string_view>
#include <vector>

namespace kvn {

namespace {
// Highest layer Dynamic Value 1 may name. The error text in handleSetLayerDynamic spells out 1-10,
// so the two have to change together.
constexpr int kDynamicLayers = 10;
constexpr int kListedLayers = 10;  // the catalogue lists SetLayer1… to SetLayer10…

// The production picture the pixel properties are measured in.
struct LayerFrame {
    double width;
    double height;
};

using LayerChange = void (*)(LayerState& layer, const std::string& value, const LayerFrame& frame);

double valueOf(const std::string& value) { return numberOr(value, 0); }

void setCrop(LayerState& layer, const std::string& value, const LayerFrame&)
{
    // Missing parts fall back to the full picture, 0,0 to 1,1: "0.1,0.2" crops from (0.1, 0.2) to
    // (1, 1). Parts after the fourth are ignored.
    const std::vector<std::string> parts = splitText(value, ',');
    const auto part = [&](std::size_t i, double fallback) { return i < parts.size() ? numberOr(parts[i], fallback) : fallback; };
    layer.position.cropX1 = part(0, 0);
    layer.position.cropY1 = part(1, 0);
    layer.position.cropX2 = part(2, 1);
    layer.position.cropY2 = part(3, 1);
    layer.cropping = true;
}

// The edge is a template argument rather than a parameter, so each instantiation is a plain
// function that fits LayerChange and can stand in the table.
template <double Position::*Field>
void setCropEdge(LayerState& layer, const std::string& value, const LayerFrame&)
{
    layer.position.*Field = valueOf(value);
    layer.cropping = true;
}

template <double Position::*Field>
void setPan(LayerState& layer, const std::string& value, const LayerFrame&)
{
    layer.position.*Field = applyValueText(layer.position.*Field, value, -10, 10);
}

// The axis factors go back to 1, so the new zoom holds for both axes. Any stretch left by Width,
// Height, ZoomX or ZoomY is dropped: zoom 2 with zoomX 0.5, set to 1.5, gives 1.5 both ways.
void setZoom(LayerState& layer, const std::string& value, const LayerFrame&)
{
    Position& p = layer.position;
    p.zoom = applyValueText(p.zoom, value, 0, 5);
    p.zoomX = 1;
    p.zoomY = 1;
}

// The value is the layer's whole zoom along one axis.
template <double Position::*Field>
void setAxisZoom(LayerState& layer, const std::string& value, const LayerFrame&)
{
    Position& p = layer.position;
    const double zoom = p.zoom > 0 ? p.zoom : 1;
    // The text is applied to the product of zoom and factor, and the result is divided back. With
    // zoom 2 and zoomX 0.5 the whole zoom is 1; a value of 3 stores zoomX 1.5, since 2 * 1.5 = 3.
    // The limits 0 and 5 are thus those of the product, not of the stored factor.
    p.*Field = applyValueText(zoom * (p.*Field), value, 0, 5) / zoom;
}

double divisor(double d) { return d == 0 ? 1 : d; }

void setWidth(LayerState& layer, const std::string& value, const LayerFrame& frame)
{
    // Only the axis factor changes; the common zoom stays and is divided out. On a frame 1920 wide
    // at zoom 2, a value of 960 gives 960 / 3840 = 0.25.
    layer.position.zoomX = valueOf(value) / divisor(frame.width * layer.position.zoom);
}

void setHeight(LayerState& layer, const std::string& value, const LayerFrame& frame)
{
    layer.position.zoomY = valueOf(value) / divisor(frame.height * layer.position.zoom);
}

// The value is the pixel of the layer's left (top) edge.
void setX(LayerState& layer, const std::string& value, const LayerFrame& frame)
{
    const Position& p = layer.position;
    // Pan places the layer's centre, -1 on the frame's left edge and 1 on its right, so half the
    // drawn width is added first. On a frame 1920 wide with a whole zoom of 0.5, X 480 puts the
    // centre at 960 and panX at 0. The result depends on the current zoom: a later Width keeps the
    // centre and moves the left edge.
    layer.position.panX = 2 * (valueOf(value) + frame.width * p.zoom * p.zoomX / 2) / frame.width - 1;
}

void setY(LayerState& layer, const std::string& value, const LayerFrame& frame)
{
    const Position& p = layer.position;
    // Pan Y grows upwards while pixels count downwards, hence the reversed sign. On a frame 1080
    // high with a whole zoom of 0.5, Y 0 puts the centre at 270 and panY at 0.5.
    layer.position.panY = 1 - 2 * (valueOf(value) + frame.height * p.zoom * p.zoomY / 2) / frame.height;
}

// "x,y,w,h" in pixels; any other count of parts changes nothing.
void setRectangle(LayerState& layer, const std::string& value, const LayerFrame& frame)
{
    const std::vector<std::string> parts = splitText(value, ',');
    if (parts.size() != 4)
        return;
    const double x = numberOr(parts[0], 0), y = numberOr(parts[1], 0);
    const double w = numberOr(parts[2], 0), h = numberOr(parts[3], 0);
    Position& p = layer.position;
    // With the common zoom at 1 the axis factors alone carry the size. "960,0,960,540" on a
    // 1920x1080 frame gives factors of 0.5 and 0.5 and pans of 0.5 and 0.5, the top right quarter.
    p.zoom = 1;
    p.zoomX = w / frame.width;
    p.zoomY = h / frame.height;
    p.panX = 2 * (x + w / 2) / frame.width - 1;
    p.panY = 1 - 2 * (y + h / 2) / frame.height;
}

struct LayerProperty {
    std::string_view name;
    LayerChange change;
};

// Both the parser and the catalogue names are fed from this table, so a new row is enough to add a
// property to SetLayer and SetLayerDynamic alike.
constexpr LayerProperty kLayerProperties[] = {
    {"Crop", &setCrop},
    {"CropX1", &setCropEdge<&Position::cropX1>},
    {"CropX2", &setCropEdge<&Position::cropX2>},
    {"CropY1", &setCropEdge<&Position::cropY1>},
    {"CropY2", &setCropEdge<&Position::cropY2>},
    {"Height", &setHeight},
    {"PanX", &setPan<&Position::panX>},
    {"PanY", &setPan<&Position::panY>},
    {"Rectangle", &setRectangle},
    {"Width", &setWidth},
    {"X", &setX},
    {"Y", &setY},
    {"Zoom", &setZoom},
    {"ZoomX", &setAxisZoom<&Position::zoomX>},
    {"ZoomY", &setAxisZoom<&Position::zoomY>},
};

// The match is exact and case-sensitive. The pointer leads into the constant table and stays
// valid; null means no such property.
const LayerProperty* layerProperty(std::string_view name)
{
    for (const LayerProperty& property : kLayerProperties)
        if (property.name == name)
            return &property;
    return nullptr;
}

// "SetLayer<digits><property>": the layer number (saturated: a number too
// long for an int names no layer) and the property.
bool parseSetLayer(std::string_view name, std::size_t& layer, const LayerProperty*& property)
{
    constexpr std::string_view prefix = "SetLayer";
    if (!name.starts_with(prefix))
        return false;
    std::size_t at = prefix.size();
    std::size_t number = 0;
    // Capping at each step keeps the next multiplication by ten within a 64-bit size_t, however
    // many digits follow.
    constexpr std::size_t tooMany = std::size_t(std::numeric_limits<int>::max()) + 1;
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at)
        number = std::min(number * 10 + std::size_t(name[at] - '0'), tooMany);
    // A number is required, which also turns away "SetLayerDynamicZoom" and leaves it to
    // handleSetLayerDynamic.
    if (at == prefix.size())
        return false;
    property = layerProperty(name.substr(at));
    layer = number;
    return property != nullptr;
}

bool handleSetLayer(FunctionContext& context)
{
    std::size_t layer = 0;
    const LayerProperty* property = nullptr;
    if (!parseSetLayer(context.name, layer, property))
        return false;
    const InputState& input = context.target();
    const std::string key = input.key;
    // Layer 0 and layers the input does not have are no error.
    if (layer < 1 || layer > input.layers.size())
        return true;
    const OutputSize size = outputSizeOrDefault(context.engine.store().settings.display.outputSize);
    const LayerFrame frame{.width = double(size.width), .height = double(size.height)};
    context.engine.patchInput(key, [&](InputState& changed) {
        // The count is checked again because the index is used on the state patchInput hands over,
        // not on the one read above.
        if (layer <= changed.layers.size())
            property->change(changed.layers[layer - 1], context.value, frame);
    });
    return true;
}

bool handleSetLayerDynamic(FunctionContext& context)
{
    constexpr std::string_view prefix = "SetLayerDynamic";
    const std::string_view name = context.name;
    // The property is checked before Dynamic Value 1 is read, so a name with an unknown property
    // is declined rather than answered with an error about the layer number.
    if (!name.starts_with(prefix) || !layerProperty(name.substr(prefix.size())))
        return false;
    const std::vector<std::string>& values = context.engine.store().state.dynamic.value;
    const double layer = numberOr(values.empty() ? std::string() : values.front(), 0);
    const int n = saturatingInt(layer);
    if (n < 1 || n > kDynamicLayers)
        throw ApiError("Dynamic Value 1 must be a layer number 1-10");
    // Copying the call keeps its input, value and other parameters; only the function name is
    // replaced. With Dynamic Value 1 at 3, "SetLayerDynamicPanX" becomes "SetLayer3PanX".
    FunctionCall rewritten = context.call;
    rewritten.params["Function"] = "SetLayer" + std::to_string(n) + std::string(name.substr(prefix.size()));
    context.dispatch(rewritten);
    return true;
}

// The constant exists for its initialiser, which registers the functions during static
// initialisation. The property table is constexpr and therefore ready by then.
const bool layerFunctionsRegistered = [] {
    std::vector<std::string_view> properties;
    for (const LayerProperty& property : kLayerProperties)
        properties.push_back(property.name);
    const FunctionParams params{FunctionParam::Input, FunctionParam::Value};
    registerFunctions("Input", familyFunctions(familyNames("SetLayer", numbers(1, kListedLayers), properties),
                                               &handleSetLayer, params));
    registerFunctions("Input", familyFunctions(familyNames("SetLayerDynamic", {""}, properties),
                                               &handleSetLayerDynamic, params));
    // Layer numbers the catalogue does not list ("SetLayer12Zoom", "SetLayer0X", "SetLayer01Crop").
    functionRegistry().addFamily(&handleSetLayer);
    return true;
}();

}  // namespace

}  // namespace kvn
