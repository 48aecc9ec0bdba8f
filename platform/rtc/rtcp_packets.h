#pragma once
// RTCP as the layer's handlers and its users write and read it: sender and
// receiver reports (RFC 3550 section 6.4), SDES CNAME, generic NACK and PLI
// (RFC 4585 section 6), FIR (RFC 5104), REMB (draft-alvestrand-rmcat-remb)
// and transport-wide congestion control feedback (draft-holmer-rmcat-
// transport-wide-cc-extensions-01). Reading walks a compound packet and
// hands over each packet only once its length is known to lie inside the
// compound; every reader checks its own lengths. The one RTCP writer of the
// program: the calls' and meetings' feedback is written here.
#include "platform/rtc/message.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvn::rtc {

enum RtcpType : uint8_t {
    kRtcpSr = 200,
    kRtcpRr = 201,
    kRtcpSdes = 202,
    kRtcpBye = 203,
    kRtcpRtpfb = 205,
    kRtcpPsfb = 206,
    kRtcpFirOld = 196,  // RFC 2032's full intra request
};
constexpr uint8_t kFmtNack = 1;  // RTPFB
constexpr uint8_t kFmtPli = 1;   // PSFB
constexpr uint8_t kFmtFir = 4;   // PSFB
constexpr uint8_t kFmtRemb = 15; // PSFB, application layer feedback
constexpr uint8_t kFmtTransportCc = 15;  // RTPFB

struct RtcpView {
    uint8_t count = 0;  // report count or feedback format (the low 5 bits)
    uint8_t type = 0;
    const uint8_t* data = nullptr;  // the whole packet, header included
    size_t size = 0;
};
// Calls `each` for every packet of the compound until one runs past the
// end or is not version 2; false when that happened.
bool forEachRtcp(const uint8_t* data, size_t size, const std::function<void(const RtcpView&)>& each);
// A compound RTCP packet whose every packet is version 2 and fits exactly.
bool validRtcpCompound(const uint8_t* data, size_t size);
// Every SSRC an RTCP compound names (senders, report blocks, feedback
// targets, SDES and BYE sources), in order, repeats included.
void rtcpSsrcs(const uint8_t* data, size_t size, std::vector<uint32_t>& out);

struct ReportBlock {
    uint32_t ssrc = 0;
    uint8_t fractionLost = 0;
    int32_t cumulativeLost = 0;  // 24-bit signed on the wire
    uint32_t highestSequence = 0;  // extended
    uint32_t jitter = 0;
    uint32_t lastSenderReport = 0;  // middle 32 bits of its NTP time
    uint32_t delaySinceLastSenderReport = 0;  // 1/65536 s
};

struct SenderInfo {
    uint64_t ntpTime = 0;  // 32.32 fixed point, seconds since 1900
    uint32_t rtpTimestamp = 0;
    uint32_t packetCount = 0;
    uint32_t octetCount = 0;
};

binary writeSenderReport(uint32_t ssrc, const SenderInfo& info, const std::vector<ReportBlock>& blocks = {});
binary writeReceiverReport(uint32_t ssrc, const std::vector<ReportBlock>& blocks);
binary writeSdesCname(uint32_t ssrc, const std::string& cname);
binary writePli(uint32_t senderSsrc, uint32_t mediaSsrc);

// REMB's bitrate is an 18-bit mantissa times 2 to a 6-bit exponent.
struct RembRate {
    uint8_t exponent = 0;
    uint32_t mantissa = 0;
};
RembRate rembRate(uint64_t bitrate);
uint64_t rembBitrate(RembRate rate);
binary writeRemb(uint32_t senderSsrc, uint64_t bitrate, const std::vector<uint32_t>& ssrcs);

// A generic NACK entry: the packet ID and, in bit i, PID + i + 1.
struct NackEntry {
    uint16_t pid = 0;
    uint16_t blp = 0;
};
std::vector<uint16_t> nackedSequences(NackEntry entry);
// Sequence numbers, oldest first, packed into as few entries as they fit.
std::vector<NackEntry> packNacks(const std::vector<uint16_t>& sequences);
binary writeNack(uint32_t senderSsrc, uint32_t mediaSsrc, const std::vector<NackEntry>& entries);

// A full intra request (RFC 5104 section 4.3.1) entry: the sender asked and
// the request's sequence number.
struct FirEntry {
    uint32_t ssrc = 0;
    uint8_t sequence = 0;
};
binary writeFir(uint32_t senderSsrc, const std::vector<FirEntry>& entries);

// Transport-wide feedback: from the base sequence number on, one status
// per packet (0 not received, 1 received with a one-byte delta, 2 with a
// two-byte one) and, per received packet, its arrival delta in 250 µs.
struct TransportFeedback {
    uint16_t baseSequence = 0;
    int32_t referenceTime = 0;  // 24-bit signed, 64 ms units
    uint8_t feedbackCount = 0;
    std::vector<uint8_t> statuses;
    std::vector<int32_t> deltas;
};
// Written as two-bit status vector chunks only; a delta that its status
// cannot hold is clamped to it.
binary writeTransportFeedback(uint32_t senderSsrc, uint32_t mediaSsrc, const TransportFeedback& feedback);

// Readers of one packet (a RtcpView's bytes); false when it is short.
bool readSenderInfo(const RtcpView& packet, uint32_t& ssrc, SenderInfo& info);
std::vector<ReportBlock> readReportBlocks(const RtcpView& packet);
// The media SSRC and entries of a generic NACK.
bool readNack(const RtcpView& packet, uint32_t& mediaSsrc, std::vector<NackEntry>& entries);
// Whether the packet asks for a key frame: PLI, FIR or RFC 2032's FIR.
bool isKeyframeRequest(const RtcpView& packet);
bool readFir(const RtcpView& packet, std::vector<FirEntry>& entries);
// A REMB: its bit rate (saturated where 64 bits cannot hold it) and the
// SSRCs it names, as far as they lie inside the packet.
bool readRemb(const RtcpView& packet, uint64_t& bitrate, std::vector<uint32_t>& ssrcs);
// Every chunk form (run length, one- and two-bit vectors); false when the
// chunks or deltas run past the packet or a status is the reserved one.
bool readTransportFeedback(const RtcpView& packet, uint32_t& mediaSsrc, TransportFeedback& out);

// The NTP time (RFC 5905) of the system clock now.
uint64_t ntpNow();

message_ptr controlMessage(binary bytes);

}  // namespace kvn::rtc
