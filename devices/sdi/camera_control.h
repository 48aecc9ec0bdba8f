#pragma once
// The vocabulary of the Blackmagic SDI camera control protocol: the fixed
// catalogue of camera parameters, the lookup of a parameter by the name a
// user types, and the encoder of one parameter change. Multi-byte values
// are little-endian in this protocol. Pure functions, any thread.
#include "devices/sdi/sdi_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvn::sdi {

// Data type codes of the protocol, as the catalogue and the commands hold them.
enum CameraDataType : int {
    kCameraVoid = 0,     // a trigger (count 0) or a boolean (count 1)
    kCameraInt8 = 1,
    kCameraInt16 = 2,
    kCameraInt32 = 3,
    kCameraInt64 = 4,
    kCameraString = 5,   // UTF-8 text
    kCameraFixed16 = 128 // signed fixed point 5.11 (value x 2048)
};

struct CameraParam {
    std::string name;  // what users type: "Iris", "ZoomMM", ...
    int group = 0;     // the protocol's category number
    int parameter = 0;
    int dataType = 0;  // CameraDataType
    int count = 0;     // values taken; 0 for a trigger
    std::string groupName;
    std::string label;
    std::string description;  // unit, range or meaning of the values
};

// The 63 parameters in protocol order (built once, thread-safe).
const std::vector<CameraParam>& cameraParams();
// The first parameter whose name, label (both lower-cased, without spaces)
// or "group.parameter" equals the asked name likewise normalised; null when
// none.
const CameraParam* findCameraParam(std::string_view name);
// One complete command: the 8-byte header (destination, length, id 0,
// reserved, group, parameter, type, operation), the data, zero padding to a
// multiple of 4. `operation` 0 assigns, 1 offsets or toggles; `text` is the
// data of type 5 only. Values are clamped into their type's range (a value
// that is not a number counts as 0).
Bytes encodeCameraCommand(int destination, int group, int parameter, int dataType, int operation,
                          const std::vector<double>& values, std::string_view text);

}  // namespace kvn::sdi
