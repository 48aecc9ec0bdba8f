#include "platform/rtc/rtcp_packets.h"

#include <algorithm>
#include <chrono>

namespace kvn::rtc::detail {
namespace {

constexpr uint64_t kNtpEpochOffset = 2208988800ULL;  // 1900 to 1970, in seconds

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t get32(const uint8_t* p) { return uint32_t(get16(p)) << 16 | get16(p + 2); }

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
        u8(uint8_t(0x80 | (count & 0x1f)));
        u8(type);
        u16(0);
    }
    binary done()
    {
        while ((out_.size() - start_) % 4)
            u8(0);
        const size_t words = (out_.size() - start_) / 4 - 1;
        out_[start_ + 2] = std::byte(words >> 8);
        out_[start_ + 3] = std::byte(words);
        return std::move(out_);
    }
    void block(const ReportBlock& block)
    {
        u32(block.ssrc);
        const int32_t lost = std::clamp(block.cumulativeLost, -0x800000, 0x7fffff);
        u32(uint32_t(block.fractionLost) << 24 | (uint32_t(lost) & 0xffffff));
        u32(block.highestSequence);
        u32(block.jitter);
        u32(block.lastSenderReport);
        u32(block.delaySinceLastSenderReport);
    }

private:
    binary out_;
    size_t start_ = 0;
};

}  // namespace

bool forEachRtcp(const uint8_t* data, size_t size, const std::function<void(const RtcpView&)>& each)
{
    size_t at = 0;
    while (at < size) {
        if (size - at < 4 || (data[at] >> 6) != 2)
            return false;
        const size_t length = (size_t(get16(data + at + 2)) + 1) * 4;
        if (length > size - at)
            return false;
        each(RtcpView{uint8_t(data[at] & 0x1f), data[at + 1], data + at, length});
        at += length;
    }
    return true;
}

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
    w.u8(uint8_t(rate.exponent << 2 | ((rate.mantissa >> 16) & 0x3)));
    w.u16(uint16_t(rate.mantissa));
    for (size_t i = 0; i < ssrcs.size() && i < 255; ++i)
        w.u32(ssrcs[i]);
    return w.done();
}

std::vector<uint16_t> nackedSequences(NackEntry entry)
{
    std::vector<uint16_t> out{entry.pid};
    for (int bit = 0; bit < 16; ++bit)
        if (entry.blp & (1u << bit))
            out.push_back(uint16_t(entry.pid + bit + 1));
    return out;
}

std::vector<NackEntry> packNacks(const std::vector<uint16_t>& sequences)
{
    std::vector<NackEntry> out;
    for (const uint16_t sequence : sequences) {
        if (!out.empty()) {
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

bool readSenderInfo(const RtcpView& packet, uint32_t& ssrc, SenderInfo& info)
{
    if (packet.type != kRtcpSr || packet.size < 28)
        return false;
    ssrc = get32(packet.data + 4);
    info.ntpTime = uint64_t(get32(packet.data + 8)) << 32 | get32(packet.data + 12);
    info.rtpTimestamp = get32(packet.data + 16);
    info.packetCount = get32(packet.data + 20);
    info.octetCount = get32(packet.data + 24);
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
    for (int i = 0; i < packet.count && at + 24 <= packet.size; ++i, at += 24) {
        const uint8_t* p = packet.data + at;
        ReportBlock block;
        block.ssrc = get32(p);
        block.fractionLost = p[4];
        const uint32_t lost = uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7];
        block.cumulativeLost = (lost & 0x800000) ? int32_t(lost | 0xff000000) : int32_t(lost);
        block.highestSequence = get32(p + 8);
        block.jitter = get32(p + 12);
        block.lastSenderReport = get32(p + 16);
        block.delaySinceLastSenderReport = get32(p + 20);
        out.push_back(block);
    }
    return out;
}

bool readNack(const RtcpView& packet, uint32_t& mediaSsrc, std::vector<NackEntry>& entries)
{
    if (packet.type != kRtcpRtpfb || packet.count != kFmtNack || packet.size < 12)
        return false;
    mediaSsrc = get32(packet.data + 8);
    for (size_t at = 12; at + 4 <= packet.size; at += 4)
        entries.push_back({get16(packet.data + at), get16(packet.data + at + 2)});
    return true;
}

bool isKeyframeRequest(const RtcpView& packet)
{
    if (packet.type == kRtcpFirOld)
        return true;
    return packet.type == kRtcpPsfb && packet.size >= 12 && (packet.count == kFmtPli || packet.count == kFmtFir);
}

uint64_t ntpNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    const uint64_t seconds = uint64_t(micros / 1000000) + kNtpEpochOffset;
    const uint64_t fraction = (uint64_t(micros % 1000000) << 32) / 1000000;
    return seconds << 32 | fraction;
}

message_ptr controlMessage(binary bytes) { return make_message(std::move(bytes), Message::Control); }

}  // namespace kvn::rtc::detail
