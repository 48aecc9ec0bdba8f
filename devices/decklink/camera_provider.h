#pragma once
// The DeckLink provider of the camera device registry: what the Add Input
// dialog's Camera page and the Replace Source tool offer of the DeckLink
// devices that can capture (connections, resolutions with their rate
// names, pixel formats, embedded audio, key sources), the new input made
// from the operator's choices, the claim of the system's own DeckLink cameras, the driver's status and the eager
// discovery. GUI thread.
#include "app/camera_device_providers.h"
#include "devices/decklink/device_info.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn::decklink {

// The production's format as the lists are ordered by it.
struct ProductionFormat {
    std::string outputSize = "1920x1080";  // display.outputSize
    std::string frameRateText;             // display.frameRate ("PAL 50p" …)
    double frameRate = 29.97;              // the engine's frames per second
};

// One entry per device of the snapshot that can capture, in snapshot order.
std::vector<CameraDeviceRegistry::Device> providerDevices(const std::vector<DeviceInfo>& snapshot,
                                                          const ProductionFormat& production);
// The "DeckLink" input of a listed device and the operator's choices: the
// mode of the chosen size and rate name ("Auto" when none), the connection
// and sound in its params, and the key device when one was chosen.
NewInput makeDeckLinkInput(const CameraDeviceRegistry::Device& device, const CameraDeviceRegistry::Choices& choices,
                           const std::vector<DeviceInfo>& known);
// A system camera of that name is a DeckLink card while the driver is there.
bool claimsCamera(const std::string& cameraName, bool driverAvailable);

// The provider over the process's registry; `production` is read on each listing.
CameraDeviceRegistry::Provider deckLinkProvider(std::function<ProductionFormat()> production);

}  // namespace kvn::decklink
