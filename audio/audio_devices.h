#pragma once
// Device lists of the audio engine and whether a capture label can be
// opened now. Everything here runs on the caller's thread (the GUI thread in
// practice) and never throws; without an audio back end the lists are empty.
#include "audio/audio_device_info.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

class AudioBackend;

// The process-wide audio back end, or null when there is none.
AudioBackend* audioContext();

// The capture devices, then the virtual inputs when their driver is there
// (never on this platform), then the App Audio labels.
std::vector<AudioDeviceInfo> captureDeviceList();
// The playback devices.
std::vector<AudioDeviceInfo> playbackDeviceList();

// The real devices of one direction, under the enumeration mutex.
std::vector<AudioDeviceInfo> listDevices(bool playback);

// The device the back end opens for `name` (byte for byte, case-sensitive),
// looked up under the enumeration mutex; false when none has that name.
using AudioDeviceId = std::string;
bool findDeviceId(const std::string& name, bool playback, AudioDeviceId& id);

// The names that select the system default device: "", "default", "Default".
bool isDefaultDeviceName(std::string_view name);

// Whether the capture label can be opened now: the default names, App Audio
// and virtual-input labels always; device names when the capture list, at
// most 1.5 s old, holds them.
bool audioInputAvailable(const std::string& label);
// The same at `nowNs` on the monotonic clock.
bool audioInputAvailableAt(const std::string& label, std::int64_t nowNs);

}  // namespace kvn
