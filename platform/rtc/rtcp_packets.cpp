/*
 * Builds and parses RTCP packets. The write functions share one pattern: a Writer takes the
 * header, then the fields in network byte order, and done() pads the packet and fills in its
 * length. For reading, forEachRtcp splits a compound into views whose size lies within the buffer;
 * the read functions rely on that size, check the packet type and their own minimum length, and
 * return false or an empty list for a packet of another kind. No state is kept between calls.
 */
#include "platform/rtc/rtcp_packets.h"

#include "platform/rtc/impl/bytes.h"

#include <algorithm>
#include <chrono>

namespace kvn::rtc {
namespace {

using detail::read16;
using detail::read24;
using detail::read32;

constexpr uint64_t kNtpEpochOffset = 2208988800ULL;  // 1900 to 1970, in seconds

// Holds one packet: call header() first, since done() measures from start_, then the fields, then
// done() once, which moves the bytes out.
class Writer {
public:
    void u8(uint8_t value) { out_.push_back(std::byte(value)); }
    void u16(uint16_t value)
    {
        u8(uint8_t(value >> 8));
        u8(uint8_t(value));
    }
    void u32(uint32_t value)
    {
        u16(uint16_t(value >> 16));
        u16(uint16_t(value));
    }
    // The common header; its length is filled in by done().
    void header(uint8_t count, uint8_t type)
    {
        start_ = out_.size();
        // 0x80 puts version 2 in the top two bits. The count has five bits, which is why the
        // report writers stop at 31 blocks.
        u8(uint8_t(0x80 | (count & 0x1f)));
        u8(type);
        u16(0);
    }
    binary done()
    {
        // Padding of a packet whose own bytes do not end on a word: the P
        // bit and the count in the last byte (RFC 3550 section 6.4.1).
        if (const size_t over = (out_.size() - start_) % 4; over != 0 && padded_) {
            out_[start_] |= std::byte{0x20};
            // With 14 bytes written, over is 2: one zero, then a last byte of 2, which makes 16
            // bytes with two of padding.
            for (size_t i = over; i < 3; ++i)
                u8(0);
            u8(uint8_t(4 - over));
        }
        while ((out_.size() - start_) % 4)
            u8(0);
        // The length field holds the 32-bit words less one, so a packet of 16 bytes carries 3.
        const size_t words = (out_.size() - start_) / 4 - 1;
        out_[start_ + 2] = std::byte(words >> 8);
        out_[start_ + 3] = std::byte(words);
        return std::move(out_);
    }
    void block(const ReportBlock& block)
    {
        u32(block.ssrc);
        // The loss count is a signed 24-bit field: -1 goes out as 0xffffff, and values beyond the
        // range stop at its ends instead of wrapping.
        const int32_t lost = std::clamp(block.cumulativeLost, -0x800000, 0x7fffff);
        u32(uint32_t(block.fractionLost) << 24 | (uint32_t(lost) & 0xffffff));
        u32(block.highestSequence);
        u32(block.jitter);
        u32(block.lastSenderReport);
        u32(block.delaySinceLastSenderReport);
    }

    // The packet ends on its own bytes: what done() adds is padding.
    void padded() { padded_ = true; }

private:
    binary out_;
    size_t start_ = 0;
    bool padded_ = false;
};

}  // namespace

// Returns false at the first packet with a wrong version or a length past the buffer. Packets
// before it have already gone to the callback by then, and empty input returns true.
bool forEachRtcp(const uint8_t* data, size_t size, const std::function<void(const RtcpView&)>& each)
{
    size_t at = 0;
    while (at < size) {
        if (size - at < 4 || (data[at] >> 6) != 2)
            return false;
        // A length field of 6 means 28 bytes. The result is at least 4, so the walk moves on each
        // round.
        const size_t length = (size_t(read16(data + at + 2)) + 1) * 4;
        if (length > size - at)
            return false;
        each(RtcpView{uint8_t(data[at] & 0x1f), data[at + 1], data + at, length});
        at += length;
    }
    return true;
}

bool validRtcpCompound(const uint8_t* data, size_t size)
{
    // The size test is needed because forEachRtcp accepts empty input.
    return size >= 4 && forEachRtcp(data, size, [](const RtcpView&) {});
}

// Appends to out without clearing it or removing duplicates, and stops quietly at a packet that
// runs past the buffer, keeping what it found before.
void rtcpSsrcs(const uint8_t* data, size_t size, std::vector<uint32_t>& out)
{
    size_t at = 0;
    while (size - at >= 8) {
        const uint8_t* p = data + at;
        const size_t length = 4 * (size_t(read16(p + 2)) + 1);
        if (length > size - at)
            return;
        const int count = p[0] & 0x1f;
        const uint8_t type = p[1];
        out.push_back(read32(p + 4));  // the sender (or the first SDES/BYE source)
        size_t blocks = 0;
        if (type == kRtcpSr)  // 20 bytes of sender info first
            blocks = 28;
        else if (type == kRtcpRr)
            blocks = 8;
        if (blocks) {
            // Report blocks are 24 bytes and begin with their SSRC. The second condition ends the
            // loop at the packet's end when the count claims more blocks than fit.
            for (int i = 0; i < count && blocks + 24 * size_t(i) + 4 <= length; ++i)
                out.push_back(read32(p + blocks + 24 * size_t(i)));
        } else if ((type == kRtcpRtpfb || type == kRtcpPsfb) && length >= 12) {  // feedback: media source
            out.push_back(read32(p + 8));
        } else if (type == kRtcpBye) {  // further sources
            // Starts at 1 because the first source was already taken above.
            for (int i = 1; i < count && 4 + 4 * size_t(i) + 4 <= length; ++i)
                out.push_back(read32(p + 4 + 4 * size_t(i)));
        }
        at += length;
    }
}

// Blocks after the 31st are left out; the header count and the loop use the same limit, so they
// agree.
binary writeSenderReport(uint32_t ssrc, const SenderInfo& info, const std::vector<ReportBlock>& blocks)
{
    Writer w;
    w.header(uint8_t(std::min<size_t>(blocks.size(), 31)), kRtcpSr);
    w.u32(ssrc);
    w.u32(uint32_t(info.ntpTime >> 32));
    w.u32(uint32_t(info.ntpTime));
    w.u32(info.rtpTimestamp);
    w.u32(info.packetCount);
    w.u32(info.octetCount);
    for (size_t i = 0; i < blocks.size() && i < 31; ++i)
        w.block(blocks[i]);
    return w.done();
}

binary writeReceiverReport(uint32_t ssrc, const std::vector<ReportBlock>& blocks)
{
    Writer w;
    w.header(uint8_t(std::min<size_t>(blocks.size(), 31)), kRtcpRr);
    w.u32(ssrc);
    for (size_t i = 0; i < blocks.size() && i < 31; ++i)
        w.block(blocks[i]);
    return w.done();
}

// A name over 255 bytes is cut, as its length goes in one byte. For "abc" the packet has 14 bytes
// with the end marker, and done() adds two zeros without setting the P bit.
binary writeSdesCname(uint32_t ssrc, const std::string& cname)
{
    Writer w;
    w.header(1, kRtcpSdes);
    w.u32(ssrc);
    const size_t length = std::min<size_t>(cname.size(), 255);
    w.u8(1);  // CNAME
    w.u8(uint8_t(length));
    for (size_t i = 0; i < length; ++i)
        w.u8(uint8_t(cname[i]));
    w.u8(0);  // the end of the chunk's items; done() pads to the word
    return w.done();
}

binary writePli(uint32_t senderSsrc, uint32_t mediaSsrc)
{
    Writer w;
    w.header(kFmtPli, kRtcpPsfb);
    w.u32(senderSsrc);
    w.u32(mediaSsrc);
    return w.done();
}

// Finds the smallest exponent that brings the rate into 18 bits. 1000000 shifted by 2 is 250000,
// the first value not above 262143, so the result is exponent 2, mantissa 250000. Bits shifted out
// are lost, so the rate rounds down.
RembRate rembRate(uint64_t bitrate)
{
    RembRate rate;
    while ((bitrate >> rate.exponent) > 0x3ffff && rate.exponent < 63)
        ++rate.exponent;
    rate.mantissa = uint32_t(bitrate >> rate.exponent);
    return rate;
}

uint64_t rembBitrate(RembRate rate)
{
    if (rate.exponent >= 46)  // beyond what 64 bits hold with an 18-bit mantissa
        return UINT64_MAX;
    return uint64_t(rate.mantissa & 0x3ffff) << rate.exponent;
}

binary writeRemb(uint32_t senderSsrc, uint64_t bitrate, const std::vector<uint32_t>& ssrcs)
{
    const RembRate rate = rembRate(bitrate);
    Writer w;
    w.header(kFmtRemb, kRtcpPsfb);
    w.u32(senderSsrc);
    w.u32(0);  // media source: unused
    w.u8('R');
    w.u8('E');
    w.u8('M');
    w.u8('B');
    w.u8(uint8_t(std::min<size_t>(ssrcs.size(), 255)));
    // Six bits of exponent, then the top two of the mantissa; its lower 16 follow. Exponent 2 with
    // mantissa 250000 (0x3d090) gives 0x0b, then 0xd090.
    w.u8(uint8_t(rate.exponent << 2 | ((rate.mantissa >> 16) & 0x3)));
    w.u16(uint16_t(rate.mantissa));
    for (size_t i = 0; i < ssrcs.size() && i < 255; ++i)
        w.u32(ssrcs[i]);
    return w.done();
}

// The entry names pid itself and, for each bit n set in blp, pid + n + 1. A pid of 100 with blp 5
// gives 100, 101 and 103; the cast wraps 65535 + 1 to 0.
std::vector<uint16_t> nackedSequences(NackEntry entry)
{
    std::vector<uint16_t> out{entry.pid};
    for (int bit = 0; bit < 16; ++bit)
        if (entry.blp & (1u << bit))
            out.push_back(uint16_t(entry.pid + bit + 1));
    return out;
}

// The reverse of nackedSequences: 100, 101, 103, 120 become {100, 5} and {120, 0}. Only the last
// entry is tried, so ascending input packs best; a number out of order just opens another entry.
std::vector<NackEntry> packNacks(const std::vector<uint16_t>& sequences)
{
    std::vector<NackEntry> out;
    for (const uint16_t sequence : sequences) {
        if (!out.empty()) {
            // The 16-bit subtraction carries across the wrap: from 65535 to 0 the distance is 1.
            const uint16_t distance = uint16_t(sequence - out.back().pid);
            if (distance == 0)
                continue;
            if (distance <= 16) {
                out.back().blp |= uint16_t(1u << (distance - 1));
                continue;
            }
        }
        out.push_back({sequence, 0});
    }
    return out;
}

binary writeNack(uint32_t senderSsrc, uint32_t mediaSsrc, const std::vector<NackEntry>& entries)
{
    Writer w;
    w.header(kFmtNack, kRtcpRtpfb);
    w.u32(senderSsrc);
    w.u32(mediaSsrc);
    for (const NackEntry& entry : entries) {
        w.u16(entry.pid);
        w.u16(entry.blp);
    }
    return w.done();
}

binary writeFir(uint32_t senderSsrc, const std::vector<FirEntry>& entries)
{
    Writer w;
    w.header(kFmtFir, kRtcpPsfb);
    w.u32(senderSsrc);
    w.u32(0);  // media source: unused, the entries name theirs
    for (const FirEntry& entry : entries) {
        w.u32(entry.ssrc);
        // The sequence number fills the top byte; the other three stay zero.
        w.u32(uint32_t(entry.sequence) << 24);
    }
    return w.done();
}

// Writes the fixed fields, then the statuses in chunks of seven, then the receive deltas. The
// deltas hold entries only for packets with a non-zero status, in status order.
binary writeTransportFeedback(uint32_t senderSsrc, uint32_t mediaSsrc, const TransportFeedback& feedback)
{
    Writer w;
    w.header(kFmtTransportCc, kRtcpRtpfb);
    w.u32(senderSsrc);
    w.u32(mediaSsrc);
    w.u16(feedback.baseSequence);
    w.u16(uint16_t(feedback.statuses.size()));
    w.u8(uint8_t(uint32_t(feedback.referenceTime) >> 16));
    w.u16(uint16_t(feedback.referenceTime));
    w.u8(feedback.feedbackCount);
    for (size_t at = 0; at < feedback.statuses.size(); at += 7) {
        uint16_t chunk = 0xC000;  // a status vector of seven two-bit symbols
        // The first symbol takes the highest bits: statuses 1 and 2 alone give 0xd800. Unused
        // places in the last chunk stay zero, and the status count tells a reader where to stop.
        for (size_t i = 0; i < 7 && at + i < feedback.statuses.size(); ++i)
            chunk |= uint16_t((feedback.statuses[at + i] & 0x3) << (12 - 2 * i));
        w.u16(chunk);
    }
    size_t delta = 0;
    for (const uint8_t status : feedback.statuses) {
        if (status == 0 || delta >= feedback.deltas.size())
            continue;
        const int32_t value = feedback.deltas[delta++];
        // Status 1 has an unsigned one-byte delta, the others a signed one of two bytes; clamping
        // keeps a large value from wrapping into a wrong one.
        if (status == 1)
            w.u8(uint8_t(std::clamp(value, 0, 255)));
        else
            w.u16(uint16_t(std::clamp(value, -32768, 32767)));
    }
    // Deltas can end off a word boundary, and a reader must be able to tell them from the filler,
    // so done() marks it as padding.
    w.padded();
    return w.done();
}

// 28 bytes are the header, the SSRC and 20 bytes of sender info. On false the outputs are
// untouched.
bool readSenderInfo(const RtcpView& packet, uint32_t& ssrc, SenderInfo& info)
{
    if (packet.type != kRtcpSr || packet.size < 28)
        return false;
    ssrc = read32(packet.data + 4);
    info.ntpTime = uint64_t(read32(packet.data + 8)) << 32 | read32(packet.data + 12);
    info.rtpTimestamp = read32(packet.data + 16);
    info.packetCount = read32(packet.data + 20);
    info.octetCount = read32(packet.data + 24);
    return true;
}

std::vector<ReportBlock> readReportBlocks(const RtcpView& packet)
{
    std::vector<ReportBlock> out;
    size_t at = 0;
    if (packet.type == kRtcpSr)
        at = 28;
    else if (packet.type == kRtcpRr)
        at = 8;
    else
        return out;
    // Ends at the count or at the last whole block in the packet, whichever comes first.
    for (int i = 0; i < packet.count && at + 24 <= packet.size; ++i, at += 24) {
        const uint8_t* p = packet.data + at;
        ReportBlock block;
        block.ssrc = read32(p);
        block.fractionLost = p[4];
        const uint32_t lost = uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7];
        // Extends the sign of the 24-bit value: 0xffffff becomes -1.
        block.cumulativeLost = (lost & 0x800000) ? int32_t(lost | 0xff000000) : int32_t(lost);
        block.highestSequence = read32(p + 8);
        block.jitter = read32(p + 12);
        block.lastSenderReport = read32(p + 16);
        block.delaySinceLastSenderReport = read32(p + 20);
        out.push_back(block);
    }
    return out;
}

// Entries are appended, so a caller that reuses the vector clears it first. Trailing bytes short
// of a whole entry are ignored.
bool readNack(const RtcpView& packet, uint32_t& mediaSsrc, std::vector<NackEntry>& entries)
{
    if (packet.type != kRtcpRtpfb || packet.count != kFmtNack || packet.size < 12)
        return false;
    mediaSsrc = read32(packet.data + 8);
    for (size_t at = 12; at + 4 <= packet.size; at += 4)
        entries.push_back({read16(packet.data + at), read16(packet.data + at + 2)});
    return true;
}

// The old packet type is itself the request, so neither its count field nor its size is looked at.
bool isKeyframeRequest(const RtcpView& packet)
{
    if (packet.type == kRtcpFirOld)
        return true;
    return packet.type == kRtcpPsfb && packet.size >= 12 && (packet.count == kFmtPli || packet.count == kFmtFir);
}

bool readFir(const RtcpView& packet, std::vector<FirEntry>& entries)
{
    if (packet.type != kRtcpPsfb || packet.count != kFmtFir || packet.size < 12)
        return false;
    // Each entry takes 8 bytes: the SSRC, the sequence number, and three bytes that are skipped.
    for (size_t at = 12; at + 8 <= packet.size; at += 8)
        entries.push_back({read32(packet.data + at), packet.data[at + 4]});
    return true;
}

bool readRemb(const RtcpView& packet, uint64_t& bitrate, std::vector<uint32_t>& ssrcs)
{
    const uint8_t* p = packet.data;
    if (packet.type != kRtcpPsfb || packet.count != kFmtRemb || packet.size < 20 || p[12] != 'R' || p[13] != 'E' ||
        p[14] != 'M' || p[15] != 'B')
        return false;
    // The exponent and mantissa share three bytes: 0x0bd090 gives exponent 2 and mantissa 250000,
    // hence 1000000.
    bitrate = rembBitrate({uint8_t(p[17] >> 2), read24(p + 17) & 0x3ffff});
    for (size_t i = 0, at = 20; i < p[16] && at + 4 <= packet.size; ++i, at += 4)
        ssrcs.push_back(read32(p + at));
    return true;
}

// On success deltas has one value for each non-zero status. On false out may be partly filled and
// should not be used.
bool readTransportFeedback(const RtcpView& packet, uint32_t& mediaSsrc, TransportFeedback& out)
{
    const uint8_t* p = packet.data;
    if (packet.type != kRtcpRtpfb || packet.count != kFmtTransportCc || packet.size < 20)
        return false;
    // A padded packet's own bytes end before its padding.
    size_t end = packet.size;
    if (p[0] & 0x20) {
        // The padding count includes its own byte, so zero is invalid; it may not reach into the
        // 20 fixed bytes either, which keeps end at 20 or more.
        if (p[end - 1] == 0 || p[end - 1] > end - 20)
            return false;
        end -= p[end - 1];
    }
    mediaSsrc = read32(p + 8);
    out.baseSequence = read16(p + 12);
    const size_t count = read16(p + 14);
    const uint32_t reference = read24(p + 16);
    // Moves the 24-bit sign into bit 31 and shifts back, so 0xffffff reads as -1.
    out.referenceTime = int32_t(reference << 8) >> 8;
    out.feedbackCount = p[19];
    out.statuses.clear();
    out.deltas.clear();
    size_t at = 20;
    // Each round consumes two bytes, so even runs of length zero end the loop at the packet's end.
    while (out.statuses.size() < count) {
        if (at + 2 > end)
            return false;
        const uint16_t chunk = read16(p + at);
        at += 2;
        const size_t left = count - out.statuses.size();
        if (!(chunk & 0x8000)) {  // run length: one status, 13 bits of length
            // 0x2005 is status 1 five times. The run is cut to the statuses still due, so the list
            // cannot outgrow the announced count.
            out.statuses.insert(out.statuses.end(), std::min<size_t>(chunk & 0x1fff, left), uint8_t(chunk >> 13 & 0x3));
        } else if (!(chunk & 0x4000)) {  // fourteen one-bit symbols
            for (int i = 13; i >= 0 && out.statuses.size() < count; --i)
                out.statuses.push_back(uint8_t(chunk >> i & 1));
        } else {  // seven two-bit symbols
            for (int i = 6; i >= 0 && out.statuses.size() < count; --i)
                out.statuses.push_back(uint8_t(chunk >> (2 * i) & 0x3));
        }
    }
    for (const uint8_t status : out.statuses) {
        // Status 3 has no delta size here, so the position of later deltas would be unknown.
        if (status == 3)
            return false;
        if (status == 0)
            continue;
        const size_t size = status == 1 ? 1 : 2;
        if (at + size > end)
            return false;
        out.deltas.push_back(status == 1 ? int32_t(p[at]) : int32_t(int16_t(read16(p + at))));
        at += size;
    }
    return true;
}

// The wall clock as NTP time: seconds since 1900 in the upper 32 bits, the fraction of a second in
// the lower. It jumps when the system clock is set.
uint64_t ntpNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    const uint64_t seconds = uint64_t(micros / 1000000) + kNtpEpochOffset;
    // Scales microseconds to units of 1/2^32 second: 500000 gives 0x80000000. The shifted value
    // stays below 2^52, so it fits in 64 bits.
    const uint64_t fraction = (uint64_t(micros % 1000000) << 32) / 1000000;
    return seconds << 32 | fraction;
}

// Tags the bytes as Control, the type by which the handlers tell RTCP from media.
message_ptr controlMessage(binary bytes) { return make_message(std::move(bytes), Message::Control); }

}  // namespace kvn::rtc
