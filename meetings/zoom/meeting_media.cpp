// The meeting's media on the reader thread: picture blocks the plug-in has
// mapped, picture notices and sound of the participant streams. Streams
// exist only once the input routing subscribes them; until then every
// notice and block names a stream no input is bound to and is dropped, as
// the routing would drop it.
#include "meetings/zoom/zoom_service.h"

namespace kvn::zoom {

void Service::onMapped(const std::string&) {}

void Service::onPictureNotice(const std::vector<std::uint8_t>&) {}

void Service::onAudioBlock(const std::vector<std::uint8_t>&) {}

// A block is made only for a stream a route subscribed; there are none yet.
void Service::provideBlockFor(std::uint32_t, std::uint64_t) {}

void Service::forgetStreams() {}

}  // namespace kvn::zoom
