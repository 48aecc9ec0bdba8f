/*
 * Sorts one datagram into DTLS for the caller, a decrypted media message, or a drop. demuxDatagram
 * classifies it and hands RTP and RTCP to unprotect, which checks the size and header, decrypts a
 * copy, then checks the clear packet again. DTLS is returned uncounted; every other datagram
 * raises exactly one outcome counter, with bytesIn following packetsIn.
 */
#include "platform/rtc/impl/datagram_demux.h"

#include "platform/rtc/impl/srtp_session.h"
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"

namespace kvn::rtc::detail {

namespace {

message_ptr unprotect(SrtpSession& inbound, bool rtcp, const uint8_t* data, size_t size, DemuxCounters& counters)
{
    RtpHeader header;
    // SRTCP: header, sender SSRC, then the E-flag and index (RFC 3711 section 3.4).
    const bool plausible = rtcp ? size >= 12 : readRtpHeader(data, size, header);
    if (!plausible || size > kMaxMediaDatagram) {
        ++counters.malformed;
        return nullptr;
    }
    // Decryption happens in place on this copy, so the caller's buffer stays as it arrived.
    auto message = make_message(reinterpret_cast<const std::byte*>(data), size, rtcp ? Message::Control : Message::Binary);
    auto* bytes = reinterpret_cast<uint8_t*>(message->data());
    size_t length = size;
    switch (rtcp ? inbound.unprotectRtcp(bytes, length) : inbound.unprotectRtp(bytes, length)) {
    case SrtpSession::Result::Ok:
        break;
    case SrtpSession::Result::AuthFailed:
        ++counters.authFailures;
        return nullptr;
    case SrtpSession::Result::Replayed:
        ++counters.replays;
        return nullptr;
    case SrtpSession::Result::Malformed:
        ++counters.malformed;
        return nullptr;
    }
    message->resize(length);
    // The header stays as it was read before (SRTP leaves it in the clear).
    const bool valid = rtcp ? validRtcpCompound(bytes, length)
                            : length >= header.headerLength && rtpPaddingFits(bytes, length, header.headerLength);
    if (!valid) {
        ++counters.malformed;
        return nullptr;
    }
    if (!rtcp) {
        // With the P bit (0x20) set, the last clear byte counts the padding, itself included: 100
        // clear bytes with a 12-byte header and a last byte of 4 leave 84 of payload. That byte is
        // encrypted on the wire, so the payload length can only be settled here.
        const size_t padding = (bytes[0] & 0x20) ? bytes[length - 1] : 0;
        header.payloadLength = length - header.headerLength - padding;
        message->rtp = rtpRecord(header, data);
    }
    ++counters.packetsIn;
    // Counts the size as received, before decryption shortened it.
    counters.bytesIn += size;
    return message;
}

}  // namespace

Demuxed demuxDatagram(SrtpSession* inbound, const uint8_t* data, size_t size, DemuxCounters& counters)
{
    const PacketKind kind = classifyPacket(data, size);
    if (kind == PacketKind::Dtls)
        return {Demuxed::Kind::Dtls, nullptr};
    if (kind != PacketKind::Rtp && kind != PacketKind::Rtcp) {
        ++counters.unknown;
        return {};
    }
    if (!inbound) {
        ++counters.beforeKeys;
        return {};
    }
    message_ptr message = unprotect(*inbound, kind == PacketKind::Rtcp, data, size, counters);
    return message ? Demuxed{Demuxed::Kind::Media, std::move(message)} : Demuxed{};
}

}  // namespace kvn::rtc::detail
