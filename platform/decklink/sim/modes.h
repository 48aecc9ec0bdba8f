#pragma once
// Display modes as driver objects.
#include "platform/decklink/api.h"
#include "platform/decklink/sim/rig.h"

#include <string_view>
#include <vector>

namespace kvn::decklink::sim {

IDeckLinkDisplayMode* newDisplayMode(const RigMode& mode);
IDeckLinkDisplayModeIterator* newModeIterator(const std::vector<RigMode>& modes);

class DeviceState;
// GetDisplayModeIterator of a device's input or output: its modes, unless the rig refuses the call.
HRESULT modeIteratorOf(const DeviceState& device, std::string_view interfaceName, IDeckLinkDisplayModeIterator** iterator);

}  // namespace kvn::decklink::sim
