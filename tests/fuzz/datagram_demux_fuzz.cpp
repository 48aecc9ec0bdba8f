// Datagrams on a connection's selected pair as any peer may send them
// (runs of packets as rtp_runs.h reads them, each record's step saying
// what the peer does with its packet): raw bytes, or RTP and RTCP the peer
// protected with the keys DTLS gave both ends, sorted and unprotected by
// the transport's demultiplexer, DTLS records on to a DTLS end.
// Nothing may crash; raw bytes never pass as media; a protected packet
// comes out as it went in, its header record that of the clear packet,
// and one sent twice is dropped the second time; a DTLS peer whose
// certificate matches no fingerprint never connects. Whether a well-formed
// packet passes is judged where the replay window cannot refuse it: the
// first of its SSRC, or the next sequence number after one that passed.
#include "fuzz_check.h"
#include "platform/rtc/impl/datagram_demux.h"
#include "platform/rtc/impl/dtls_transport.h"
#include "platform/rtc/impl/srtp_session.h"
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"
#include "rtp_runs.h"

#include <array>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace kvn::rtc;
using namespace kvn::rtc::detail;
using kvn::fuzz::check;

std::vector<uint8_t> keyFor(SrtpProfile profile)
{
    const SrtpKeyLengths lengths = srtpKeyLengths(profile);
    std::vector<uint8_t> key(lengths.key + lengths.salt);
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(i * 37 + 11);
    return key;
}

void checkRecord(const Message& message, const std::vector<uint8_t>& clear)
{
    RtpHeader expected;
    check(readRtp(clear.data(), clear.size(), expected));
    const RtpRecord& record = message.rtp;
    check(record.read() && record.payloadType == expected.payloadType && record.marker == expected.marker &&
          record.sequence == expected.sequence && record.timestamp == expected.timestamp &&
          record.ssrc == expected.ssrc && record.headerLength == expected.headerLength &&
          record.payloadLength == expected.payloadLength && record.extensionProfile == expected.extensionProfile &&
          record.extensionLength == expected.extensionLength);
    RtpHeader again;
    check(readRtp(message, again) && again.payloadLength == expected.payloadLength &&
          again.payload == reinterpret_cast<const uint8_t*>(message.data()) + expected.headerLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const SrtpProfile profile = std::array{SrtpProfile::Aes128CmSha1_80, SrtpProfile::Aes128CmSha1_32,
                                           SrtpProfile::AeadAes128Gcm, SrtpProfile::AeadAes256Gcm}[size % 4];
    const std::vector<uint8_t> key = keyFor(profile);
    SrtpSession peer(profile, SrtpSession::Direction::Outbound, key.data(), key.size());
    SrtpSession inbound(profile, SrtpSession::Direction::Inbound, key.data(), key.size());
    DemuxCounters counters;
    // An SSRC's last sequence number that reached the keys; none once the
    // window moved in a way not followed here.
    std::map<uint32_t, std::optional<uint16_t>> passed;
    std::vector<uint8_t> last;  // the last datagram that came out as media
    // DTLS records go to the connection's DTLS end, the server here, which
    // expects a certificate no peer of this input has.
    bool connected = false;
    DtlsTransport::Events events;
    events.send = [](const uint8_t*, size_t) {};
    events.armTimer = [](std::chrono::milliseconds) {};
    events.connected = [&](std::optional<DtlsTransport::Keys>) { connected = true; };
    events.failed = [](const std::string&) {};
    events.applicationData = [](const uint8_t*, size_t) {};
    events.closed = [] {};
    CertificateFingerprint expected;
    expected.algorithm = CertificateFingerprint::Algorithm::Sha256;
    expected.value = "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";
    DtlsTransport dtls(DtlsTransport::Role::Server, {expected}, 1200, std::move(events));
    dtls.start();
    kvn::fuzz::forEachPacket(data, size, [&](const std::uint8_t* packet, std::size_t length, int step) {
        // The step says what the peer does with the packet: 0 protects it as
        // its second byte sorts it, 3 as RTP whatever it is, 1 sends it as it
        // is, 2 sends the last media datagram again.
        const int mode = step % 4;
        if (mode == 2) {
            if (last.empty())
                return;
            const uint64_t replays = counters.replays;
            const Demuxed again = demuxDatagram(&inbound, last.data(), last.size(), counters);
            check(again.kind != Demuxed::Kind::Media && counters.replays == replays + 1);
            return;
        }
        const std::vector<uint8_t> clear(packet, packet + length);
        const PacketKind kind = classifyPacket(clear.data(), clear.size());
        if (mode == 1) {
            const Demuxed raw = demuxDatagram(&inbound, clear.data(), clear.size(), counters);
            check(raw.kind != Demuxed::Kind::Media);
            check((raw.kind == Demuxed::Kind::Dtls) == (kind == PacketKind::Dtls));
            if (raw.kind == Demuxed::Kind::Dtls)
                dtls.receive(clear.data(), clear.size());
            return;
        }
        const bool rtcp = mode == 0 && kind == PacketKind::Rtcp;
        RtpHeader header;
        if (rtcp ? clear.size() < 8 : !readRtpHeader(clear.data(), clear.size(), header))
            return;  // the peer's own library would not protect it
        std::vector<uint8_t> wire(clear.size() + SrtpSession::kMaxTrailer);
        std::memcpy(wire.data(), clear.data(), clear.size());
        size_t protectedLength = clear.size();
        if ((rtcp ? peer.protectRtcp(wire.data(), protectedLength) : peer.protectRtp(wire.data(), protectedLength)) !=
            SrtpSession::Result::Ok)
            return;
        wire.resize(protectedLength);
        const bool sorted = kind == (rtcp ? PacketKind::Rtcp : PacketKind::Rtp);
        const bool fits = wire.size() <= kMaxMediaDatagram;
        bool expected = sorted && fits;
        if (rtcp) {
            expected = expected && validRtcpCompound(clear.data(), clear.size());
            // The SRTCP made the SSRC's stream at both ends, its RTP window
            // at an index not followed here.
            const uint32_t sender = uint32_t(clear[4]) << 24 | clear[5] << 16 | clear[6] << 8 | clear[7];
            passed.try_emplace(sender, std::nullopt);
        } else {
            RtpHeader whole;
            const auto seen = passed.find(header.ssrc);
            const bool inWindow =
                seen == passed.end() || (seen->second && uint16_t(*seen->second + 1) == header.sequence);
            expected = expected && inWindow && readRtp(clear.data(), clear.size(), whole);
            passed[header.ssrc] = inWindow && sorted && fits ? std::optional<uint16_t>(header.sequence) : std::nullopt;
        }
        const Demuxed out = demuxDatagram(&inbound, wire.data(), wire.size(), counters);
        if (expected)
            check(out.kind == Demuxed::Kind::Media);
        if (out.kind != Demuxed::Kind::Media)
            return;
        last = wire;
        check(out.message && out.message->size() == clear.size() &&
              std::memcmp(out.message->data(), clear.data(), clear.size()) == 0);
        check(out.message->type == (rtcp ? Message::Control : Message::Binary));
        if (!rtcp)
            checkRecord(*out.message, clear);
    });
    check(!connected);
    // Before DTLS gave keys nothing passes.
    DemuxCounters early;
    if (size > 0)
        check(demuxDatagram(nullptr, data, size, early).kind != Demuxed::Kind::Media);
    return 0;
}
