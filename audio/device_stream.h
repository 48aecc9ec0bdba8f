#pragma once
// Opening one device stream for the capture and playback objects: the name
// resolved to a device (or the default), the stream opened at 48 kHz with a
// 240-frame period. Caller's thread.
#include "platform/audio_backend.h"

#include <memory>
#include <string>

namespace kvn {

inline constexpr int kDevicePeriodFrames = 240;  // 5 ms

enum class DeviceOpen { Opened, NoBackend, NotFound, Failed };

struct OpenedStream {
    DeviceOpen result = DeviceOpen::Failed;
    std::unique_ptr<AudioStream> stream;
};

// `channels` 0 asks for the device's own channel count.
OpenedStream openDeviceStream(const std::string& name, bool playback, int channels, AudioStreamCallback callback,
                              void* user);

}  // namespace kvn
