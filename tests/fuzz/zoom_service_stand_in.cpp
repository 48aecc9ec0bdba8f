// The installer's swap stops the running plug-in through the meeting
// service, which this build does not have; the unpacking under test never
// swaps, so nothing runs here.
#include "meetings/zoom/zoom_service.h"

namespace kvn::zoom {

void stopPlugin() {}

}  // namespace kvn::zoom
