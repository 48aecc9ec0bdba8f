#pragma once
// RTCP that a meeting client makes outside the tracks' own send paths (the
// receivers' reports, NACKs and picture-loss requests fed by an outside
// demultiplexer, transport-wide feedback) waits here, a media handler on
// one sending track's chain, and leaves when the demultiplexer asks that
// track for a bitrate change: the handler's way to the send path.
//
// Any thread; the lock is held alone and never while sending.
#include "platform/rtc/media_handler.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace kvn::telemost {

class RtcpPump : public rtc::MediaHandler {
public:
    static constexpr std::size_t kMaxQueued = 400;

    // Queues one packet; dropped when kMaxQueued already wait.
    void queueRtcp(std::vector<std::uint8_t> packet);
    // Sends everything queued, as RTCP, through `send`; always true.
    bool requestBitrate(unsigned int bitrate, const rtc::message_callback& send) override;
    bool empty() const;
    // A copy of what waits, oldest first.
    std::vector<std::vector<std::uint8_t>> waiting() const;

private:
    mutable std::mutex lock_;
    std::vector<std::vector<std::uint8_t>> queue_;
};

}  // namespace kvn::telemost
