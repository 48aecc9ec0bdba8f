// Routing the bridge's RTP by SSRC.
#include "meetings/jitsi/demux.h"

#include "platform/rtc/track.h"

#include <QtGlobal>

namespace kvn::jitsi {

namespace {

// Only the variable's presence counts, so a value of "0" also turns feedback off. It is read once,
// at the first call.
bool feedbackOff()
{
    static const bool off = qEnvironmentVariableIsSet("KVN_JITSI_NO_TWCC");
    return off;
}

}  // namespace

void Jitsi::queueRtcp(const std::shared_ptr<RtcpPump>& pump, std::vector<std::uint8_t> packet)
{
    if (pump)
        pump->queueRtcp(std::move(packet));
}

Jitsi::Demux::Demux(MediaRoutes* session, std::shared_ptr<telemost::MediaClock> clock)
    : RtpDemux(std::move(clock)), session_(session)
{
}

Jitsi::Demux::~Demux() = default;

void Jitsi::Demux::setTrack(std::shared_ptr<rtc::Track> track)
{
    std::lock_guard lock(lock_);
    track_ = std::move(track);
}

void Jitsi::Demux::detach()
{
    std::lock_guard lock(lock_);
    session_ = nullptr;
}

// Video is looked up by the repaired stream, audio by the SSRC as received. With 2002 mapped to
// 1001, a packet of 2002 gets the video receiver of 1001 and mediaSsrc 1001. An unknown SSRC still
// returns true but leaves the route's receivers unset; false means the session is detached.
bool Jitsi::Demux::match(std::uint32_t ssrc, Route& route)
{
    if (!session_)
        return false;
    std::lock_guard media(session_->mediaMutex);
    const auto alias = session_->rtxToPrimary.find(ssrc);
    const std::uint32_t primary = alias != session_->rtxToPrimary.end() ? alias->second : ssrc;
    if (const auto found = session_->videoReceivers.find(primary); found != session_->videoReceivers.end()) {
        route.video = found->second;
        route.mediaSsrc = primary;
    } else if (const auto heard = session_->audioReceivers.find(ssrc); heard != session_->audioReceivers.end()) {
        route.audio = heard->second;
    }
    return true;
}

// Returns 0, the value for no extension, after detach() as well as when feedback is off.
int Jitsi::Demux::twccExtension()
{
    // Without feedback (a diagnosis of the bridge's rate control) nothing is recorded either.
    return session_ && !feedbackOff() ? session_->twccId.load() : 0;
}

}  // namespace kvn::jitsi
