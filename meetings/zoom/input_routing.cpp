// The routing of the meeting's participants to the Zoom inputs, run on the
// 0 ms refresh timer after every store change and after every change of the
// meeting. Until participants are routed, each Zoom input keeps the card it
// shows.
#include "meetings/zoom/zoom_service.h"

namespace kvn::zoom {

void Service::refreshInputs() {}

std::string Service::routedParticipant(const std::string&) const { return {}; }

}  // namespace kvn::zoom
