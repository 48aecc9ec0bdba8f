// The return feed into the meeting (the programme picture and a sound mix):
// started when the meeting connects, stopped when it ends. The plug-in is
// told no return picture or sound until the feed is built ("ret" is not sent).
#include "meetings/zoom/zoom_service.h"

namespace kvn::zoom {

void Service::startReturnFeed() {}

void Service::stopReturnFeed() {}

void Service::setReturnSize(int, int) {}

void Service::returnSourcesChanged(const MeetingSetup&) {}

}  // namespace kvn::zoom
