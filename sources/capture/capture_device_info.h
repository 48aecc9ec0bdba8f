#pragma once
#include <string>
#include <vector>

namespace kvn {

// One device offered for camera inputs: `id` is what an input stores in its
// deviceId, `name` what it stores in its deviceLabel.
struct CaptureDeviceInfo {
    std::string id;
    std::string name;
    std::vector<std::string> formats;  // "%dx%d %.2ffps" labels, when asked for
};

}  // namespace kvn
