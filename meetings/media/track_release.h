#pragma once
// Letting go of a track the receivers fed on: its callbacks cleared, any
// error of the WebRTC layer swallowed (the track may be closing already).
#include <memory>

namespace kvn::rtc {
class Track;
}

namespace kvn::telemost {

void clearTrackCallbacks(const std::shared_ptr<rtc::Track>& track);

}  // namespace kvn::telemost
