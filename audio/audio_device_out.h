#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kvn {

// A playback device the audio engine feeds one output into (the master, the
// headphones or a bus). Its maker opens and starts it, its destructor stops
// and closes it; both happen on the caller's side, never on the mix thread,
// which only writes blocks into it. Device problems are never thrown: a
// device that could not be opened has `ok` false and says why in `error`.
class AudioDeviceOut {
public:
    virtual ~AudioDeviceOut();

    // Mix thread: one block of interleaved stereo frames. Frames that do not
    // fit into the device's buffer are dropped; nothing waits.
    virtual void write(const float* frames, int count) = 0;

    std::atomic<std::int64_t> underruns{0};  // playback callbacks that found too few frames
    bool ok = false;
    std::string error;
};

// Opens the playback device named `deviceName` for the channels of
// `channelSelection` ("1 + 2", "3", ...). Caller's thread. May return null or a
// device whose `ok` is false.
using AudioDeviceOpener =
    std::function<std::shared_ptr<AudioDeviceOut>(const std::string& deviceName, const std::string& channelSelection)>;

}  // namespace kvn
