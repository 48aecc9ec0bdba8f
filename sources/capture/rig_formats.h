#pragma once
// The fake capture rig's devices in the shapes the capture back ends read:
// a format as a driver's media type and capability.
#include "platform/camera_rig.h"
#include "sources/capture/ds_formats.h"
#include "sources/capture/mf_formats.h"

#include <vector>

namespace kvn {

MediaTypeDesc rigMediaType(const RigFormat& format);
std::vector<DsCapability> rigCapabilities(const RigDevice& device);
std::vector<MfType> rigMfTypes(const RigDevice& device);
// The rig device that a device id names (by device-path key), if present.
bool findRigDevice(const std::string& id, RigDevice* out);

}  // namespace kvn
