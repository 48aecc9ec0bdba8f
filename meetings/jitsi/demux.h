#pragma once
// The bridge's connection-wide media handler (meetings/common/rtp_demux.h):
// the set of streams changes while the session runs, so RTP goes by SSRC
// (a retransmission's to the stream it repairs) to the session's receivers.
// RTCP made outside the tracks' own send paths (the receivers' reports,
// NACKs, picture-loss requests, the feedback) waits on the pump, which
// leaves through the video sending track's handler chain when the next
// batch finds that track open.
//
// Threads: incoming runs on the connection's receive thread. Lock order:
// the demultiplexer's lock, then the recorder's, the routes' mediaMutex or
// the pump's; the pump's lock is otherwise taken alone and never held
// while sending.
#include "meetings/common/rtp_demux.h"
#include "meetings/jitsi/jitsi_session.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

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

class Jitsi::Demux : public meeting::RtpDemux {
public:
    // Make it with std::make_shared; `clock` is the steady clock unless a
    // test steps one.
    explicit Demux(MediaRoutes* session, std::shared_ptr<telemost::MediaClock> clock = nullptr);
    ~Demux() override;

    // The track whose chain carries the pump (empty at the teardown).
    void setTrack(std::shared_ptr<rtc::Track> track);
    // The teardown: later batches pass on untouched.
    void detach();

private:
    bool match(std::uint32_t ssrc, Route& route) override;
    int twccExtension() override;

    MediaRoutes* session_;
};

}  // namespace kvn::jitsi
