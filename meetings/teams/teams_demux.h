#pragma once
// A call leg's connection-wide media handler. The service sends every
// remote stream over one connection and reassigns the video slots while
// the call runs, so incoming RTP skips the per-track dispatch: each batch
// is seen here first, its RTP goes by SSRC to the slot's video receiver or
// to the meeting's mixed audio, every packet is recorded for transport-wide
// feedback (at most every 50 ms), and the RTCP the program makes waits on
// the pump (the meeting media layer's, as for the Jitsi bridge) until
// a batch finds the RTCP track open.
//
// Threads: incoming runs on the connection's receive thread; the slot
// table is written on the GUI thread. Lock order: the demultiplexer's lock,
// then the slots' mutex; the pump's lock is never held with either.
#include "meetings/media/recv_feedback.h"
#include "meetings/media/rtcp_pump.h"
#include "meetings/teams/teams_client.h"
#include "meetings/teams/video_slot.h"
#include "platform/rtc/media_handler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::rtc {
class Track;
}
namespace kvn::telemost {
class AudioReceiver;
class MediaClock;
class VideoReceiver;
}

namespace kvn::teams {

using RtcpPump = telemost::RtcpPump;

using DemuxSlot = VideoSlot;
// The slots and the remote audio, owned by the client.
struct MediaSlots {
    std::mutex slotMutex;  // guards everything below
    std::vector<VideoSlot> slots;
    std::uint32_t audioSsrc = 0;
    std::shared_ptr<telemost::AudioReceiver> audio;
};

class Teams::Demux : public rtc::MediaHandler {
public:
    // Make it with std::make_shared; `clock` is the steady clock unless a
    // test steps one.
    explicit Demux(MediaSlots* owner, std::shared_ptr<telemost::MediaClock> clock = nullptr);
    ~Demux() override;

    void incoming(rtc::message_vector& messages, const rtc::message_callback& send) override;
    // The track RTCP leaves through; only the first one given is kept.
    void setRtcpTrack(std::shared_ptr<rtc::Track> track);
    // The sender SSRC written into the feedback.
    void setSenderSsrc(std::uint32_t ssrc);
    std::uint32_t senderSsrc();
    // The leg's closing: the owner, then the track, go; later batches pass untouched.
    void detach();
    // A video receiver's RTCP send function: queued on the pump while the
    // demultiplexer exists, dropped after.
    static std::function<void(const std::vector<std::uint8_t>&)> rtcpSender(std::weak_ptr<Demux> demux);

    const std::shared_ptr<RtcpPump> pump;
    std::atomic<int> twccId{0};
    std::atomic<std::int64_t> packets{0};
    std::atomic<std::int64_t> unknown{0};
    telemost::TransportCc twcc;

private:
    const std::shared_ptr<telemost::MediaClock> clock_;
    std::mutex lock_;
    MediaSlots* owner_;
    std::shared_ptr<rtc::Track> track_;
    std::int64_t lastFeedbackUs_ = 0;
    std::uint32_t senderSsrc_ = 1;
    std::uint32_t mediaSsrc_ = 0;
};

}  // namespace kvn::teams
