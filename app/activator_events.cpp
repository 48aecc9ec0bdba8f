// Runs of names in the activator editor's order; the numbered runs of the
// mixes start at 2 because the plain Input and InputPreview stand for mix 1.
#include "app/activator_events.h"

#include "model/audio_bus_id.h"

#include <initializer_list>

namespace kvn {

namespace {
using EventList = std::vector<std::string>;

// Appends at the end, so the order of the calls in buildActivatorEvents is the order of the
// finished list.
void appendEvents(EventList& out, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        out.emplace_back(name);
}

// Both ends are included: 2 to 16 adds 15 names, and a first above last adds none.
void appendNumberedEvents(EventList& out, const std::string& prefix, int first, int last,
                          const std::string& suffix = {})
{
    for (int n = first; n <= last; ++n)
        out.push_back(prefix + std::to_string(n) + suffix);
}

// The bus is the outer loop, so a bus keeps its names together: prefix "Bus" gives BusAVolume,
// BusAAudio, BusASolo, then those of bus B.
void appendBusEvents(EventList& out, const std::string& prefix, std::initializer_list<const char*> suffixes)
{
    for (const AudioBusId bus : kAudioBuses)
        for (const char* suffix : suffixes)
            out.push_back(prefix + bus.letter() + suffix);
}

// A bus adds five names: one InputBus, three Bus and one VideoCallAudioSourceBus. Seven buses make
// 35, and with the 126 names that don't depend on a bus that is the 161 the header states, so a
// change here or to kAudioBuses changes that count.
EventList buildActivatorEvents()
{
    EventList e;
    appendEvents(e, {"None", "Default", "Input"});
    appendNumberedEvents(e, "InputMix", 2, 16);
    appendEvents(e, {"InputPreview"});
    appendNumberedEvents(e, "InputPreviewMix", 2, 16);
    appendNumberedEvents(e, "InputDynamic", 1, 4);
    appendEvents(e, {"InputPlaying", "InputVolume", "InputAudio", "InputAudioAuto", "InputSolo", "InputHeadphones",
                     "InputMasterAudio"});
    appendBusEvents(e, "InputBus", {"Audio"});
    appendNumberedEvents(e, "InputVolumeChannelMixer", 1, 16);
    appendNumberedEvents(e, "Overlay", 1, 8);
    // A second run after the plain one: Overlay1 to Overlay8 come first, then Overlay1Any to
    // Overlay8Any.
    appendNumberedEvents(e, "Overlay", 1, 8, "Any");
    appendEvents(e, {"FadeToBlack", "Recording", "Streaming", "External", "MultiCorder", "Fullscreen",
                     "MasterVolume", "MasterAudio", "MasterHeadphones"});
    appendBusEvents(e, "Bus", {"Volume", "Audio", "Solo"});
    appendEvents(e, {"ReplayPlaying"});
    appendNumberedEvents(e, "ReplayCamera", 1, 8);
    appendNumberedEvents(e, "ReplayACamera", 1, 8);
    appendNumberedEvents(e, "ReplayBCamera", 1, 8);
    appendEvents(e, {"ReplayRecording", "ReplayPlayForward", "ReplayPlayBackward", "ReplayLive", "ReplayChannelAB",
                     "ReplayChannelA", "ReplayChannelB", "ReplayQuadMode"});
    appendEvents(e, {"VideoCallAudioSourceMaster", "VideoCallAudioSourceHeadphones"});
    // The one empty suffix still makes a name per bus, ending in the letter; an empty list would
    // add nothing.
    appendBusEvents(e, "VideoCallAudioSourceBus", {""});
    appendNumberedEvents(e, "VideoCallSourceOutput", 1, 4);
    appendEvents(e, {"ButtonPress"});
    return e;
}

// Built before main, like the other option tables.
const EventList& activatorEventList = activatorEvents();
}  // namespace

const std::vector<std::string>& activatorEvents()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const EventList names = buildActivatorEvents();
    return names;
}

}  // namespace kvn
