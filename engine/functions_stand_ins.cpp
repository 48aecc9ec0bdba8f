// Stand-ins for the output and device functions whose module this program
// does not have yet: replay, scripts, play lists, NDI and OMT inputs,
// keystrokes, plug-in editors, video delay, the virtual camera and Zoom
// meetings. Each such name is registered here as a stand-in with the
// engine's own answer: the switches of the input's audio plug-ins, silence
// for video delay, or
// a text naming what is missing. A module that comes to handle one
// registers the name in its own file; its step replaces the stand-in's (the
// name keeps its place and category) and nothing here changes. The
// stand-in family answers the same way for the rest of that vocabulary: a
// listed name whose module is not in this program (a test program without
// outputs/, say), the few unlisted whole names and any name with one of the
// prefixes.
#include "engine/engine.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "engine/function_values.h"

#include "app/function_listing.h"
#include "model/api_error.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "model/text.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

namespace kvn {
namespace {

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

// ---- The stand-ins' answer, by the start of the name.

enum class Fallback { AudioPlugin, Silent, Fail };

struct FallbackRule {
    std::string_view start;
    bool wholeName;
    Fallback fallback;
    std::string_view before;  // the failure: before + name + after
    std::string_view after;
    bool withName;
};

constexpr FallbackRule kFallbacks[] = {
    {"AudioPlugin", false, Fallback::AudioPlugin, {}, {}, false},
    {"Zoom", false, Fallback::Fail, "Zoom Plugin for Kavren is not installed", {}, false},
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

void standIn(FunctionContext& c)
{
    const FallbackRule& rule = fallbackFor(c.name);
    switch (rule.fallback) {
    case Fallback::AudioPlugin:
        switchAudioPlugin(c);
        break;
    case Fallback::Silent:
        break;
    case Fallback::Fail:
        throw ApiError(std::string(rule.before) + (rule.withName ? c.name : std::string()) + std::string(rule.after));
    }
}

// ---- The rest of the vocabulary: the built-in table's names nothing
// registered, these whole names, and any name that begins with one of the
// prefixes and has no line break in it.

constexpr std::string_view kUnlistedNames[] = {"StartStopPlayList", "ZoomLeaveMeeting", "ZoomManagerShowHide"};
constexpr std::string_view kNamePrefixes[] = {"Script", "DataSource", "Replay", "Browser",
                                              "NDI",    "OMT",        "PTZ",    "VideoDelay"};

bool isVocabularyName(std::string_view name)
{
    if (functionListingRank(name) != kUnlistedFunction)
        return true;  // listed, and its module is not in this program
    if (std::find(std::begin(kUnlistedNames), std::end(kUnlistedNames), name) != std::end(kUnlistedNames))
        return true;
    for (const std::string_view prefix : kNamePrefixes)
        if (name.starts_with(prefix))
            return name.find_first_of("\n\r") == std::string_view::npos;
    return false;
}

bool answerAsStandIn(FunctionContext& c)
{
    if (!isVocabularyName(c.name))
        return false;
    standIn(c);
    return true;
}

// ---- The stand-in registrations

// Stand-ins for `names`, reading `params`, each with its help in `help`
// when it has one there.
std::vector<FunctionRegistration> standIns(const std::vector<std::string>& names, FunctionParams params = {},
                                           const std::map<std::string, std::string, std::less<>>& help = {})
{
    std::vector<FunctionRegistration> out;
    for (const std::string& name : names) {
        const auto text = help.find(name);
        out.push_back({.name = name,
                       .help = text == help.end() ? std::string() : text->second,
                       .params = params,
                       .run = &standIn,
                       .role = FunctionRole::StandIn});
    }
    return out;
}

// Names nobody handles yet answer as a name nothing knows.
void notFound(FunctionContext& c) { throw ApiError("Function not found: " + shownText(c.call.function())); }

// The names the built-in table lists under `category`.
std::vector<std::string> tableNames(std::string_view category)
{
    for (const BuiltinFunctionGroup& group : builtinFunctionTable())
        if (group.category == category)
            return group.names;
    return {};
}

// The help of the replay functions the replay module does not perform yet.
std::map<std::string, std::string, std::less<>> replayHelp()
{
    return {
        {"ReplayExportLastEvent", "Open the export dialog for the last event."},
        {"ReplayMoveSelectedEventsToList",
         "Export the selected events to files and add them to the replay's List input."},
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
    };
}

const FunctionParams kOnTheInput{FunctionParam::Input, FunctionParam::Value};

const bool standInsRegistered = [] {
    registerFunctions("General", standIns({"ActivatorRefresh", "KeyPress", "SendKeys"}));
    registerFunctions("Audio", standIns({"AudioPluginOff", "AudioPluginOn", "AudioPluginOnOff", "AudioPluginShow"},
                                        kOnTheInput));
    registerFunctions("Output", standIns({"StartVirtualCamera", "StopVirtualCamera", "StartStopVirtualCamera"}));
    registerFunctions("Input", standIns({"VideoDelayStartRecording", "VideoDelayStartStopRecording",
                                         "VideoDelayStopRecording", "SaveVideoDelay", "ZoomJoinMeeting",
                                         "ZoomMuteSelf", "ZoomSelectParticipantByName", "ZoomUnMuteSelf"}));
    registerFunctions("Input", {{.name = "SwapLayerAnimated", .run = &notFound, .role = FunctionRole::StandIn},
                                {.name = "SetLayerAnimated", .run = &notFound, .role = FunctionRole::StandIn}});
    // Whole categories whose module does not exist yet: every name the table lists there.
    registerFunctions("PlayList", standIns(tableNames("PlayList")));
    // The user-script module (remote/scripts/) takes these over where it is linked.
    registerFunctions("Scripting", standIns(tableNames("Scripting")));
    registerFunctions("NDI", standIns(tableNames("NDI")));
    registerFunctions("OMT", standIns(tableNames("OMT")));
    registerFunctions("Replay", standIns(tableNames("Replay"), {}, replayHelp()));
    functionRegistry().addStandInFamily(&answerAsStandIn);
    return true;
}();

}  // namespace
}  // namespace kvn
