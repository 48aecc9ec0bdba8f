#pragma once
#include <memory>
#include <string>

namespace kvn {

class AudioRing;

// One open capture source of an input, chosen by its label: an App Audio
// label, a virtual-input name, or a capture device name ("", "default" and
// "Default" for the system default). The constructor opens and starts it;
// `ok` says whether sound flows, `error` why not. A failed object stays
// failed: its owner replaces it to retry. Built and destroyed on the
// caller's thread; never throws for device problems.
//
// Device captures write stereo frames built by the channel selection into the
// ring; with the selection "All" they keep as many device channels as the ring
// has. Frames that do not fit the ring are dropped.
class AudioDeviceIn {
public:
    AudioDeviceIn(const std::string& label, const std::string& channelSelection, std::shared_ptr<AudioRing> ring);
    ~AudioDeviceIn();
    AudioDeviceIn(const AudioDeviceIn&) = delete;
    AudioDeviceIn& operator=(const AudioDeviceIn&) = delete;

    bool ok = false;
    std::string error;

    struct State;

private:
    void openDevice(const std::string& name, const std::string& channelSelection);

    std::unique_ptr<State> state_;
};

}  // namespace kvn
