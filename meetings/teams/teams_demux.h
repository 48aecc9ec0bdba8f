#pragma once
// A call leg's connection-wide media handler (meetings/common/rtp_demux.h):
// the service reassigns the video slots while the call runs, so RTP goes by
// SSRC to the slot's video receiver or to the meeting's mixed audio; RTCP
// the program makes waits on the pump (the meeting media layer's, as for
// the Jitsi bridge) until a batch finds the leg's RTCP track open.
//
// Threads: incoming runs on the connection's receive thread; the slot
// table is written on the GUI thread. Lock order: the demultiplexer's lock,
// then the slots' mutex; the pump's lock is never held with either.
#include "meetings/common/rtp_demux.h"
#include "meetings/teams/teams_client.h"
#include "meetings/teams/video_slot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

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

class Teams::Demux : public meeting::RtpDemux {
public:
    // Make it with std::make_shared; `clock` is the steady clock unless a
    // test steps one.
    explicit Demux(MediaSlots* owner, std::shared_ptr<telemost::MediaClock> clock = nullptr);
    ~Demux() override;

    // The track RTCP leaves through; only the first one given is kept.
    void setRtcpTrack(std::shared_ptr<rtc::Track> track);
    void setSenderSsrc(std::uint32_t ssrc) { setFeedbackSsrc(ssrc); }
    std::uint32_t senderSsrc() { return feedbackSsrc(); }
    // The leg's closing: the owner, then the track, go; later batches pass untouched.
    void detach();

    std::atomic<int> twccId{0};

private:
    bool match(std::uint32_t ssrc, Route& route) override;
    int twccExtension() override { return twccId.load(); }

    MediaSlots* owner_;
};

}  // namespace kvn::teams
