#pragma once
// An in-process sending track for the sender tests: the layer's track on
// a sink that keeps every packet it would put on the wire, and a way to
// hand it the peer's RTCP.
#include "platform/rtc/impl/track_state.h"

#include <mutex>
#include <vector>

namespace kvn::telemost::test {

class WireSink : public rtc::detail::PacketSink {
public:
    bool sendPacket(const rtc::message_ptr& message) override
    {
        std::lock_guard lock(mutex);
        const auto* p = reinterpret_cast<const uint8_t*>(message->data());
        (message->type == rtc::Message::Control ? rtcp : rtp).emplace_back(p, p + message->size());
        return true;
    }
    void trackChanged() override {}
    size_t mtu() const override { return 1200; }

    std::vector<std::vector<uint8_t>> rtpPackets()
    {
        std::lock_guard lock(mutex);
        return rtp;
    }

    std::mutex mutex;
    std::vector<std::vector<uint8_t>> rtp, rtcp;
};

inline std::shared_ptr<rtc::Track> openTrack(const std::shared_ptr<WireSink>& sink, const char* kind)
{
    rtc::Description::Media media(std::string(kind) + " 9 UDP/TLS/RTP/SAVPF", kind, rtc::Description::Direction::SendOnly);
    auto track = rtc::detail::TrackAccess::make(media, sink);
    rtc::detail::TrackAccess::open(*track);
    return track;
}

inline void deliverRtcp(rtc::Track& track, const std::vector<uint8_t>& bytes)
{
    rtc::detail::TrackAccess::receive(
        track, rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size(), rtc::Message::Control));
}

}  // namespace kvn::telemost::test
