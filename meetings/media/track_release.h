#pragma once
// Letting go of a track: the receivers clear its callbacks, the senders
// close it; any error of the WebRTC layer is swallowed (the track may be
// closing already).
#include <memory>

namespace kvn::rtc {
class Track;
}

namespace kvn::telemost {

void clearTrackCallbacks(const std::shared_ptr<rtc::Track>& track);
void closeTrack(const std::shared_ptr<rtc::Track>& track);

}  // namespace kvn::telemost
