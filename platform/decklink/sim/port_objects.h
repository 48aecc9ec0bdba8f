#pragma once
// The IDeckLinkInput and IDeckLinkOutput objects of a device: each one an
// owner of its own in the device's capture or playout port.
#include "platform/decklink/api.h"

#include <memory>

namespace kvn::decklink::sim {

class DeviceState;
class Installed;

IDeckLinkInput* newInput(std::shared_ptr<Installed> rig, DeviceState& device);
IDeckLinkOutput* newOutput(std::shared_ptr<Installed> rig, DeviceState& device);

}  // namespace kvn::decklink::sim
