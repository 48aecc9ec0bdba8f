// The built-in function table: each category with its names in order, plain
// runs kept as data, the numbered families expanded by the small generators
// below. Help and steps belong to the registrations.
#include "app/function_listing.h"

#include "model/audio_bus_id.h"
#include "model/option_tables.h"

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvn {

namespace {
using Names = std::vector<std::string>;

// The endings that inputLayers() gives to each layer head, in listing order. There are 15, and
// each one added here adds 11 names to the table, one per head.
const char* const kLayerSuffixes[] = {"Crop", "CropX1", "CropX2", "CropY1", "CropY2", "Height", "PanX", "PanY",
                                      "Rectangle", "Width", "X", "Y", "Zoom", "ZoomX", "ZoomY"};

// Reserves the total length first so that the appends need no further allocation. The result owns
// its bytes, so the pieces may be temporaries, as std::to_string(n) is in numberedNames().
std::string concat(std::string_view a, std::string_view b, std::string_view c = {})
{
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

// prefix + N + suffix for N = 1 .. count.
Names numberedNames(int count, std::string_view prefix, std::string_view suffix = {})
{
    // Numbers are not padded and keep numeric order: a count of 10 with "SetLayer" ends in
    // SetLayer9, SetLayer10. A count of 0 gives an empty run.
    Names out;
    for (int n = 1; n <= count; ++n)
        out.push_back(concat(prefix, std::to_string(n), suffix));
    return out;
}

// "Start" + x, "Stop" + x, "StartStop" + x.
Names startStopNames(std::string_view x)
{
    return {concat("Start", x), concat("Stop", x), concat("StartStop", x)};
}

// x + "Audio" and its six switch and plug-in forms.
Names busAudioNames(std::string_view x)
{
    Names out;
    for (const char* suffix : {"Audio", "AudioOff", "AudioOn", "AudioPluginOff", "AudioPluginOn", "AudioPluginOnOff",
                               "AudioPluginShow"})
        out.push_back(concat(x, suffix));
    return out;
}

// x + each suffix, for each x in order.
Names combine(const Names& heads, const Names& suffixes, std::string_view prefix = {})
{
    // Heads form the outer loop, so the endings of one head stay together: heads A, B with endings
    // Volume, VolumeFade and prefix SetBus give SetBusAVolume, SetBusAVolumeFade, SetBusBVolume,
    // SetBusBVolumeFade. The prefix goes in front although it is the last parameter. An empty list
    // of endings gives no names, so a caller that wants bare heads passes one empty ending.
    Names out;
    for (const std::string& head : heads)
        for (const std::string& suffix : suffixes)
            out.push_back(concat(prefix, head, suffix));
    return out;
}

// The letters of buses A to G, as heads of names.
Names busLetters()
{
    Names out;
    for (const AudioBusId bus : kAudioBuses)
        out.push_back(bus.letterText());
    return out;
}

// A to G, then M for the master.
Names busesThenMaster()
{
    Names out = busLetters();
    out.push_back(AudioBusId::Master.letterText());
    return out;
}

// Takes the effect names from the same option table that functionUsesMix() reads, so an effect
// added there appears here without an edit and moves the names after it down by one place.
Names transitionGroup()
{
    Names plain(transitionEffects.begin(), transitionEffects.end());
    for (const char* name : {"CutDirect", "FadeToBlack", "QuickPlay", "SetFader"})
        plain.emplace_back(name);
    return plain;
}

Names audioBusVolumes()
{
    return combine(busLetters(), {"Volume", "VolumeFade"}, "SetBus");
}

// These names have the shape that familyDescription() recognises, so their help follows from the
// name; a delay name of another shape would get none there.
Names audioDelays()
{
    Names out{"SetMasterDelay"};
    for (const std::string& bus : combine(busLetters(), {"Delay"}, "SetBus"))
        out.push_back(bus);
    return out;
}

// Grouped by effect number, which numberedNames() cannot do because it runs one form through all
// numbers: Effect1, Effect1Off, Effect1On, SetEffect1Strength, then the same for 2 to 4, 16 names
// in all.
Names inputEffects()
{
    Names out;
    for (int n = 1; n <= 4; ++n) {
        const std::string num = std::to_string(n);
        for (const std::string& name : Names{"Effect" + num, "Effect" + num + "Off", "Effect" + num + "On",
                                             "SetEffect" + num + "Strength"})
            out.push_back(name);
    }
    return out;
}

// Eleven heads, SetLayer1 to SetLayer10 and SetLayerDynamic, times 15 endings give 165 names, from
// SetLayer1Crop to SetLayerDynamicZoomY. The bare SetLayer is not made here; table() lists it
// among the plain input names.
Names inputLayers()
{
    const Names suffixes(std::begin(kLayerSuffixes), std::end(kLayerSuffixes));
    Names heads = numberedNames(10, "SetLayer");
    heads.emplace_back("SetLayerDynamic");
    return combine(heads, suffixes);
}

// Seven names per overlay: the bare OverlayInput1, its five suffixed forms, then
// PreviewOverlayInput1. Eight overlays and the single OverlayInputAllOff make 57.
Names overlayGroup()
{
    Names out;
    for (int n = 1; n <= 8; ++n) {
        const std::string channel = "OverlayInput" + std::to_string(n);
        for (const char* suffix : {"", "In", "Out", "Off", "Last", "Zoom"})
            out.push_back(channel + suffix);
        out.push_back("Preview" + channel);
    }
    out.emplace_back("OverlayInputAllOff");
    return out;
}

// Runs through the 16 cameras of one channel before the next: ReplayACamera1 to ReplayACamera16,
// then B, C and D, and last the empty channel, which gives ReplayCamera1 to ReplayCamera16. That
// is 5 x 16 = 80 names.
Names replayCameras()
{
    Names out;
    // The prefix made by concat is a temporary; that is enough, because the run numberedNames()
    // returns owns its strings.
    for (const char* channel : {"A", "B", "C", "D", ""})
        for (const std::string& name : numberedNames(16, concat("Replay", channel, "Camera")))
            out.push_back(name);
    return out;
}

// Appends the runs in order.
void append(Names& out, std::initializer_list<Names> runs)
{
    for (const Names& run : runs)
        out.insert(out.end(), run.begin(), run.end());
}

// Builds the table in pairs of steps: append() collects one category's names, and the groupAs()
// after it closes them into a group. The order of the pairs, and of the names inside them, is the
// listing order, because listedNames() numbers the names straight through. Inserting a name shifts
// the rank of all later ones; ranks are worked out afresh in each run of the program.
std::vector<BuiltinFunctionGroup> table()
{
    std::vector<BuiltinFunctionGroup> groups;
    // Holds the names waiting for a group. std::exchange hands them over and leaves this empty, so
    // the next category starts from nothing; names appended after the last groupAs() would end up
    // in no group.
    Names out;
    // The names appended since the last group are this one's.
    const auto groupAs = [&](const char* category) { groups.push_back({category, std::exchange(out, {})}); };
    // The ranges Stinger1 to 8 and Transition1 to 4 are repeated in functionUsesMix(). Widening
    // them here alone would list the new names without having them count as functions that act on
    // a mix.
    append(out, {transitionGroup(), numberedNames(8, "SetStingerGTInput"), numberedNames(4, "SetTransitionDuration"),
                 numberedNames(4, "SetTransitionEffect"), numberedNames(8, "Stinger"),
                 numberedNames(4, "Transition")});
    groupAs("Transition");
    append(out, {{"ActivatorRefresh", "CallManagerShowHide", "KeyPress", "SendKeys", "Undo"},
                 numberedNames(4, "SetDynamicValue"), numberedNames(4, "SetDynamicInput")});
    groupAs("General");
    // Written and generated runs alternate so that a numbered or lettered family directly follows
    // its bare name. After SetVolumeBusMixer, the single empty ending passed to combine() lets the
    // bus letter close the name, giving SetVolumeBusMixerA to G and then SetVolumeBusMixerM.
    append(out, {{"Audio", "AudioAuto", "AudioAutoOff", "AudioAutoOn", "AudioBus", "AudioBusOff", "AudioBusOn",
                  "AudioChannelMatrixApplyPreset", "AudioMixerShowHide", "AudioOff", "AudioOn", "AudioPluginOff",
                  "AudioPluginOn", "AudioPluginOnOff", "AudioPluginShow"},
                 busAudioNames("BusA"), busAudioNames("BusB"), busAudioNames("BusX"),
                 {"BusXSendToMaster", "BusXSendToMasterOff", "BusXSendToMasterOn", "BusXSolo", "BusXSoloOff",
                  "BusXSoloOn", "SetBalance"},
                 busAudioNames("Master"), audioBusVolumes(),
                 {"SetGain", "SetGainChannel1", "SetGainChannel2", "SetHeadphonesVolume", "SetMasterVolume",
                  "SetMasterVolumeFade", "SetVolume", "SetVolumeBusMixer"},
                 combine(busesThenMaster(), {""}, "SetVolumeBusMixer"),
                 {"SetVolumeChannel1", "SetVolumeChannel2", "SetVolumeChannelMixer"},
                 numberedNames(16, "SetVolumeChannelMixer"),
                 {"SetVolumeFade", "Solo", "SoloAllOff", "SoloOff", "SoloOn", "SoloPFL", "SoloPFLOff", "SoloPFLOn",
                  "HeadphonesAudio", "HeadphonesAudioOn", "HeadphonesAudioOff", "AudioTestTone", "SetNoiseSuppression",
                  "SetDereverb"},
                 audioDelays()});
    groupAs("Audio");
    // Each startStopNames() call adds three names, 21 for the seven calls. The virtual camera's
    // three are written out at the end in the same order.
    append(out, {{"Fullscreen", "FullscreenOff", "FullscreenOn", "SetOutput2", "SetOutput3", "SetOutput4",
                  "SetOutputExternal2", "SetOutputFullscreen", "SetOutputFullscreen2", "Snapshot", "SnapshotInput"},
                 startStopNames("External"), startStopNames("MultiCorder"), startStopNames("NDIOutput"),
                 startStopNames("OMTOutput"), startStopNames("Recording"), startStopNames("SRTOutput"),
                 startStopNames("Streaming"),
                 {"StreamingSetKey", "StreamingSetPassword", "StreamingSetURL", "StreamingSetUsername",
                  "WriteDurationToRecordingLog", "StartVirtualCamera", "StopVirtualCamera", "StartStopVirtualCamera"}});
    groupAs("Output");
    append(out, {{"AdjustCountdown", "ChangeCountdown", "NextTitlePreset", "PauseCountdown", "PauseRender",
                  "PreviousTitlePreset", "ResumeRender", "SelectTitlePreset", "SetColor", "SetCountdown", "SetImage",
                  "SetImageVisible", "SetImageVisibleOff", "SetImageVisibleOn", "SetText", "SetTextColour",
                  "SetTextVisible", "SetTextVisibleOff", "SetTextVisibleOn", "SetTickerSpeed", "StartCountdown",
                  "StopCountdown", "SuspendCountdown", "TitleBeginAnimation"}});
    groupAs("Title");
    // The SetCC family is 3 x 5 = 15 names, from SetCCLiftR to SetCCGainRGB. The category says
    // nothing about mixes: ActiveInput, PreviewInput and its Next and Previous forms are listed
    // here, yet functionUsesMix() counts them.
    append(out, {{"ActiveInput", "AddInput", "AutoPauseOff", "AutoPauseOn", "AutoPlayFirst", "AutoPlayFirstOff",
                  "AutoPlayFirstOn", "AutoPlayNext", "AutoPlayNextOff", "AutoPlayNextOn", "AutoPlayOff", "AutoPlayOn",
                  "AutoRestartOff", "AutoRestartOn", "ColourCorrectionAuto", "ColourCorrectionReset",
                  "CreateVirtualInput", "DeinterlaceOff", "DeinterlaceOn", "ColourMatchOn", "ColourMatchOff",
                  "ColourMatchOnOff", "ColourCorrectionLoad"},
                 inputEffects(), combine({"Lift", "Gamma", "Gain"}, {"R", "G", "B", "Y", "RGB"}, "SetCC"),
                 {"GO", "InputPreviewHide", "InputPreviewShow", "InputPreviewShowHide", "LayerOff", "LayerOn",
                  "LayerOnOff", "ListAdd", "ListExport", "ListPlayOut", "ListRemove", "ListRemoveAll", "ListShowHide",
                  "ListShuffle", "LivePlayPause", "Loop", "LoopOff", "LoopOn", "MarkIn", "MarkOut", "MarkReset",
                  "MarkResetIn", "MarkResetOut", "MirrorOff", "MirrorOn", "MoveInput", "MoveLayer",
                  "MoveMultiViewOverlay", "MultiViewOverlay", "MultiViewOverlayOff", "MultiViewOverlayOn", "NextItem",
                  "NextPicture", "Pause", "Play", "PlayPause", "PreviewInput", "PreviewInputNext",
                  "PreviewInputPrevious", "PreviousItem", "PreviousPicture", "RemoveInput", "ResetInput", "Restart",
                  "SelectCategory", "SelectIndex", "SetAlpha", "SetCCHue", "SetCCSaturation", "SetCrop", "SetCropX1",
                  "SetCropX2", "SetCropY1", "SetCropY2", "SetFrameDelay", "SetInputName", "SetLayer",
                  "SetMultiViewOverlay", "SetPanX", "SetPanY", "SetPictureEffect", "SetPictureEffectDuration",
                  "SetPictureTransition", "SetPosition", "SetRate", "SetRateSlowMotion", "SetZoom", "SharpenOff",
                  "SharpenOn", "SwapLayerAnimated", "SetLayerAnimated", "VideoCallAudioSource", "VideoCallConnect",
                  "VideoCallReconnect", "VideoCallVideoSource", "VideoDelayStartRecording",
                  "VideoDelayStartStopRecording", "VideoDelayStopRecording", "SaveVideoDelay", "WaitForCompletion",
                  "ZoomJoinMeeting", "ZoomMuteSelf", "ZoomSelectParticipantByName", "ZoomUnMuteSelf"},
                 inputLayers()});
    groupAs("Input");
    append(out, {overlayGroup()});
    groupAs("Overlay");
    append(out, {{"NextPlayListEntry", "PreviousPlayListEntry", "SelectPlayList", "StartPlayList", "StopPlayList"}});
    groupAs("PlayList");
    append(out, {{"ScriptStart", "ScriptStartDynamic", "ScriptStop", "ScriptStopAll", "ScriptStopDynamic"}});
    groupAs("Scripting");
    // Written names come first and the numbered families last: 80 camera names,
    // ReplaySelectEvents1 to 20, and 16 camera toggles each for the last and the selected event,
    // 132 in all.
    append(out, {{"ReplayChangeDirection", "ReplayChangeSpeed", "ReplayCopyLastEvent", "ReplayCopySelectedEvent",
                  "ReplayDeleteLastEvent", "ReplayDeleteSelectedEvent", "ReplayDuplicateLastEvent",
                  "ReplayDuplicateSelectedEvent", "ReplayExportLastEvent", "ReplayFastBackward", "ReplayFastForward",
                  "ReplayJumpFrames", "ReplayJumpFramesFastOff", "ReplayJumpFramesFastOn", "ReplayJumpToNow",
                  "ReplayJumpToSelectedInPoint", "ReplayJumpToSelectedOutPoint", "ReplayLastEventCameraOff",
                  "ReplayLastEventCameraOn", "ReplayLastEventSingleCameraOn", "ReplayLive", "ReplayLiveToggle",
                  "ReplayMarkCancel", "ReplayMarkIn", "ReplayMarkInLive", "ReplayMarkInOut", "ReplayMarkInOutLive",
                  "ReplayMarkInOutLiveFuture", "ReplayMarkInOutRecorded", "ReplayMarkInRecorded",
                  "ReplayMarkInRecordedNow", "ReplayMarkOut", "ReplayMoveLastEvent", "ReplayMoveSelectedEvent",
                  "ReplayMoveSelectedEventDown", "ReplayMoveSelectedEventUp", "ReplayMoveSelectedInPoint",
                  "ReplayMoveSelectedOutPoint", "ReplayPause", "ReplayPlay", "ReplayPlayAllEvents",
                  "ReplayPlayAllEventsToOutput", "ReplayPlayBackward", "ReplayPlayEvent", "ReplayPlayEventsByID",
                  "ReplayPlayEventsByIDToOutput", "ReplayPlayEventToOutput", "ReplayPlayForward", "ReplayPlayLastEvent",
                  "ReplayPlayLastEventToOutput", "ReplayPlayNext", "ReplayPlayPause", "ReplayPlayPrevious",
                  "ReplayPlaySelectedEvent", "ReplayPlaySelectedEventToOutput", "ReplayQuadModeOff", "ReplayQuadModeOn",
                  "ReplayRecorded", "ReplayScrollSelectedEvent", "ReplaySelectAllEvents", "ReplaySelectChannelA",
                  "ReplaySelectChannelAB", "ReplaySelectChannelB", "ReplaySelectedEventCameraOff",
                  "ReplaySelectedEventCameraOn", "ReplaySelectedEventSingleCameraOn", "ReplaySelectFirstEvent",
                  "ReplaySelectLastEvent", "ReplaySelectNextEvent", "ReplaySelectPreviousEvent", "ReplaySetAudioSource",
                  "ReplaySetChannelAToBTimecode", "ReplaySetChannelAToBTimecodeAndCamera",
                  "ReplaySetChannelBToATimecode", "ReplaySetChannelBToATimecodeAndCamera", "ReplaySetDirectionBackward",
                  "ReplaySetDirectionForward", "ReplaySetLastEventText", "ReplaySetLastEventTextCamera",
                  "ReplaySetSelectedEventText", "ReplaySetSelectedEventTextCamera", "ReplayAppendLastEventText",
                  "ReplayAppendSelectedEventText", "ReplayAppendLastEventTextCamera",
                  "ReplayAppendSelectedEventTextCamera", "ReplaySetSpeed", "ReplaySetTimecode", "ReplayShowHide",
                  "ReplayStartRecording", "ReplayStartStopRecording", "ReplayStopEvents", "ReplayStopRecording",
                  "ReplaySwapChannels", "ReplayToggleQuadMode", "ReplayUpdateSelectedInPoint",
                  "ReplayUpdateSelectedOutPoint", "ReplayUpdateSelectedSpeed", "ReplayUpdateSelectedSpeedDefault",
                  "ReplayUpdateSelectedSpeedFromValue", "ReplayMoveSelectedEventsToList", "ReplayImportClip",
                  "ReplayMarkFly", "ReplaySetLastEventFly", "ReplaySetSelectedEventFly", "ReplaySetLastEventFlyPoint",
                  "ReplaySetSelectedEventFlyPoint", "ReplaySetLastEventFlySeconds", "ReplaySetSelectedEventFlySeconds",
                  "ReplayRenderLastEventFly", "ReplayRenderSelectedEventFly"},
                 replayCameras(), numberedNames(20, "ReplaySelectEvents"),
                 numberedNames(16, "ReplayToggleLastEventCamera"),
                 numberedNames(16, "ReplayToggleSelectedEventCamera")});
    groupAs("Replay");
    // The NDI output switches, such as StartNDIOutput, are listed under Output instead, by
    // startStopNames().
    append(out, {{"NDICommand", "NDISelectSourceByIndex", "NDISelectSourceByName", "NDIStartRecording",
                  "NDIStopRecording"}});
    groupAs("NDI");
    append(out, {{"OMTPreviewOff", "OMTPreviewOn", "OMTSelectSourceByIndex", "OMTSelectSourceByName"}});
    groupAs("OMT");
    append(out, {{"PTZCreateVirtualInput", "PTZFocusAuto", "PTZFocusFar", "PTZFocusManual", "PTZFocusNear",
                  "PTZFocusStop", "PTZHome", "PTZMoveDown", "PTZMoveDownLeft", "PTZMoveDownRight", "PTZMoveLeft",
                  "PTZMoveRight", "PTZMoveStop", "PTZMoveToVirtualInputPosition",
                  "PTZMoveToVirtualInputPositionByIndex", "PTZMoveUp", "PTZMoveUpLeft", "PTZMoveUpRight",
                  "PTZUpdateVirtualInput", "PTZZoomIn", "PTZZoomOut", "PTZZoomStop"}});
    groupAs("PTZ");
    append(out, {{"LastPreset", "OpenPreset", "SavePreset"}});
    groupAs("Preset");
    append(out, {{"DataSourceAutoNextOff", "DataSourceAutoNextOn", "DataSourceAutoNextOnOff", "DataSourceNextRow",
                  "DataSourcePause", "DataSourcePlay", "DataSourcePlayPause", "DataSourcePreviousRow",
                  "DataSourceSelectRow"}});
    groupAs("DataSources");
    append(out, {{"BrowserBack", "BrowserForward", "BrowserKeyboardDisabled", "BrowserKeyboardEnabled",
                  "BrowserMouseDisabled", "BrowserMouseEnabled", "BrowserNavigate", "BrowserReload"}});
    groupAs("Browser");
    return groups;
}
}  // namespace

// Built on the first call and not changed afterwards. listedNames() keeps pointers to the category
// strings, so the groups must not be modified or rebuilt while the program runs.
const std::vector<BuiltinFunctionGroup>& builtinFunctionTable()
{
    static const std::vector<BuiltinFunctionGroup> groups = table();
    return groups;
}

namespace {
struct Listed {
    std::size_t rank;
    const std::string* category;
};

// Index from name to place, built once. The transparent comparator lets a string_view be looked up
// without making a std::string.
const std::map<std::string, Listed, std::less<>>& listedNames()
{
    static const std::map<std::string, Listed, std::less<>> names = [] {
        std::map<std::string, Listed, std::less<>> out;
        // Counts on from group to group instead of starting again: if the first group held 40
        // names, ranks 0 to 39, the second would begin at 40.
        std::size_t rank = 0;
        for (const BuiltinFunctionGroup& group : builtinFunctionTable())
            for (const std::string& name : group.names)
                out.emplace(name, Listed{rank++, &group.category});
        return out;
    }();
    return names;
}
}  // namespace

// Looks the name up as spelled, so "setvolume" is not found though SetVolume is. A miss gives the
// largest size_t, which makes the catalogue's sort put such names after the listed ones.
std::size_t functionListingRank(std::string_view name)
{
    const auto it = listedNames().find(name);
    return it == listedNames().end() ? kUnlistedFunction : it->second.rank;
}

// The view points into the static table, so it stays valid after the call.
std::string_view builtinFunctionCategory(std::string_view name)
{
    const auto it = listedNames().find(name);
    return it == listedNames().end() ? std::string_view() : std::string_view(*it->second.category);
}

}  // namespace kvn
