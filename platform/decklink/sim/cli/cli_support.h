#pragma once
// What the simulator's commands share: finding a device and its modes as a
// program would, and a capture that records what a device receives.
#include "platform/decklink/driver.h"
#include "platform/decklink/sim/cli/sim_commands.h"

#include <memory>
#include <string>
#include <vector>

namespace kvn::decklink::sim {

std::string codeText(std::uint32_t code);
// Says why on standard error; the exit code of a failed run.
int fail(const std::string& why);

struct Mode {
    std::string name;
    DisplayMode code{};
    std::int32_t width = 0, height = 0;
    std::int64_t duration = 0, scale = 0;
    FieldDominance dominance{};
    double fps() const { return double(scale) / double(duration); }
};

std::vector<Mode> modesOf(IDeckLinkDisplayModeIterator* iterator);

// The device of that display name (or the first with the interface), and its interface.
template <class Interface>
Ref<Interface> findDevice(const std::string& name, std::string* found, Ref<IDeckLink>* device = nullptr)
{
    Ref<IDeckLinkIterator> iterator;
    if (createIterator(iterator.out()) != S_OK)
        return {};
    Ref<IDeckLink> next;
    while (iterator->Next(next.out()) == S_OK && next) {
        std::string displayName;
        next->GetDisplayName(&displayName);
        if (!name.empty() && displayName != name)
            continue;
        if (Ref<Interface> wanted = queryInterface<Interface>(next.get())) {
            *found = displayName;
            if (device)
                *device = next;
            return wanted;
        }
    }
    return {};
}

template <class Port>
bool pickMode(Port* port, const std::string& name, Mode* mode)
{
    Ref<IDeckLinkDisplayModeIterator> iterator;
    if (port->GetDisplayModeIterator(iterator.out()) != S_OK)
        return false;
    for (const Mode& m : modesOf(iterator.get())) {
        if (name.empty() || m.name == name) {
            *mode = m;
            return true;
        }
    }
    return false;
}

class Recorder;
struct CaptureRun {
    CaptureRun();
    ~CaptureRun();
    Ref<IDeckLinkInput> input;
    std::unique_ptr<Recorder> recorder;
    std::string device;
};

// Starts capturing a device in a mode: frames with a signal to `video`,
// their sound to `audio`, a JSON line each to `log` (each optional), until
// `frames` came. Gives 0, or the exit code of a failed start.
int openCapture(const std::string& name, const std::string& modeName, const CliOptions& o, const std::string& audio,
                const std::string& video, const std::string& log, int frames, CaptureRun* run);
void closeCapture(CaptureRun* run);
bool waitForCapture(CaptureRun& run, double seconds);
// Until the capture delivered its first frame, signal or not: it runs.
bool waitForFirstFrame(CaptureRun& run, double seconds);
std::size_t capturedFrames(CaptureRun& run);
// {"device", "frames", "noSignalFrames", "formatChanges", "fps", "dropped"} as JSON text.
std::string captureSummary(CaptureRun& run);

}  // namespace kvn::decklink::sim
