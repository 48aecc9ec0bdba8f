// Received RTP and RTCP as any call guest or meeting peer may send it,
// through what answers it: the receive feedback as the calls set it (the
// track's own SSRC, every RTP packet the stream's) and as the meetings do
// (a payload map, sender SSRC 1), and the transport-wide recorder.
// Everything they write reads back as the RTCP it is meant to be, about the
// stream received. (The RTP is made one stream of one payload type, so that
// both handlers hear the same.)
#include "meetings/call/nack_requester.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/recv_feedback.h"
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"
#include "rtp_runs.h"

#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>

using namespace kvn;

namespace {

using kvn::fuzz::check;

class SteppedClock final : public telemost::MediaClock {
public:
    int64_t nowUs() const override { return now; }
    void waitUntil(std::condition_variable&, std::unique_lock<std::mutex>&, int64_t) const override {}
    void sleepUntil(int64_t) const override {}
    int64_t now = 1000000;
};

constexpr uint32_t kStream = 0x1234;

// Each feedback packet written: well formed, its NACKs and reports about
// the stream.
void readBack(const rtc::message_ptr& message)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(message->data());
    check(message->type == rtc::Message::Control && rtc::validRtcpCompound(bytes, message->size()));
    rtc::forEachRtcp(bytes, message->size(), [&](const rtc::RtcpView& packet) {
        uint32_t media = 0;
        std::vector<rtc::NackEntry> entries;
        if (rtc::readNack(packet, media, entries))
            check(media == kStream && !entries.empty());
        for (const rtc::ReportBlock& block : rtc::readReportBlocks(packet))
            check(block.ssrc == kStream && block.cumulativeLost >= 0);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto clock = std::make_shared<SteppedClock>();
    auto calls = std::make_shared<rtc::RtcpReceivingSession>(
        rtc::RtcpReceivingSession::Settings{.nacks = true, .clock = [&clock] { return clock->now; }});
    call::NackRequester requester(calls, 0);
    auto feedback = std::make_shared<telemost::RecvFeedback>(telemost::PayloadMap{{{96, "vp8"}}, {{97, 96}}}, true, clock);
    feedback->requestBitrate(2500000, [](rtc::message_ptr) {});
    telemost::TransportCc transport;
    kvn::fuzz::forEachPacket(data, size, [&](const std::uint8_t* packet, std::size_t length, int stepMs) {
        clock->now += stepMs * 1000;
        const bool control = stepMs % 2 == 1;
        std::vector<uint8_t> bytes(packet, packet + length);
        rtc::RtpHeader header;
        if (!control) {
            if (!rtc::readRtp(bytes.data(), bytes.size(), header))
                return;
            bytes[1] = uint8_t((bytes[1] & 0x80) | 96);
            rtc::writeRtpSsrc(bytes.data(), kStream);
        }
        rtc::message_vector messages{rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size(),
                                                       control ? rtc::Message::Control : rtc::Message::Binary)};
        calls->incoming(messages, readBack);
        feedback->incoming(messages, readBack);
        transport.record(bytes.data(), bytes.size(), 1 + stepMs % 14, clock->now);
        std::vector<uint8_t> out;
        if (stepMs % 8 == 0 && transport.buildFeedback(out, 1, 2)) {
            rtc::TransportFeedback read;
            uint32_t media = 0;
            bool parsed = false;
            rtc::forEachRtcp(out.data(), out.size(), [&](const rtc::RtcpView& view) {
                parsed = rtc::readTransportFeedback(view, media, read);
            });
            check(parsed && media == 2 && !read.statuses.empty() && read.statuses.size() <= 500);
        }
    });
    return 0;
}
