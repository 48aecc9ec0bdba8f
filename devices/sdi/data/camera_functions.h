#pragma once
// Blackmagic cameras over the SDI program return: one camera-control
// command to a camera (by number, all of them, or an input's camera), the
// tally the outputs carry, and an input's camera number. The commands go
// into every running output's camera-command queue. GUI thread.
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

class Store;

namespace sdi {

// 255 for "All" (any case) and "255"; else the decimal number 1..254.
// Throws ApiError "Camera number 1-254 or All" otherwise.
int parseCameraNumber(std::string_view text);
// Checks `name` and the values against the camera parameter table, builds
// the command and queues it on every running output. A colour-correction
// entry of four values takes one value for all four.
void sendCameraCommand(int camera, const std::string& name, std::vector<double> numbers, bool relative,
                       const std::string& text);

// "DeckLinkCameraControl": "<camera|All> <parameter> [value]", or with an
// input "<parameter> [value]" to that input's camera.
void cameraControl(const Store& store, const std::string& value, const std::string& inputKey);
// "DeckLinkCameraTally": "On", "Off", anything else toggles.
void cameraTally(Store& store, const std::string& value);
// "DeckLinkCameraNumber": 1..254, 0 or empty removes it.
void cameraNumber(Store& store, const std::string& value, const std::string& inputKey);

}  // namespace sdi
}  // namespace kvn
