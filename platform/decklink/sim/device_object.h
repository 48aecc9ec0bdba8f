#pragma once
// The driver's device iterator and device objects.
#include "platform/decklink/api.h"

#include <memory>

namespace kvn::decklink::sim {

class Installed;

// Hands out the rig's devices in order; answers IDeckLinkAPIInformation too.
IDeckLinkIterator* newIterator(std::shared_ptr<Installed> rig);

}  // namespace kvn::decklink::sim
