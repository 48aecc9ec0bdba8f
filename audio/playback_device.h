#pragma once
#include "audio/audio_device_out.h"

#include <memory>
#include <string>

namespace kvn {

class AudioRing;

// One open playback device: an engine output (master, headphones, a bus)
// that the mix thread feeds through write(), or a virtual cable that plays an
// audio tap's ring directly. The constructor opens and starts the device
// ("", "default" and "Default" for the system default) on the channels the
// selection names; `ok` and `error` say how that went. A failed object stays
// failed. Built and destroyed on the caller's thread (never the mix thread);
// never throws for device problems.
//
// The device callback keeps at most 90 ms queued (cutting back to 30 ms) and
// plays silence for frames that have not arrived, counting one underrun per
// short callback.
class PlaybackDevice final : public AudioDeviceOut {
public:
    PlaybackDevice(const std::string& deviceName, const std::string& channelSelection, AudioRing* sourceRing = nullptr);
    ~PlaybackDevice() override;
    PlaybackDevice(const PlaybackDevice&) = delete;
    PlaybackDevice& operator=(const PlaybackDevice&) = delete;

    // Mix thread: queues interleaved stereo frames; frames that do not fit
    // are dropped; nothing happens on a failed device.
    void write(const float* frames, int count) override;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The audio engine's default device opener: a PlaybackDevice without a
// source ring. Caller's thread.
std::shared_ptr<AudioDeviceOut> openPlaybackDevice(const std::string& deviceName, const std::string& channelSelection);

}  // namespace kvn
