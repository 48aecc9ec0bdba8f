#pragma once
// The bridge sends every remote stream over one connection and the set of
// streams changes while the session runs, so incoming RTP is not left to
// per-stream tracks: one connection-wide handler, the demultiplexer, sees
// each batch first, routes RTP by SSRC to the session's receivers, records
// the transport-wide sequence numbers and sends transport-cc feedback at
// most every 50 ms. RTCP made outside the tracks' own send paths (the
// receivers' reports, NACKs, picture-loss requests, the feedback) waits on
// the pump, which leaves through the video sending track's handler chain
// when the next batch finds that track open.
//
// Threads: incoming runs on the connection's receive thread. Lock order:
// the demultiplexer's lock, then the recorder's, the routes' mediaMutex or
// the pump's; the pump's lock is otherwise taken alone and never held
// while sending.
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/media/recv_feedback.h"
#include "meetings/media/rtcp_pump.h"
#include "platform/rtc/media_handler.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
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

namespace kvn::jitsi {

// The media session's receivers by SSRC, owned by the session: the source
// map fills them, the demultiplexer reads them.
struct MediaRoutes {
    std::mutex mediaMutex;  // guards the three maps
    std::map<std::uint32_t, std::shared_ptr<telemost::VideoReceiver>> videoReceivers;
    std::map<std::uint32_t, std::shared_ptr<telemost::AudioReceiver>> audioReceivers;
    std::map<std::uint32_t, std::uint32_t> rtxToPrimary;  // retransmission SSRC to the one it repairs
    std::atomic<int> twccId{0};  // the transport-wide sequence extension's id; 0: none
};

class Jitsi::Demux : public rtc::MediaHandler {
public:
    // Make it with std::make_shared; `clock` is the steady clock unless a
    // test steps one.
    explicit Demux(MediaRoutes* session, std::shared_ptr<telemost::MediaClock> clock = nullptr);
    ~Demux() override;

    void incoming(rtc::message_vector& messages, const rtc::message_callback& send) override;
    // The track whose chain carries the pump (empty at the teardown).
    void setTrack(std::shared_ptr<rtc::Track> track);
    // The sender SSRC of the feedback (the video sender's).
    void setFeedbackSsrc(std::uint32_t ssrc);
    // The teardown: later batches pass on untouched.
    void detach();
    // A receiver's RTCP send function: queued while the demultiplexer
    // exists, dropped after.
    static std::function<void(const std::vector<std::uint8_t>&)> rtcpSender(std::weak_ptr<Demux> demux);

    const std::shared_ptr<RtcpPump> pump;
    std::atomic<std::int64_t> packets{0};
    std::atomic<std::int64_t> unknown{0};
    telemost::TransportCc twcc;

private:
    const std::shared_ptr<telemost::MediaClock> clock_;
    std::mutex lock_;
    MediaRoutes* session_;
    std::shared_ptr<rtc::Track> track_;
    std::int64_t lastFeedbackUs_ = 0;
    std::uint32_t mediaSsrc_ = 0;
    std::uint32_t feedbackSsrc_ = 1;
};

}  // namespace kvn::jitsi
