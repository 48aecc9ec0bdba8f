#pragma once
// The Null audio back end: fake devices, each stream on its own clock thread
// that calls back every period, optionally off-rate by some parts per million
// so that drift handling can be exercised. Inputs deliver silence or a
// 1 kHz tone at −18 dBFS or marks that tell the channels apart; outputs play
// into nothing (or a monitor).
#include "platform/audio_backend.h"

#include <cstdint>

namespace kvn {

enum class NullSignal {
    Silence,
    Tone,          // 1 kHz at −18 dBFS on every channel
    ChannelMarks,  // channel c holds the constant (c + 1) / 64
};

struct NullAudioDevice {
    std::string name;
    bool playback = false;
    int channels = 2;
    double ppm = 0.0;  // clock error: +1000 runs 0.1 % fast
    NullSignal signal = NullSignal::Silence;  // what an input records
    bool isDefault = false;
};

// "Null Output" (default playback), "Null Input" (default capture, silent)
// and "Test Tone Input", all stereo and on time.
std::vector<NullAudioDevice> defaultNullAudioDevices();

// Replaces the device set of the Null back end; streams opened later see it.
void setNullAudioDevices(std::vector<NullAudioDevice> devices);

// How often the Null back end was enumerated since the process started.
std::uint64_t nullAudioEnumerations();

// Sees what every Null output plays, on that output's clock thread.
class NullOutputMonitor {
public:
    virtual ~NullOutputMonitor() = default;
    virtual void played(const std::string& device, const float* samples, int frames, int channels) = 0;
};
// Installs the monitor (null removes it); the caller keeps it alive until
// it is removed and every Null output that saw it is closed.
void setNullOutputMonitor(NullOutputMonitor* monitor);

std::unique_ptr<AudioBackend> makeNullAudioBackend();

}  // namespace kvn
