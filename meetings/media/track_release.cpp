/*
 * Both functions accept a null track and let no exception out, so callers can release a track
 * without checking its state first.
 */
#include "meetings/media/track_release.h"

#include "platform/rtc/track.h"

namespace kvn::telemost {

void clearTrackCallbacks(const std::shared_ptr<rtc::Track>& track)
{
    if (!track)
        return;
    try {
        track->resetCallbacks();
    } catch (...) {
    }
}

void closeTrack(const std::shared_ptr<rtc::Track>& track)
{
    if (!track)
        return;
    try {
        track->close();
    } catch (...) {
    }
}

}  // namespace kvn::telemost
