// The core vocabulary of named functions: plain runs kept as data, the
// numbered families expanded by the small generators below.
#include "app/builtin_functions.h"

#include "model/option_tables.h"

#include <map>

namespace kvn {

namespace {
using Names = std::vector<std::string>;

const char* const kLayerSuffixes[] = {"Crop", "CropX1", "CropX2", "CropY1", "CropY2", "Height", "PanX", "PanY",
                                      "Rectangle", "Width", "X", "Y", "Zoom", "ZoomX", "ZoomY"};

std::string concat(std::string_view a, std::string_view b, std::string_view c = {})
{
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

// x + each suffix, for each x in order.
Names combine(const Names& heads, const Names& suffixes, std::string_view prefix = {})
{
    Names out;
    for (const std::string& head : heads)
        for (const std::string& suffix : suffixes)
            out.push_back(concat(prefix, head, suffix));
    return out;
}

Names letters(std::string_view chars)
{
    Names out;
    for (char c : chars)
        out.emplace_back(1, c);
    return out;
}

Names transitionGroup()
{
    Names plain = transitionEffectNames();
    for (const char* name : {"CutDirect", "FadeToBlack", "QuickPlay", "SetFader"})
        plain.emplace_back(name);
    return plain;
}

Names audioBusVolumes()
{
    return combine(letters("ABCDEFG"), {"Volume", "VolumeFade"}, "SetBus");
}

Names audioDelays()
{
    Names out{"SetMasterDelay"};
    for (const std::string& bus : combine(letters("ABCDEFG"), {"Delay"}, "SetBus"))
        out.push_back(bus);
    return out;
}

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

Names inputLayers()
{
    const Names suffixes(std::begin(kLayerSuffixes), std::end(kLayerSuffixes));
    Names heads = numberedNames(10, "SetLayer");
    heads.emplace_back("SetLayerDynamic");
    return combine(heads, suffixes);
}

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

Names replayCameras()
{
    Names out;
    for (const char* channel : {"A", "B", "C", "D", ""})
        for (const std::string& name : numberedNames(16, concat("Replay", channel, "Camera")))
            out.push_back(name);
    return out;
}

// "Delay everything ..." for SetMasterDelay and SetBusADelay .. SetBusGDelay.
std::string delayDescription(std::string_view name)
{
    const bool master = name == "SetMasterDelay";
    const bool bus = name.size() == 12 && name.substr(0, 6) == "SetBus" && name[6] >= 'A' && name[6] <= 'G' &&
                     name.substr(7) == "Delay";
    if (!master && !bus)
        return {};
    const std::string who = master ? std::string("the Master") : concat("Bus ", name.substr(6, 1));
    const std::string_view tail = master ? "" : ", its Send To Master";
    return "Delay everything " + who +
           " sends out (its audio output, recordings, streams and other outputs that take it" + std::string(tail) +
           "); its meters, Solo and the headphones stay live (Kavren). Value = milliseconds 0-2000, +/- for relative.";
}

// "Transition the Input into Overlay D." and its siblings; empty for other names.
std::string overlayDescription(std::string_view name)
{
    if (name.size() <= 12 || name.substr(0, 12) != "OverlayInput")
        return {};
    const std::string channel(1, name[12]);
    const std::string_view rest = name.substr(13);
    if (rest == "In")
        return "Transition the Input into Overlay " + channel + ".";
    if (rest == "Out")
        return "Transition Overlay " + channel + " out.";
    if (rest.empty())
        return "Toggle the Input on or off as Overlay " + channel + ".";
    return {};
}

const std::map<std::string, std::string, std::less<>>& fixedDescriptions()
{
    static const std::map<std::string, std::string, std::less<>> table{
        {"Cut", "Cut the Preview Input (or the specified Input) to the Output."},
        {"Fade", "Fade the Preview Input (or the specified Input) to the Output. Duration in milliseconds."},
        {"PreviewInput", "Send the specified Input to Preview."},
        {"ActiveInput", "Cut the specified Input directly to the Output."},
        {"SetText", "Set text of a Title field. Input, SelectedName (field) and Value required."},
        {"SetVolume", "Set Input volume 0-100 (Value). Prefix with + or - for relative change."},
        {"StartStopRecording", "Start or stop recording."},
        {"FadeToBlack", "Toggle Fade To Black on the Output."},
        {"ResetInput",
         "Re-open the Input with the same settings (reconnects cameras, streams and capture devices; a Title is "
         "loaded again from its file, with its pictures and Data Sources)."},
        {"SoloAllOff", "Turn off Solo for all Inputs and Busses."},
        {"SetVolumeBusMixer", "Set the Input's send level to a bus. Value = Bus,Volume (M-G, 0-100)."},
        {"VideoCallAudioSource",
         "Set the return audio of a Video Call: Master, Headphones, BusA-BusG (automatic mix-minus)."},
        {"HeadphonesAudio", "Turn the headphones output on or off (Kavren)."},
        {"HeadphonesAudioOn", "Turn the headphones output on (Kavren)."},
        {"HeadphonesAudioOff", "Turn the headphones output off (Kavren)."},
        {"SetNoiseSuppression",
         "Noise suppression of an input (Kavren). Value = 0 (off) to 100, +/- for relative."},
        {"SetDereverb",
         "Room echo (reverberation tail) suppression of an input (Kavren). Value = 0 (off) to 100, +/- for "
         "relative."},
        {"AudioTestTone",
         "Play a test signal on an output instead of its mix (Kavren). Value = Output,Signal: Output M, A-G or H "
         "(headphones); Signal Off, Tone, LeftRight, Pink or Beep. At -18 dBFS."},
        {"ReplayImportClip",
         "Import video files into Instant Replay as events of the current event list (Kavren). Value = file "
         "path; several paths separated by |."},
        {"ReplayMarkFly",
         "Fly-through (Kavren): freeze the moment now (Live; else the replay position) and make an event round "
         "it that plays the first camera of the preset, a flight through the frozen moment along the preset's "
         "cameras, then the rest on its last camera. Value = preset name (Configure Instant Replay ▸ "
         "Fly-throughs)."},
        {"ReplaySetLastEventFly",
         "Give the last event a fly-through (Kavren). Value = preset name; empty or None removes it. The frozen "
         "moment stays, else the replay position inside the event, else its middle."},
        {"ReplaySetSelectedEventFly",
         "Give the selected events a fly-through (Kavren). Value = preset name; empty or None removes it."},
        {"ReplaySetLastEventFlyPoint",
         "Freeze the last event's fly-through at the current replay position (Kavren); the flight is rendered "
         "again."},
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
        {"ColourMatchOn",
         "Turn on the input's colour chart match (Colour Correction ▸ Match with a Colour Chart; Kavren)."},
        {"ColourMatchOff", "Turn off the input's colour chart match (Kavren)."},
        {"ColourMatchOnOff", "Toggle the input's colour chart match on or off (Kavren)."},
        {"ColourCorrectionLoad",
         "Apply a saved Colour Correction preset (Colour Correction ▸ Presets ▸ Save, with its colour chart "
         "match) to the input (Kavren). Value = file path."},
    };
    return table;
}
}  // namespace

const std::vector<std::string>& transitionEffectNames()
{
    static const std::vector<std::string> names(transitionEffects.begin(), transitionEffects.end());
    return names;
}

std::vector<std::string> numberedNames(int count, std::string_view prefix, std::string_view suffix)
{
    std::vector<std::string> out;
    for (int n = 1; n <= count; ++n)
        out.push_back(concat(prefix, std::to_string(n), suffix));
    return out;
}

std::vector<std::string> startStopNames(std::string_view x)
{
    return {concat("Start", x), concat("Stop", x), concat("StartStop", x)};
}

std::vector<std::string> busAudioNames(std::string_view x)
{
    std::vector<std::string> out;
    for (const char* suffix : {"Audio", "AudioOff", "AudioOn", "AudioPluginOff", "AudioPluginOn", "AudioPluginOnOff",
                               "AudioPluginShow"})
        out.push_back(concat(x, suffix));
    return out;
}

void addFunctionGroup(std::vector<builtinFunctionGroup>& table, std::string_view category,
                      std::initializer_list<std::vector<std::string>> runs)
{
    builtinFunctionGroup group{std::string(category), {}};
    for (const auto& run : runs)
        group.names.insert(group.names.end(), run.begin(), run.end());
    table.push_back(std::move(group));
}

std::vector<builtinFunctionGroup> builtinFunctionTable()
{
    std::vector<builtinFunctionGroup> t;
    addFunctionGroup(t, "Transition",
                     {transitionGroup(), numberedNames(8, "SetStingerGTInput"), numberedNames(4, "SetTransitionDuration"),
                      numberedNames(4, "SetTransitionEffect"), numberedNames(8, "Stinger"),
                      numberedNames(4, "Transition")});
    addFunctionGroup(t, "General",
                     {{"ActivatorRefresh", "CallManagerShowHide", "KeyPress", "SendKeys", "Undo"},
                      numberedNames(4, "SetDynamicValue"), numberedNames(4, "SetDynamicInput")});
    addFunctionGroup(
        t, "Audio",
        {{"Audio", "AudioAuto", "AudioAutoOff", "AudioAutoOn", "AudioBus", "AudioBusOff", "AudioBusOn",
          "AudioChannelMatrixApplyPreset", "AudioMixerShowHide", "AudioOff", "AudioOn", "AudioPluginOff",
          "AudioPluginOn", "AudioPluginOnOff", "AudioPluginShow"},
         busAudioNames("BusA"), busAudioNames("BusB"), busAudioNames("BusX"),
         {"BusXSendToMaster", "BusXSendToMasterOff", "BusXSendToMasterOn", "BusXSolo", "BusXSoloOff", "BusXSoloOn",
          "SetBalance"},
         busAudioNames("Master"), audioBusVolumes(),
         {"SetGain", "SetGainChannel1", "SetGainChannel2", "SetHeadphonesVolume", "SetMasterVolume",
          "SetMasterVolumeFade", "SetVolume", "SetVolumeBusMixer"},
         combine(letters("ABCDEFGM"), {""}, "SetVolumeBusMixer"),
         {"SetVolumeChannel1", "SetVolumeChannel2", "SetVolumeChannelMixer"},
         numberedNames(16, "SetVolumeChannelMixer"),
         {"SetVolumeFade", "Solo", "SoloAllOff", "SoloOff", "SoloOn", "SoloPFL", "SoloPFLOff", "SoloPFLOn",
          "HeadphonesAudio", "HeadphonesAudioOn", "HeadphonesAudioOff", "AudioTestTone", "SetNoiseSuppression",
          "SetDereverb"},
         audioDelays()});
    addFunctionGroup(t, "Output",
                     {{"Fullscreen", "FullscreenOff", "FullscreenOn", "SetOutput2", "SetOutput3", "SetOutput4",
                       "SetOutputExternal2", "SetOutputFullscreen", "SetOutputFullscreen2", "Snapshot",
                       "SnapshotInput"},
                      startStopNames("External"), startStopNames("MultiCorder"), startStopNames("NDIOutput"),
                      startStopNames("OMTOutput"), startStopNames("Recording"), startStopNames("SRTOutput"),
                      startStopNames("Streaming"),
                      {"StreamingSetKey", "StreamingSetPassword", "StreamingSetURL", "StreamingSetUsername",
                       "WriteDurationToRecordingLog", "StartVirtualCamera", "StopVirtualCamera",
                       "StartStopVirtualCamera"}});
    addFunctionGroup(t, "Title",
                     {{"AdjustCountdown", "ChangeCountdown", "NextTitlePreset", "PauseCountdown", "PauseRender",
                       "PreviousTitlePreset", "ResumeRender", "SelectTitlePreset", "SetColor", "SetCountdown",
                       "SetImage", "SetImageVisible", "SetImageVisibleOff", "SetImageVisibleOn", "SetText",
                       "SetTextColour", "SetTextVisible", "SetTextVisibleOff", "SetTextVisibleOn", "SetTickerSpeed",
                       "StartCountdown", "StopCountdown", "SuspendCountdown", "TitleBeginAnimation"}});
    addFunctionGroup(
        t, "Input",
        {{"ActiveInput", "AddInput", "AutoPauseOff", "AutoPauseOn", "AutoPlayFirst", "AutoPlayFirstOff",
          "AutoPlayFirstOn", "AutoPlayNext", "AutoPlayNextOff", "AutoPlayNextOn", "AutoPlayOff", "AutoPlayOn",
          "AutoRestartOff", "AutoRestartOn", "ColourCorrectionAuto", "ColourCorrectionReset", "CreateVirtualInput",
          "DeinterlaceOff", "DeinterlaceOn", "ColourMatchOn", "ColourMatchOff", "ColourMatchOnOff",
          "ColourCorrectionLoad"},
         inputEffects(), combine({"Lift", "Gamma", "Gain"}, {"R", "G", "B", "Y", "RGB"}, "SetCC"),
         {"GO", "InputPreviewHide", "InputPreviewShow", "InputPreviewShowHide", "LayerOff", "LayerOn",
          "LayerOnOff", "ListAdd", "ListExport", "ListPlayOut", "ListRemove", "ListRemoveAll", "ListShowHide",
          "ListShuffle", "LivePlayPause", "Loop", "LoopOff", "LoopOn", "MarkIn", "MarkOut", "MarkReset",
          "MarkResetIn", "MarkResetOut", "MirrorOff", "MirrorOn", "MoveInput", "MoveLayer", "MoveMultiViewOverlay",
          "MultiViewOverlay", "MultiViewOverlayOff", "MultiViewOverlayOn", "NextItem", "NextPicture", "Pause",
          "Play", "PlayPause", "PreviewInput", "PreviewInputNext", "PreviewInputPrevious", "PreviousItem",
          "PreviousPicture", "RemoveInput", "ResetInput", "Restart", "SelectCategory", "SelectIndex", "SetAlpha",
          "SetCCHue", "SetCCSaturation", "SetCrop", "SetCropX1", "SetCropX2", "SetCropY1", "SetCropY2",
          "SetFrameDelay", "SetInputName", "SetLayer", "SetMultiViewOverlay", "SetPanX", "SetPanY",
          "SetPictureEffect", "SetPictureEffectDuration", "SetPictureTransition", "SetPosition", "SetRate",
          "SetRateSlowMotion", "SetZoom", "SharpenOff", "SharpenOn", "SwapLayerAnimated", "SetLayerAnimated",
          "VideoCallAudioSource", "VideoCallConnect", "VideoCallReconnect", "VideoCallVideoSource",
          "VideoDelayStartRecording", "VideoDelayStartStopRecording", "VideoDelayStopRecording", "SaveVideoDelay",
          "WaitForCompletion", "ZoomJoinMeeting", "ZoomMuteSelf", "ZoomSelectParticipantByName", "ZoomUnMuteSelf"},
         inputLayers()});
    addFunctionGroup(t, "Overlay", {overlayGroup()});
    addFunctionGroup(t, "PlayList",
                     {{"NextPlayListEntry", "PreviousPlayListEntry", "SelectPlayList", "StartPlayList",
                       "StopPlayList"}});
    addFunctionGroup(t, "Scripting",
                     {{"ScriptStart", "ScriptStartDynamic", "ScriptStop", "ScriptStopAll", "ScriptStopDynamic"}});
    addFunctionGroup(
        t, "Replay",
        {{"ReplayChangeDirection", "ReplayChangeSpeed", "ReplayCopyLastEvent", "ReplayCopySelectedEvent",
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
         replayCameras(), numberedNames(20, "ReplaySelectEvents"), numberedNames(16, "ReplayToggleLastEventCamera"),
         numberedNames(16, "ReplayToggleSelectedEventCamera")});
    addFunctionGroup(t, "NDI",
                     {{"NDICommand", "NDISelectSourceByIndex", "NDISelectSourceByName", "NDIStartRecording",
                       "NDIStopRecording"}});
    addFunctionGroup(t, "OMT",
                     {{"OMTPreviewOff", "OMTPreviewOn", "OMTSelectSourceByIndex", "OMTSelectSourceByName"}});
    addFunctionGroup(
        t, "PTZ",
        {{"PTZCreateVirtualInput", "PTZFocusAuto", "PTZFocusFar", "PTZFocusManual", "PTZFocusNear", "PTZFocusStop",
          "PTZHome", "PTZMoveDown", "PTZMoveDownLeft", "PTZMoveDownRight", "PTZMoveLeft", "PTZMoveRight",
          "PTZMoveStop", "PTZMoveToVirtualInputPosition", "PTZMoveToVirtualInputPositionByIndex", "PTZMoveUp",
          "PTZMoveUpLeft", "PTZMoveUpRight", "PTZUpdateVirtualInput", "PTZZoomIn", "PTZZoomOut", "PTZZoomStop"}});
    addFunctionGroup(t, "Preset", {{"LastPreset", "OpenPreset", "SavePreset"}});
    addFunctionGroup(t, "DataSources",
                     {{"DataSourceAutoNextOff", "DataSourceAutoNextOn", "DataSourceAutoNextOnOff",
                       "DataSourceNextRow", "DataSourcePause", "DataSourcePlay", "DataSourcePlayPause",
                       "DataSourcePreviousRow", "DataSourceSelectRow"}});
    addFunctionGroup(t, "Browser",
                     {{"BrowserBack", "BrowserForward", "BrowserKeyboardDisabled", "BrowserKeyboardEnabled",
                       "BrowserMouseDisabled", "BrowserMouseEnabled", "BrowserNavigate", "BrowserReload"}});
    return t;
}

std::string functionDescription(std::string_view name)
{
    if (std::string overlay = overlayDescription(name); !overlay.empty())
        return overlay;
    if (std::string delay = delayDescription(name); !delay.empty())
        return delay;
    const auto& fixed = fixedDescriptions();
    const auto it = fixed.find(name);
    return it == fixed.end() ? std::string() : it->second;
}

}  // namespace kvn
