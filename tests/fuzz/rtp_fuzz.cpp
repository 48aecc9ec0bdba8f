// RTP as any meeting peer may send it: each input is a run of packets
// (two length bytes, then the packet) for one stream whose codec the first
// byte picks; they go through the header reader, the reorder buffer and
// the frame assembler as a video receiver's receive thread runs them, and
// through the receive feedback and the transport-wide recorder.
#include "meetings/media/frame_assembler.h"
#include "meetings/media/media_clock.h"
#include "meetings/media/payload_map.h"
#include "meetings/media/recv_feedback.h"
#include "meetings/media/reorder_buffer.h"

#include <cstdint>
#include <cstdlib>

using namespace kvn::telemost;

namespace {

class FixedClock final : public MediaClock {
public:
    int64_t nowUs() const override { return now; }
    void waitUntil(std::condition_variable&, std::unique_lock<std::mutex>&, int64_t) const override {}
    void sleepUntil(int64_t) const override {}
    int64_t now = 1000000;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const char* names[] = {"vp8", "vp9", "h264"};
    const std::string codec = names[data[0] % 3];
    const PayloadMap payloads{{{96, codec}}, {{97, 96}}};
    auto clock = std::make_shared<FixedClock>();
    size_t units = 0;
    FrameAssembler assembler([&](const FrameAssembler::Units& out, bool, bool, uint32_t) {
        for (const auto& unit : out)
            units += unit.size();
    });
    ReceiveCounts counts;
    ReorderBuffer order(
        "fuzz", counts,
        [&](const std::vector<uint8_t>& packet) {
            RtpInfo info;
            if (parseRtp(packet.data(), packet.size(), info) && payloads.codecs.count(info.payloadType))
                assembler.add(info, videoCodecOf(codec));
        },
        [&] { assembler.reset(); });
    auto feedback = std::make_shared<RecvFeedback>(payloads, true, clock);
    TransportCc transport;
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = size_t(data[at]) << 8 | data[at + 1];
        at += 2;
        if (length > size - at)
            break;
        const uint8_t* packet = data + at;
        at += length;
        clock->now += 3000;
        order.beginRound(clock->now);
        order.add(std::vector<uint8_t>(packet, packet + length), clock->now, payloads);
        order.drain(clock->now);
        kvn::rtc::message_vector messages{kvn::rtc::make_message(reinterpret_cast<const std::byte*>(packet), length,
                                                                 length % 2 ? kvn::rtc::Message::Binary
                                                                            : kvn::rtc::Message::Control)};
        feedback->incoming(messages, [](kvn::rtc::message_ptr) {});
        transport.record(packet, length, 3, clock->now);
    }
    std::vector<uint8_t> out;
    while (transport.buildFeedback(out, 1, 2)) {
    }
    return units > (size_t(1) << 30) ? 1 : 0;
}
