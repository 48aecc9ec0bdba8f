// Routing a leg's RTP to the video slots and the mixed audio.
#include "meetings/teams/teams_demux.h"

#include "platform/rtc/track.h"

namespace kvn::teams {

Teams::Demux::Demux(MediaSlots* owner, std::shared_ptr<telemost::MediaClock> clock)
    : RtpDemux(std::move(clock)), owner_(owner)
{
}

Teams::Demux::~Demux() = default;

void Teams::Demux::setRtcpTrack(std::shared_ptr<rtc::Track> track)
{
    std::lock_guard lock(lock_);
    if (!track_)
        track_ = std::move(track);
}

void Teams::Demux::detach()
{
    std::lock_guard lock(lock_);
    owner_ = nullptr;
    track_.reset();
}

bool Teams::Demux::match(std::uint32_t ssrc, Route& route)
{
    if (!owner_)
        return false;
    std::lock_guard slots(owner_->slotMutex);
    // A repair stream counts as its slot: with ssrc 500 and rtxSsrc 501, a packet from 501 goes to
    // the same receiver with mediaSsrc 500. An rtxSsrc of 0 means the slot has none, so it must
    // not match.
    for (const DemuxSlot& slot : owner_->slots)
        if (slot.ssrc == ssrc || (slot.rtxSsrc != 0 && slot.rtxSsrc == ssrc)) {
            route.video = slot.receiver;
            route.mediaSsrc = slot.ssrc;
            break;
        }
    if (!route.video && ssrc == owner_->audioSsrc)
        route.audio = owner_->audio;
    // An SSRC nobody owns still returns true, with the route left empty; false is kept for a
    // detached leg.
    return true;
}

}  // namespace kvn::teams
