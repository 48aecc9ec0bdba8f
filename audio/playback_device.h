#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kvn {

class AudioRing;

// One open playback device: an engine output (master, headphones, a bus)
// that the mix thread feeds through write(), or a virtual cable that plays an
// audio tap's ring directly. The constructor opens and starts the device
// ("", "default" and "Default" for the system default) on the channels the
// spec names; `ok` and `error` say how that went. A failed object stays
// failed. Built and destroyed on the caller's thread (never the mix thread);
// never throws for device problems.
//
// The device callback keeps at most 90 ms queued (cutting back to 30 ms) and
// plays silence for frames that have not arrived, counting one underrun per
// short callback.
class PlaybackDevice {
public:
    PlaybackDevice(const std::string& deviceName, const std::string& channelSpec, AudioRing* sourceRing = nullptr);
    ~PlaybackDevice();
    PlaybackDevice(const PlaybackDevice&) = delete;
    PlaybackDevice& operator=(const PlaybackDevice&) = delete;

    // Mix thread: queues interleaved stereo frames; frames that do not fit
    // are dropped; nothing happens on a failed device.
    void write(const float* frames, int count);

    // Callbacks that found fewer frames than they had to play.
    std::atomic<std::int64_t> underruns{0};
    bool ok = false;
    std::string error;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace kvn
