#pragma once
// What tests put in front of the Add Input pages through the harness's
// hooks: a camera device provider, network source lists and the network
// refresh interval. GUI thread.
#include <string>

namespace kvn {

class NetworkSourceLists;

// "inputselect.cameraProvider": a provider of the devices in the JSON
// argument ({"devices": [{"id", "name", "label", "inputs", "resolutions",
// "pixelFormats", "audioInputs", "frameRates": {res: [...]}, "keySources":
// [[value, text]]}], "claims": [text], "status": text}), replacing the one
// an earlier call made. Its inputs are "DeckLink" inputs of the device's
// id and name. "ok", or the parse error.
std::string installTestCameraProvider(const std::string& json);

// "inputselect.networkSources": {"NDI": [names] or "throw", "OMT": ...}
// becomes what the lists of those protocols find from now on.
std::string setTestNetworkSources(NetworkSourceLists& lists, const std::string& json);

}  // namespace kvn
