#pragma once
// The sound devices of the machine: enumeration, and capture or playback
// streams of interleaved 32-bit float frames driven by a real-time callback.
// Three back ends: the system's (PulseAudio, else ALSA), the Null back end
// (clock-driven fake devices for tests and headless servers) and none.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct AudioDeviceDesc {
    std::string name;      // as the system reports it
    int channels = 0;      // the device's own channel count in this direction
    bool isDefault = false;
};

// Runs on the stream's own real-time thread for every period: a capture
// stream hands over `frames` recorded frames, a playback stream's callback
// fills them (the buffer arrives zeroed). No lock, no allocation in here.
using AudioStreamCallback = void (*)(void* user, float* samples, int frames);

struct AudioStreamRequest {
    bool playback = true;
    std::string device;    // empty: the system default device
    int channels = 2;      // 0: the device's own count (capture)
    int sampleRate = 48000;
    int periodFrames = 240;
    AudioStreamCallback callback = nullptr;
    void* user = nullptr;
};

// One open stream. Destruction stops it and closes the device; no callback
// runs afterwards. Never throws.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual int channels() const = 0;  // channels of every frame the callback sees
    virtual bool start() = 0;
};

// Thread-safe; enumeration and opening run on the caller's thread (the GUI
// thread in practice) and may take a few milliseconds. Never throws.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::vector<AudioDeviceDesc> devices(bool playback) = 0;
    // The named device, resolved by name now; null when it cannot be opened.
    virtual std::unique_ptr<AudioStream> open(const AudioStreamRequest& request) = 0;
};

// The back end in use: the one chosen by selectAudioBackend, else by the
// environment variable KVN_AUDIO_BACKEND ("system", "null" or "none"), else
// the system's. Null for "none" and when the system offers no audio API.
// Back ends live until the process ends.
AudioBackend* audioBackend();

// Chooses the back end by name for every later call; false (and no change)
// for an unknown name. Streams already open keep running on theirs.
bool selectAudioBackend(std::string_view name);

}  // namespace kvn
