// RTCP compounds as any peer may send them, through the handlers that
// read them: the receiving session (sender reports), the NACK responder
// (with packets to resend) and the PLI handler. Every NACK it answers must
// name a packet that was sent.
#include "platform/rtc/pli_handler.h"
#include "platform/rtc/rtcp_nack_responder.h"
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtcp_receiving_session.h"
#include "platform/rtc/rtp_packets.h"

#include <cstdint>
#include <cstdlib>

using namespace kvn::rtc;

namespace {

message_ptr rtp(uint16_t sequence)
{
    binary packet(40, std::byte{0});
    packet[0] = std::byte{0x80};
    packet[1] = std::byte{96};
    packet[2] = std::byte(sequence >> 8);
    packet[3] = std::byte(sequence);
    packet[11] = std::byte{7};
    return make_message(std::move(packet));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RtcpReceivingSession session;
    RtcpNackResponder nack(64);
    PliHandler pli([] {});
    message_vector sent;
    for (uint16_t sequence = 0; sequence < 100; ++sequence)
        sent.push_back(rtp(sequence));
    nack.outgoing(sent, [](message_ptr) {});
    message_vector received{rtp(1), rtp(3)};
    session.incoming(received, [](message_ptr) {});

    message_vector batch{make_message(reinterpret_cast<const std::byte*>(data), size, Message::Control)};
    const message_callback send = [](message_ptr packet) {
        RtpHeader header;
        const auto* bytes = reinterpret_cast<const uint8_t*>(packet->data());
        if (packet->type == Message::Binary &&
            (!readRtpHeader(bytes, packet->size(), header) || header.sequence < 36 || header.sequence >= 100))
            abort();  // resent something never kept
    };
    nack.incoming(batch, send);
    pli.incoming(batch, send);
    session.incoming(batch, send);
    forEachRtcp(data, size, [](const RtcpView& packet) {
        readReportBlocks(packet);
        uint32_t ssrc = 0;
        SenderInfo info;
        readSenderInfo(packet, ssrc, info);
        std::vector<NackEntry> entries;
        readNack(packet, ssrc, entries);
    });
    return 0;
}
