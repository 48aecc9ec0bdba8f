#pragma once
// Discovery through the driver: the devices the iterator hands out with
// their attributes, keys and modes, named for people. Device thread only
// (enumerate); listModes is called there too.
#include "devices/decklink/device_info.h"

#include <vector>

namespace kvn::decklink {

class IDeckLinkInput;
class IDeckLinkOutput;

// Creates the iterator (available: it could) and fills `out` with every
// device, in the driver's order, named (device_names.h). A query that
// fails leaves its defaults; a device is never dropped for one.
void enumerate(std::vector<DeviceInfo>& out, bool& available, QString& version);

// The display modes of an input or output interface, in the driver's
// order; empty for a null interface or a failed mode iterator.
std::vector<ModeInfo> listModes(IDeckLinkInput* input);
std::vector<ModeInfo> listModes(IDeckLinkOutput* output);

}  // namespace kvn::decklink
