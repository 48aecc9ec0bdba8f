// The data channel to the video bridge: what it says and what we ask of it.
#include "meetings/jitsi/jitsi_session.h"

namespace kvn::jitsi {

// The bridge's messages and our constraints are not spoken yet: the
// channel opens and its events reach the GUI thread, nothing more.
void Jitsi::onBridgeOpen() {}

void Jitsi::onBridgeMessage(const std::string&) {}

void Jitsi::sendConstraints() {}

}  // namespace kvn::jitsi
