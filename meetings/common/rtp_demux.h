#pragma once
// A meeting connection's own routes for services that send every remote
// stream over one connection and change the set of streams while the
// meeting runs, so incoming RTP skips the per-track dispatch: the
// connection's one router (the WebRTC layer's) hands each RTP packet here
// first, with the header the transport read; it goes by SSRC to the
// receiver the session's own table names (match), every packet is recorded
// for transport-wide feedback (at most every 50 ms), and the RTCP the
// program makes waits on the pump until a packet finds the RTCP track open.
//
// Threads: take and routed run on the connection's receive thread; match
// and twccExtension run there under the demultiplexer's lock. Lock order:
// the demultiplexer's lock, then whatever match takes; the pump's lock is
// never held with it while sending.
#include "meetings/media/recv_feedback.h"
#include "meetings/media/rtcp_pump.h"
#include "platform/rtc/rtp_routes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kvn::rtc {
class Track;
}
namespace kvn::telemost {
class AudioReceiver;
class MediaClock;
class VideoReceiver;
}

namespace kvn::meeting {

class RtpDemux : public rtc::RtpRoutes {
public:
    // Where one packet goes; neither receiver: nobody's (counted as unknown).
    struct Route {
        std::shared_ptr<telemost::VideoReceiver> video;
        std::shared_ptr<telemost::AudioReceiver> audio;
        std::uint32_t mediaSsrc = 0;  // a video stream's: the one the feedback names
    };

    ~RtpDemux() override;

    bool take(std::uint32_t ssrc, const rtc::message_ptr& packet, const rtc::RtpHeader& header) override;
    // The feedback when due, and the pump's flush.
    void routed() override;
    // The sender SSRC written into the feedback.
    void setFeedbackSsrc(std::uint32_t ssrc);
    std::uint32_t feedbackSsrc();
    // A receiver's RTCP send function: queued on the pump while the
    // demultiplexer exists, dropped after.
    static std::function<void(const std::vector<std::uint8_t>&)> rtcpSender(std::weak_ptr<RtpDemux> demux);

    const std::shared_ptr<telemost::RtcpPump> pump;
    std::atomic<std::int64_t> packets{0};
    std::atomic<std::int64_t> unknown{0};
    telemost::TransportCc twcc;

protected:
    // `clock`: the steady clock unless a test steps one.
    explicit RtpDemux(std::shared_ptr<telemost::MediaClock> clock);

    // The session's route for `ssrc`; false once the session is gone (the
    // rest of the batch then passes on untouched).
    virtual bool match(std::uint32_t ssrc, Route& route) = 0;
    // The transport-wide sequence extension's id; 0: none, and no feedback.
    virtual int twccExtension() = 0;

    std::mutex lock_;
    std::shared_ptr<rtc::Track> track_;  // the track RTCP leaves through

private:
    const std::shared_ptr<telemost::MediaClock> clock_;
    std::int64_t lastFeedbackUs_ = 0;
    bool detached_ = false;  // the session was gone at the last packet
    std::uint32_t feedbackSsrc_ = 1;
    std::uint32_t mediaSsrc_ = 0;
};

}  // namespace kvn::meeting
