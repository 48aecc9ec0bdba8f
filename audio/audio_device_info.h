#pragma once
#include <string>

namespace kvn {

// One entry of a capture or playback device list.
struct AudioDeviceInfo {
    std::string name;      // the device name as the system reports it, or a virtual-input or App Audio label
    int channels = 2;      // never less than 2
    bool isDefault = false;

    bool operator==(const AudioDeviceInfo&) const = default;
};

}  // namespace kvn
