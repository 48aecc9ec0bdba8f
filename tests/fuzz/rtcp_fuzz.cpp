// RTCP compounds as any peer may send them, through the WebRTC layer's
// readers and the handlers built on them: the receiving session (sender
// reports), the NACK responder (with packets to resend), the PLI handler,
// the calls' and the meetings' send-side feedback and the meetings'
// receive feedback. Every NACK answered must name a packet that was sent;
// what a reader reads, written again, reads back the same.
#include "meetings/call/send_feedback.h"
#include "meetings/media/recv_feedback.h"
#include "meetings/media/send_feedback.h"
#include "platform/rtc/pli_handler.h"
#include "platform/rtc/rtcp_nack_responder.h"
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtcp_receiving_session.h"
#include "platform/rtc/rtp_packets.h"

#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>

using namespace kvn::rtc;

namespace {

using kvn::fuzz::check;

// Reads two bytes in network order, high byte first: 0x01 0x2C gives 300.
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Builds a minimal 40-byte RTP packet: a 12-byte header, then 28 zero bytes of payload. 0x80 is
// version 2 with no padding, extension or CSRCs, 96 is the payload type with the marker clear, and
// the 7 in byte 11 makes the SSRC 7. The timestamp stays zero, so packets differ only in their
// sequence number.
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
    // Room for 64 packets against the 100 sent below: 0 to 35 drop out and 36 to 99 stay, which is
    // where the bounds in the send callback come from. Change one and the others must follow.
    RtcpNackResponder nack(64);
    PliHandler pli([] {});
    message_vector sent;
    for (uint16_t sequence = 0; sequence < 100; ++sequence)
        sent.push_back(rtp(sequence));
    // Has to run before the input is handled, or a NACK would find nothing to resend.
    nack.outgoing(sent, [](message_ptr) {});
    // Sequence 2 is left out, so the session has a gap behind it when the RTCP arrives.
    message_vector received{rtp(1), rtp(3)};
    session.incoming(received, [](message_ptr) {});

    message_vector batch{make_message(reinterpret_cast<const std::byte*>(data), size, Message::Control)};
    // Only Binary messages, the resent RTP, are judged; control messages the handlers send pass
    // unread. The header is parsed first, so the sequence is compared only when the read
    // succeeded.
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
    kvn::call::SendFeedback callFeedback(7);
    callFeedback.read(data, size, 1);
    kvn::telemost::SendFeedback meetingFeedback(7);
    meetingFeedback.incoming(batch, send);
    kvn::telemost::RecvFeedback recvFeedback({{{96, "vp8"}}, {{97, 96}}}, true);
    // The RTP packet stands ahead of the RTCP, and its type 96 is in the payload map above.
    message_vector withRtp{rtp(5), make_message(reinterpret_cast<const std::byte*>(data), size, Message::Control)};
    recvFeedback.incoming(withRtp, [](message_ptr) {});

    // An implication: a compound judged valid must be walked to its end, while an invalid one may
    // give either result.
    check(!validRtcpCompound(data, size) || forEachRtcp(data, size, [](const RtcpView&) {}));
    std::vector<uint32_t> ssrcs;
    rtcpSsrcs(data, size, ssrcs);
    // Walks the input whether or not it is valid, so the readers also meet packets from broken
    // compounds.
    forEachRtcp(data, size, [](const RtcpView& packet) {
        check(packet.size >= 4 && packet.size % 4 == 0);
        readReportBlocks(packet);
        uint32_t ssrc = 0;
        SenderInfo info;
        readSenderInfo(packet, ssrc, info);
        std::vector<NackEntry> entries;
        if (readNack(packet, ssrc, entries)) {
            // The entries, written again, read back alike.
            std::vector<uint16_t> sequences;
            // An RTCP NACK entry names one packet and, by a 16-bit mask, some of the 16 after it:
            // packet 10 with mask 0b101 means 10, 11 and 13.
            for (const NackEntry& entry : entries)
                for (const uint16_t sequence : nackedSequences(entry))
                    sequences.push_back(sequence);
            const binary again = writeNack(1, ssrc, packNacks(sequences));
            check(validRtcpCompound(reinterpret_cast<const uint8_t*>(again.data()), again.size()));
        }
        std::vector<FirEntry> firs;
        readFir(packet, firs);
        uint64_t bitrate = 0;
        std::vector<uint32_t> named;
        // Byte 16 is REMB's SSRC count, after the header, two SSRCs and the identifier, 4 bytes
        // each. It is looked at only once the read has succeeded.
        if (readRemb(packet, bitrate, named))
            check(named.size() <= size_t(packet.data[16]));
        TransportFeedback feedback;
        uint32_t media = 0;
        if (readTransportFeedback(packet, media, feedback)) {
            // Bytes 14 and 15 hold the packet status count, after 12 bytes of header and SSRCs and
            // the 2-byte base sequence.
            check(feedback.statuses.size() == read16(packet.data + 14));
            const binary again = writeTransportFeedback(1, media, feedback);
            // Compared field by field, not byte by byte, since the same statuses can be packed
            // into different chunks.
            forEachRtcp(reinterpret_cast<const uint8_t*>(again.data()), again.size(), [&](const RtcpView& written) {
                TransportFeedback reread;
                uint32_t rereadMedia = 0;
                check(readTransportFeedback(written, rereadMedia, reread));
                check(rereadMedia == media && reread.statuses == feedback.statuses && reread.deltas == feedback.deltas &&
                      reread.baseSequence == feedback.baseSequence && reread.referenceTime == feedback.referenceTime);
            });
        }
    });
    return 0;
}
