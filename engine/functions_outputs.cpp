// Output and device functions: recording, streaming, network and virtual
// outputs, presets, scripts, data sources, replay, browser, NDI and OMT
// inputs, keystrokes, plug-in editors, PTZ cameras, video delay and Zoom all
// belong to modules, so every such call is offered to the module handlers
// first. Only when none takes it does the engine act itself: a picture PTZ
// on the input's own position, the switches of the input's audio plug-ins,
// silence for keystrokes and video delay, or a text naming what is missing.
// A module that comes to handle some of these names registers them from its
// own file and takes them out of the lists here.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "engine/function_registry.h"
#include "engine/function_values.h"
#include "model/api_error.h"
#include "model/store.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

namespace kvn::output_functions {
namespace {

// ---- Picture PTZ: an input without a PTZ camera pans and zooms its picture.

// Pan directions of the move names, in steps.
struct PtzMove {
    std::string_view name;
    double panX;
    double panY;
};
// The picture shifts against the named direction, as it would when a camera turns: Left moves it
// right, Up moves it down. Diagonal moves take the full step on both axes.
constexpr PtzMove kPtzMoves[] = {
    {"PTZMoveLeft", 1, 0},     {"PTZMoveRight", -1, 0},    {"PTZMoveUp", 0, -1},
    {"PTZMoveDown", 0, 1},     {"PTZMoveUpLeft", 1, -1},   {"PTZMoveUpRight", -1, -1},
    {"PTZMoveDownLeft", 1, 1}, {"PTZMoveDownRight", -1, 1},
};
constexpr double kPtzMaxZoom = 5;

// Works on a copy of the input's main position: the name picks one change, the pan is then limited
// to the resulting zoom, and the whole position is written back in a single patch. Names that
// match no change return before the patch and raise no error.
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
    // The value sets the size of the step: 1 gives 0.08, and no value counts as 0.5 and gives
    // 0.04. The floor of 0.01 keeps the step above zero, so a zero or negative value can neither
    // stop a move nor reverse it.
    const double step = std::max(numberOr(c.value, 0.5), 0.01) * 0.08;
    const auto move = std::find_if(std::begin(kPtzMoves), std::end(kPtzMoves),
                                   [&](const PtzMove& m) { return m.name == c.name; });
    if (move != std::end(kPtzMoves)) {
        position.panX += move->panX * step;
        position.panY += move->panY * step;
    } else if (c.name == "PTZZoomIn") {
        // Zoom changes by a factor, so zooming out with the same value undoes zooming in unless a
        // bound was hit: with a step of 0.08, zoom 2 goes to 2.16 and back to 2.
        position.zoom = std::min(position.zoom * (1 + step), kPtzMaxZoom);
    } else if (c.name == "PTZZoomOut") {
        position.zoom = std::max(position.zoom / (1 + step), 1.0);
    } else if (c.name == "PTZHome") {
        // Replaces the whole position, so crop and axis zoom return to their defaults along with
        // pan and zoom.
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
    // Relies on the name starting with "AudioPlugin", which the matching rule in kFallbacks
    // guarantees. What remains is "On", "Off", "OnOff" or "Show" for the listed names.
    const std::string_view suffix = std::string_view(c.name).substr(std::string_view("AudioPlugin").size());
    if (suffix == "Show")
        return;  // an editor window needs the plug-in host
    // Widened before the subtraction, so even the smallest int cannot overflow. Without a number
    // in the value, the first plug-in is meant.
    const long long index = (long long)saturatingInt(numberOr(c.value, 1)) - 1;
    c.engine.patchInput(key, [&](InputState& in) {
        auto& plugins = in.audio.plugins;
        // A plug-in number the input does not have leaves everything as it is and raises no error.
        if (index < 0 || index >= (long long)plugins.size())
            return;
        bool& enabled = plugins[std::size_t(index)].enabled;
        // The comparison is with the whole suffix, so "OnOff" matches neither word and toggles.
        enabled = suffix == "On" ? true : suffix == "Off" ? false : !enabled;
    });
}

// ---- What happens to a name no module took, by the start of the name.

enum class Fallback { PicturePtz, AudioPlugin, Silent, Fail };

// One line of the fallback table: which names it covers and what is done with them. The texts are
// only read for Fail, where they are joined around the name if withName is set.
struct FallbackRule {
    std::string_view start;
    // True compares the entire name, false only its beginning. "SendKeys" is covered by its row,
    // whereas a longer name beginning with it is not.
    bool wholeName;
    Fallback fallback;
    std::string_view before;  // the failure: before + name + after
    std::string_view after;
    bool withName;
};

// The first matching row decides. Matching starts at the front of the name, so "PTZZoomIn" belongs
// to the PTZ row and not to Zoom, "SaveVideoDelay" needs a row besides VideoDelay, and
// "StartNDIOutput" is not caught by NDI but ends at kNotAvailable.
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
// Used when no row matches; its empty start is never compared. A recording call no module takes
// ends as "Function not available: StartRecording".
constexpr FallbackRule kNotAvailable{{}, false, Fallback::Fail, "Function not available: ", {}, true};

// There is a rule for every name, so callers need no check. The reference is to a constant of
// static lifetime.
const FallbackRule& fallbackFor(std::string_view name)
{
    for (const FallbackRule& rule : kFallbacks)
        if (rule.wholeName ? name == rule.start : name.starts_with(rule.start))
            return rule;
    return kNotAvailable;
}

// Offers the call to the module handlers, then falls back.
void offerThenFallBack(FunctionContext& c)
{
    // Modules get a copy in which the name and the input key are those of the context. When the
    // context has no input key, the Input parameter stays as the caller gave it. The fallback
    // below still sees the untouched call.
    FunctionCall offered = c.call;
    offered.params["Function"] = c.name;
    if (!c.inputKey.empty())
        offered.params["Input"] = c.inputKey;
    // A module that takes the call ends it here; going on would act a second time on the same
    // input.
    if (c.engine.offerToModules(c.name, offered))
        return;

    const FallbackRule& rule = fallbackFor(c.name);
    // There is no default branch, so a new Fallback value needs its own case here or it would pass
    // without any effect.
    switch (rule.fallback) {
    case Fallback::PicturePtz:
        pictureZoomAndPan(c);
        break;
    case Fallback::AudioPlugin:
        switchAudioPlugin(c);
        break;
    case Fallback::Silent:
        // The call succeeds and does nothing, so a script or shortcut using such a name gets no
        // error.
        break;
    case Fallback::Fail:
        throw ApiError(std::string(rule.before) + (rule.withName ? c.name : std::string()) + std::string(rule.after));
    }
}

// ---- The names of the group that the catalogue does not list: these whole
// names, and any name that begins with one of the prefixes and has no line
// break in it.

constexpr std::string_view kUnlistedNames[] = {
    "SetOutput5",           "SetOutput6",           "SetOutput7",        "SetOutput8",
    "SetOutputFullscreen3", "SetOutputFullscreen4", "StartStopPlayList", "TransitionPanelShowHide",
    "ZoomLeaveMeeting",     "ZoomManagerShowHide",
};
// Zoom and AudioPlugin are missing on purpose of the match: their names are accepted only when
// registered below or spelled out in kUnlistedNames. A prefix here merely lets a name in;
// "ReplayFoo" is offered to the modules and, if none takes it, fails as not available.
constexpr std::string_view kNamePrefixes[] = {"Script", "DataSource", "Replay", "Browser",
                                              "NDI",    "OMT",        "PTZ",    "VideoDelay"};

bool isUnlistedName(std::string_view name)
{
    if (std::find(std::begin(kUnlistedNames), std::end(kUnlistedNames), name) != std::end(kUnlistedNames))
        return true;
    // The first prefix that fits settles the answer: a line break anywhere in the name then
    // refuses it, without trying further prefixes.
    for (const std::string_view prefix : kNamePrefixes)
        if (name.starts_with(prefix))
            return name.find_first_of("\n\r") == std::string_view::npos;
    return false;
}

// False leaves the name unclaimed. Once it is claimed, the call either returns true or throws from
// the fallback; a failing fallback is never reported as false.
bool handleUnlistedName(FunctionContext& c)
{
    if (!isUnlistedName(c.name))
        return false;
    offerThenFallBack(c);
    return true;
}

// ---- The listed names of the group

// Registrations of the group's listed names, each with its help in `help`
// when it has one there.
std::vector<FunctionRegistration> offered(const std::vector<std::string>& names,
                                          const std::map<std::string, std::string, std::less<>>& help = {})
{
    // All names share one step, which tells them apart by the name in the context, so adding a
    // name to a list needs no handler of its own.
    std::vector<FunctionRegistration> out;
    for (const std::string& name : names) {
        // Help is looked up from the name. An entry in the help map whose key is not among the
        // names is passed over without notice, so the spelling has to agree in both places.
        const auto text = help.find(name);
        out.push_back(
            {.name = name, .help = text == help.end() ? std::string() : text->second, .run = &offerThenFallBack});
    }
    return out;
}

// "Start" + x, "Stop" + x and "StartStop" + x for each x.
std::vector<std::string> startStopNames(const std::vector<std::string>& xs)
{
    // "Recording" yields StartRecording, StopRecording and StartStopRecording, in that order.
    std::vector<std::string> out;
    for (const std::string& x : xs)
        for (const char* verb : {"Start", "Stop", "StartStop"})
            out.push_back(verb + x);
    return out;
}

// Appends the lists in the order given and keeps duplicates, so a name must not stand both in a
// written list and among the generated ones.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> runs)
{
    std::vector<std::string> out;
    for (const std::vector<std::string>& run : runs)
        out.insert(out.end(), run.begin(), run.end());
    return out;
}

// Runs during static initialisation. The language does not fix the order between source files, so
// nothing here may count on registrations made elsewhere.
const bool outputFunctionsRegistered = [] {
    // Without a module these part ways: SendKeys passes silently, while the other three, KeyPress
    // among them, fail as not available.
    registerFunctions("General", offered({"ActivatorRefresh", "CallManagerShowHide", "KeyPress", "SendKeys"}));
    registerFunctions("Audio", offered({"AudioMixerShowHide", "AudioPluginOff", "AudioPluginOn", "AudioPluginOnOff",
                                        "AudioPluginShow"}));
    // The eight stems at the end give 24 names. The help for StartStopRecording finds its name
    // among these generated ones. No fallback row covers this group, so without a module each of
    // its names fails as not available.
    registerFunctions(
        "Output",
        offered(joined({
            {"Fullscreen", "FullscreenOff", "FullscreenOn", "SetOutput2", "SetOutput3", "SetOutput4",
             "SetOutputExternal2", "SetOutputFullscreen", "SetOutputFullscreen2", "Snapshot", "SnapshotInput",
             "StreamingSetKey", "StreamingSetPassword", "StreamingSetURL", "StreamingSetUsername",
             "WriteDurationToRecordingLog"},
            startStopNames({"External", "MultiCorder", "NDIOutput", "OMTOutput", "SRTOutput", "Streaming",
                            "VirtualCamera", "Recording"}),
        }),
                {{"StartStopRecording", "Start or stop recording."}}));
    // Three outcomes without a module: the video delay names pass silently, the Zoom names report
    // the missing plug-in, and the preview and list window names are not available.
    registerFunctions("Input", offered({"InputPreviewHide", "InputPreviewShow", "InputPreviewShowHide", "ListShowHide",
                                        "VideoDelayStartRecording", "VideoDelayStartStopRecording",
                                        "VideoDelayStopRecording", "SaveVideoDelay", "ZoomJoinMeeting", "ZoomMuteSelf",
                                        "ZoomSelectParticipantByName", "ZoomUnMuteSelf"}));
    // StartStopPlayList is not listed here; it comes in through kUnlistedNames and takes the same
    // path.
    registerFunctions("PlayList", offered({"NextPlayListEntry", "PreviousPlayListEntry", "SelectPlayList",
                                           "StartPlayList", "StopPlayList"}));
    registerFunctions("Preset", offered({"LastPreset", "OpenPreset", "SavePreset"}));
    registerFunctions("Scripting", offered({"ScriptStart", "ScriptStartDynamic", "ScriptStop", "ScriptStopAll",
                                            "ScriptStopDynamic"}));
    registerFunctions("NDI", offered({"NDICommand", "NDISelectSourceByIndex", "NDISelectSourceByName",
                                      "NDIStartRecording", "NDIStopRecording"}));
    registerFunctions("OMT", offered({"OMTPreviewOff", "OMTPreviewOn", "OMTSelectSourceByIndex",
                                      "OMTSelectSourceByName"}));
    // Without a module, the eight directions, PTZZoomIn, PTZZoomOut, PTZHome and
    // PTZCreateVirtualInput act on the picture. The focus and stop names, PTZUpdateVirtualInput
    // and the two PTZMoveToVirtualInputPosition names change nothing; the latter are not taken for
    // moves because kPtzMoves is matched by whole name.
    registerFunctions(
        "PTZ",
        offered({"PTZCreateVirtualInput", "PTZFocusAuto", "PTZFocusFar", "PTZFocusManual", "PTZFocusNear",
                 "PTZFocusStop", "PTZHome", "PTZMoveDown", "PTZMoveDownLeft", "PTZMoveDownRight", "PTZMoveLeft",
                 "PTZMoveRight", "PTZMoveStop", "PTZMoveToVirtualInputPosition", "PTZMoveToVirtualInputPositionByIndex",
                 "PTZMoveUp", "PTZMoveUpLeft", "PTZMoveUpRight", "PTZUpdateVirtualInput", "PTZZoomIn", "PTZZoomOut",
                 "PTZZoomStop"}));
    registerFunctions("DataSources",
                      offered({"DataSourceAutoNextOff", "DataSourceAutoNextOn", "DataSourceAutoNextOnOff",
                               "DataSourceNextRow", "DataSourcePause", "DataSourcePlay", "DataSourcePlayPause",
                               "DataSourcePreviousRow", "DataSourceSelectRow"}));
    registerFunctions("Browser", offered({"BrowserBack", "BrowserForward", "BrowserKeyboardDisabled",
                                          "BrowserKeyboardEnabled", "BrowserMouseDisabled", "BrowserMouseEnabled",
                                          "BrowserNavigate", "BrowserReload"}));
    // The second argument holds help for a few of these names; the rest are registered with an
    // empty text. Replay has no fallback row, so without a module these calls fail as not
    // available.
    registerFunctions(
        "Replay",
        offered(
            {"ReplayChangeDirection", "ReplayChangeSpeed", "ReplayCopyLastEvent", "ReplayCopySelectedEvent",
             "ReplayDeleteLastEvent", "ReplayDeleteSelectedEvent", "ReplayDuplicateLastEvent",
             "ReplayDuplicateSelectedEvent", "ReplayExportLastEvent", "ReplayFastBackward", "ReplayFastForward",
             "ReplayJumpFrames", "ReplayJumpFramesFastOff", "ReplayJumpFramesFastOn", "ReplayJumpToNow",
             "ReplayJumpToSelectedInPoint", "ReplayJumpToSelectedOutPoint", "ReplayLastEventCameraOff",
             "ReplayLastEventCameraOn", "ReplayLastEventSingleCameraOn", "ReplayLive", "ReplayLiveToggle",
             "ReplayMarkCancel", "ReplayMarkIn", "ReplayMarkInLive", "ReplayMarkInOut", "ReplayMarkInOutLive",
             "ReplayMarkInOutLiveFuture", "ReplayMarkInOutRecorded", "ReplayMarkInRecorded", "ReplayMarkInRecordedNow",
             "ReplayMarkOut", "ReplayMoveLastEvent", "ReplayMoveSelectedEvent", "ReplayMoveSelectedEventDown",
             "ReplayMoveSelectedEventUp", "ReplayMoveSelectedInPoint", "ReplayMoveSelectedOutPoint", "ReplayPause",
             "ReplayPlay", "ReplayPlayAllEvents", "ReplayPlayAllEventsToOutput", "ReplayPlayBackward",
             "ReplayPlayEvent", "ReplayPlayEventsByID", "ReplayPlayEventsByIDToOutput", "ReplayPlayEventToOutput",
             "ReplayPlayForward", "ReplayPlayLastEvent", "ReplayPlayLastEventToOutput", "ReplayPlayNext",
             "ReplayPlayPause", "ReplayPlayPrevious", "ReplayPlaySelectedEvent", "ReplayPlaySelectedEventToOutput",
             "ReplayQuadModeOff", "ReplayQuadModeOn", "ReplayRecorded", "ReplayScrollSelectedEvent",
             "ReplaySelectAllEvents", "ReplaySelectChannelA", "ReplaySelectChannelAB", "ReplaySelectChannelB",
             "ReplaySelectedEventCameraOff", "ReplaySelectedEventCameraOn", "ReplaySelectedEventSingleCameraOn",
             "ReplaySelectFirstEvent", "ReplaySelectLastEvent", "ReplaySelectNextEvent", "ReplaySelectPreviousEvent",
             "ReplaySetAudioSource", "ReplaySetChannelAToBTimecode", "ReplaySetChannelAToBTimecodeAndCamera",
             "ReplaySetChannelBToATimecode", "ReplaySetChannelBToATimecodeAndCamera", "ReplaySetDirectionBackward",
             "ReplaySetDirectionForward", "ReplaySetLastEventText", "ReplaySetLastEventTextCamera",
             "ReplaySetSelectedEventText", "ReplaySetSelectedEventTextCamera", "ReplayAppendLastEventText",
             "ReplayAppendSelectedEventText", "ReplayAppendLastEventTextCamera", "ReplayAppendSelectedEventTextCamera",
             "ReplaySetSpeed", "ReplaySetTimecode", "ReplayShowHide", "ReplayStartRecording",
             "ReplayStartStopRecording", "ReplayStopEvents", "ReplayStopRecording", "ReplaySwapChannels",
             "ReplayToggleQuadMode", "ReplayUpdateSelectedInPoint", "ReplayUpdateSelectedOutPoint",
             "ReplayUpdateSelectedSpeed", "ReplayUpdateSelectedSpeedDefault", "ReplayUpdateSelectedSpeedFromValue",
             "ReplayMoveSelectedEventsToList", "ReplayImportClip", "ReplayMarkFly", "ReplaySetLastEventFly",
             "ReplaySetSelectedEventFly", "ReplaySetLastEventFlyPoint", "ReplaySetSelectedEventFlyPoint",
             "ReplaySetLastEventFlySeconds", "ReplaySetSelectedEventFlySeconds", "ReplayRenderLastEventFly",
             "ReplayRenderSelectedEventFly"},
            {
                {"ReplayImportClip",
                 "Import video files into Instant Replay as events of the current event list (Kavren). Value = file "
                 "path; several paths separated by |."},
                {"ReplayMarkFly",
                 "Fly-through (Kavren): freeze the moment now (Live; else the replay position) and make an event "
                 "round it that plays the first camera of the preset, a flight through the frozen moment along the "
                 "preset's cameras, then the rest on its last camera. Value = preset name (Configure Instant Replay "
                 "▸ Fly-throughs)."},
                {"ReplaySetLastEventFly",
                 "Give the last event a fly-through (Kavren). Value = preset name; empty or None removes it. The "
                 "frozen moment stays, else the replay position inside the event, else its middle."},
                {"ReplaySetSelectedEventFly",
                 "Give the selected events a fly-through (Kavren). Value = preset name; empty or None removes it."},
                {"ReplaySetLastEventFlyPoint",
                 "Freeze the last event's fly-through at the current replay position (Kavren); the flight is "
                 "rendered again."},
                {"ReplaySetSelectedEventFlyPoint",
                 "Freeze the selected events' fly-through at the current replay position (Kavren); the flight is "
                 "rendered again."},
                {"ReplaySetLastEventFlySeconds",
                 "Length of the last event's flight in seconds (Kavren). Value = seconds; 0 = the preset's."},
                {"ReplaySetSelectedEventFlySeconds",
                 "Length of the selected events' flight in seconds (Kavren). Value = seconds; 0 = the preset's."},
                {"ReplayRenderLastEventFly",
                 "Render the last event's fly-through again (Kavren), for example after a camera was calibrated."},
                {"ReplayRenderSelectedEventFly", "Render the selected events' fly-throughs again (Kavren)."},
            }));
    // Five channels by sixteen cameras, 80 names. The empty channel gives the names without a
    // letter, "ReplayCamera1" beside "ReplayACamera1".
    for (const char* channel : {"A", "B", "C", "D", ""})
        registerFunctions("Replay", offered(familyNames(std::string("Replay") + channel + "Camera", numbers(1, 16))));
    registerFunctions("Replay", offered(joined({
                                    familyNames("ReplaySelectEvents", numbers(1, 20)),
                                    familyNames("ReplayToggleLastEventCamera", numbers(1, 16)),
                                    familyNames("ReplayToggleSelectedEventCamera", numbers(1, 16)),
                                })));
    // Many listed names also match the prefixes of this family. That does no harm to the result,
    // since both ways lead to offerThenFallBack with the same name.
    functionRegistry().addFamily(&handleUnlistedName);
    return true;
}();

}  // namespace
}  // namespace kvn::output_functions
