#pragma once
// Capture devices as DirectShow lists them: matching a stored id to a
// device, and the devices it adds to the camera list that no other back end
// lists, with their format labels probed once per run.
#include "sources/capture/capture_device_info.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct DsDevice {
    std::string path;  // empty when the device has none
    std::string name;

    // "dshow:" + path, "dshow:" + name (devices without a path) or a bare
    // "\\?\" path compared by its device-path key.
    bool matches(const std::string& id) const;
};

// The system's video capture devices, in enumeration order.
std::vector<DsDevice> enumDsDevices();

// The format labels of a device, probed by the caller's means.
using DsLabelProbe = std::function<std::vector<std::string>(const DsDevice&)>;

// Devices that `knownIds` and `knownNames` do not already cover, never the
// program's own virtual cameras ("Kavren Video …").
std::vector<CaptureDeviceInfo> listDsDevices(const std::vector<std::string>& knownIds,
                                             const std::vector<std::string>& knownNames, bool withFormats);
// The same over a given enumeration and probe (labels cached per id for the
// run, failures as empty lists).
std::vector<CaptureDeviceInfo> listDsDevicesFrom(const std::vector<DsDevice>& devices,
                                                 const std::vector<std::string>& knownIds,
                                                 const std::vector<std::string>& knownNames, bool withFormats,
                                                 const DsLabelProbe& probe);

}  // namespace kvn
