// Output and device functions: recording, streaming, network and virtual
// outputs, presets, scripts, data sources, replay, browser, NDI and OMT
// inputs, keystrokes, plug-in editors, PTZ cameras, video delay and Zoom all
// belong to modules, so every such call is offered to the module handlers
// first. Only when none takes it does the engine act itself: a picture PTZ
// on the input's own position, the switches of the input's audio plug-ins,
// silence for keystrokes and video delay, or a text naming what is missing.
#include "engine/engine.h"
#include "engine/function_families.h"
#include "engine/function_values.h"
#include "model/api_error.h"
#include "model/store.h"

#include <algorithm>
#include <regex>
#include <string_view>

namespace kvn::output_functions {
namespace {

// Built once and kept; the dispatcher has bounded the name's length, so the
// recursive matcher stays shallow.
const std::regex& outputAndDevicePattern()
{
    static const std::regex pattern(
        "(Start|Stop|StartStop)(Recording|Streaming|External|MultiCorder|SRTOutput|NDIOutput|OMTOutput|"
        "VirtualCamera|PlayList)|Fullscreen(On|Off)?|Snapshot(Input)?|"
        "SetOutput(2|3|4|5|6|7|8|External2|Fullscreen|Fullscreen2|Fullscreen3|Fullscreen4)|"
        "WriteDurationToRecordingLog|Streaming(SetKey|SetURL|SetUsername|SetPassword)|Script.*|OpenPreset|"
        "SavePreset|LastPreset|DataSource.*|Replay.*|Browser.*|NDI.*|OMT.*|(Next|Previous)PlayListEntry|"
        "SelectPlayList|ActivatorRefresh|CallManagerShowHide|AudioMixerShowHide|TransitionPanelShowHide|"
        "ListShowHide|InputPreview(Show|Hide|ShowHide)|KeyPress|SendKeys|AudioPlugin(On|Off|OnOff|Show)|PTZ.*|"
        "VideoDelay.*|SaveVideoDelay|"
        "Zoom(JoinMeeting|MuteSelf|UnMuteSelf|SelectParticipantByName|LeaveMeeting|ManagerShowHide)",
        std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}

// ---- Picture PTZ: an input without a PTZ camera pans and zooms its picture.

// Pan directions of the move names, in steps.
struct PtzMove {
    std::string_view name;
    double panX;
    double panY;
};
constexpr PtzMove kPtzMoves[] = {
    {"PTZMoveLeft", 1, 0},     {"PTZMoveRight", -1, 0},    {"PTZMoveUp", 0, -1},
    {"PTZMoveDown", 0, 1},     {"PTZMoveUpLeft", 1, -1},   {"PTZMoveUpRight", -1, -1},
    {"PTZMoveDownLeft", 1, 1}, {"PTZMoveDownRight", -1, 1},
};
constexpr double kPtzMaxZoom = 5;

void pictureZoomAndPan(FunctionContext& c)
{
    const InputState& input = c.target();
    const std::string key = input.key;
    if (c.name == "PTZCreateVirtualInput") {
        // A virtual copy of the input: the input management function does it.
        c.dispatch(makeFunctionCall("CreateVirtualInput", key));
        return;
    }
    Position position = input.positionMain;
    const double step = std::max(numberOr(c.value, 0.5), 0.01) * 0.08;
    const auto move = std::find_if(std::begin(kPtzMoves), std::end(kPtzMoves),
                                   [&](const PtzMove& m) { return m.name == c.name; });
    if (move != std::end(kPtzMoves)) {
        position.panX += move->panX * step;
        position.panY += move->panY * step;
    } else if (c.name == "PTZZoomIn") {
        position.zoom = std::min(position.zoom * (1 + step), kPtzMaxZoom);
    } else if (c.name == "PTZZoomOut") {
        position.zoom = std::max(position.zoom / (1 + step), 1.0);
    } else if (c.name == "PTZHome") {
        position = Position{};
    } else {
        return;  // focus, stops and camera memories need a camera
    }
    // A picture can only pan as far as its zoom leaves room for.
    const double limit = std::max(position.zoom - 1, 0.0);
    position.panX = std::clamp(position.panX, -limit, limit);
    position.panY = std::clamp(position.panY, -limit, limit);
    c.engine.patchInput(key, [&](InputState& in) { in.positionMain = position; });
}

// ---- The input's own audio plug-ins, counted from 1.

void switchAudioPlugin(FunctionContext& c)
{
    const std::string key = c.targetKey();
    const std::string_view suffix = std::string_view(c.name).substr(std::string_view("AudioPlugin").size());
    if (suffix == "Show")
        return;  // an editor window needs the plug-in host
    const long long index = (long long)saturatingInt(numberOr(c.value, 1)) - 1;
    c.engine.patchInput(key, [&](InputState& in) {
        auto& plugins = in.audio.plugins;
        if (index < 0 || index >= (long long)plugins.size())
            return;
        bool& enabled = plugins[std::size_t(index)].enabled;
        enabled = suffix == "On" ? true : suffix == "Off" ? false : !enabled;
    });
}

// ---- What happens to a name no module took, by the start of the name.

enum class Fallback { PicturePtz, AudioPlugin, Silent, Fail };

struct FallbackRule {
    std::string_view start;
    bool wholeName;
    Fallback fallback;
    std::string_view before;  // the failure: before + name + after
    std::string_view after;
    bool withName;
};

constexpr FallbackRule kFallbacks[] = {
    {"PTZ", false, Fallback::PicturePtz, {}, {}, false},
    {"AudioPlugin", false, Fallback::AudioPlugin, {}, {}, false},
    {"Zoom", false, Fallback::Fail, "Zoom Plugin for Kavren is not installed", {}, false},
    {"SendKeys", true, Fallback::Silent, {}, {}, false},
    {"VideoDelay", false, Fallback::Silent, {}, {}, false},
    {"SaveVideoDelay", true, Fallback::Silent, {}, {}, false},
    {"NDI", false, Fallback::Fail, {}, " needs an NDI input (Input parameter or the Preview input)", true},
    {"OMT", false, Fallback::Fail, {}, " needs an OMT input (Input parameter or the Preview input)", true},
    {"Browser", false, Fallback::Fail, {}, " needs a Web Browser input", true},
};
constexpr FallbackRule kNotAvailable{{}, false, Fallback::Fail, "Function not available: ", {}, true};

const FallbackRule& fallbackFor(std::string_view name)
{
    for (const FallbackRule& rule : kFallbacks)
        if (rule.wholeName ? name == rule.start : name.starts_with(rule.start))
            return rule;
    return kNotAvailable;
}

bool handleOutputsAndDevices(FunctionContext& c)
{
    if (!std::regex_match(c.name, outputAndDevicePattern()))
        return false;
    FunctionCall offered = c.call;
    offered.params["Function"] = c.name;
    if (!c.inputKey.empty())
        offered.params["Input"] = c.inputKey;
    if (c.engine.offerToModules(c.name, offered))
        return true;

    const FallbackRule& rule = fallbackFor(c.name);
    switch (rule.fallback) {
    case Fallback::PicturePtz:
        pictureZoomAndPan(c);
        break;
    case Fallback::AudioPlugin:
        switchAudioPlugin(c);
        break;
    case Fallback::Silent:
        break;
    case Fallback::Fail:
        throw ApiError(std::string(rule.before) + (rule.withName ? c.name : std::string()) + std::string(rule.after));
    }
    return true;
}

const bool outputFunctionsRegistered = [] {
    registerFunctionFamily(familyOrder::kOutputsAndDevices, &handleOutputsAndDevices);
    return true;
}();

}  // namespace
}  // namespace kvn::output_functions
