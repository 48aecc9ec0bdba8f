// The packetizers: frames into RTP packets, H.264 NAL units whole or in
// FU-A fragments, the header extensions a configuration names.
#include "platform/rtc/audio_rtp_packetizer.h"
#include "platform/rtc/h264_rtp_packetizer.h"
#include "platform/rtc/rtp_packets.h"

#include <gtest/gtest.h>

namespace kvn::rtc {
namespace {

// Runs the packetizers on their own, with no connection around them, and reads the result back
// through the RTP header parser. A test builds a frame with the small helpers, passes it with its
// timestamp through packetize, and checks the batch that comes back: header fields through
// headerOf, payload bytes through payloadOf. The splitNalUnits checks stop one step earlier and
// look at how a frame is cut into units. Numbering and extensions come from the configuration
// object, which is filled in before the first frame goes through.
binary bytes(std::initializer_list<int> values)
{
    binary out;
    for (int v : values)
        out.push_back(std::byte(v));
    return out;
}

// A NAL unit of `size` bytes with header byte `header`.
binary nal(uint8_t header, size_t size)
{
    // `size` must be at least 1, as the header byte is written unconditionally. The OR with 1
    // makes each later byte odd, so none is zero, and a start code needs two zeros in a row.
    binary out(size);
    out[0] = std::byte(header);
    for (size_t i = 1; i < size; ++i)
        out[i] = std::byte(uint8_t(i * 7 + 1) | 1);  // never a start code inside
    return out;
}

binary annexB(const std::vector<std::pair<int, binary>>& units)
{
    binary out;
    for (const auto& [codeLength, unit] : units) {
        // One zero fewer than the code length, then the 1: length 4 gives 00 00 00 01, length 3
        // gives 00 00 01.
        for (int i = 0; i < codeLength - 1; ++i)
            out.push_back(std::byte{0});
        out.push_back(std::byte{1});
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

std::vector<message_ptr> packetize(MediaHandler& packetizer, binary frame, uint32_t timestamp)
{
    auto message = make_message(std::move(frame));
    // The RTP timestamp travels in frameInfo. The packetizer replaces the frame in `batch` with
    // its packets, so one vector is both input and result.
    message->frameInfo = std::make_shared<FrameInfo>(timestamp);
    message_vector batch{message};
    packetizer.outgoing(batch, [](message_ptr) {});
    return batch;
}

RtpHeader headerOf(const message_ptr& packet)
{
    RtpHeader header;
    EXPECT_TRUE(readRtpHeader(reinterpret_cast<const uint8_t*>(packet->data()), packet->size(), header));
    return header;
}

binary payloadOf(const message_ptr& packet)
{
    const RtpHeader header = headerOf(packet);
    // headerLength includes the header extensions: the Opus test gets its three bytes back with
    // two extensions ahead of them.
    return binary(packet->begin() + header.headerLength, packet->end());
}

TEST(H264Packetizer, NalUnitsWholeOrInFuAFragmentsOf1220Bytes)
{
    struct Case {
        const char* name;
        H264RtpPacketizer::Separator separator;
        int codeLength;
        size_t idrSize;
        std::vector<size_t> payloadSizes;  // SPS, PPS, then the IDR's packets
    };
    using S = H264RtpPacketizer::Separator;
    // An FU-A payload spends 2 of its 1220 bytes on the FU indicator and FU header, which leaves
    // 1218 for the NAL without its header byte. So 3000 bytes give 2999 = 1218 + 1218 + 563, and
    // the last payload is 565. At 1221, the smallest size that is split, 1220 = 1218 + 2 gives
    // 1220 and 4. At 2437, 2436 fills two fragments exactly.
    const Case cases[] = {
        {"4-byte codes, a 3000-byte IDR", S::StartSequence, 4, 3000, {20, 4, 1220, 1220, 565}},
        {"3-byte codes, a 3000-byte IDR", S::StartSequence, 3, 3000, {20, 4, 1220, 1220, 565}},
        {"long codes only", S::LongStartSequence, 4, 1220, {20, 4, 1220}},
        {"short codes only", S::ShortStartSequence, 3, 1221, {20, 4, 1220, 4}},
        {"exactly two fragments", S::StartSequence, 4, 2437, {20, 4, 1220, 1220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = std::make_shared<RtpPacketizationConfig>(0x1234, "kavren", 96, 90000);
        // Five packets are then numbered 65534, 65535, 0, 1 and 2. A new configuration per case
        // starts each one here again.
        config->sequenceNumber = 65534;
        H264RtpPacketizer packetizer(c.separator, config);
        const binary idr = nal(0x65, c.idrSize);
        const binary frame = annexB({{c.codeLength, nal(0x67, 20)}, {c.codeLength, nal(0x68, 4)}, {c.codeLength, idr}});
        const auto packets = packetize(packetizer, frame, 90000);
        ASSERT_EQ(packets.size(), c.payloadSizes.size());
        // No fragment carries the NAL's header byte as such, so the rebuilt unit has to start with
        // it.
        binary rebuilt{std::byte(0x65)};
        for (size_t i = 0; i < packets.size(); ++i) {
            const RtpHeader header = headerOf(packets[i]);
            const binary payload = payloadOf(packets[i]);
            EXPECT_EQ(payload.size(), c.payloadSizes[i]) << "packet " << i;
            EXPECT_EQ(header.sequence, uint16_t(65534 + i));  // across the wrap
            EXPECT_EQ(header.timestamp, 90000u);
            EXPECT_EQ(header.ssrc, 0x1234u);
            EXPECT_EQ(header.payloadType, 96);
            // SPS, PPS and IDR form one frame with one timestamp, and the marker shows its end, so
            // it belongs on the last packet alone.
            EXPECT_EQ(header.marker, i + 1 == packets.size());
            if (i < 2)
                continue;
            if (c.idrSize <= 1220) {
                EXPECT_EQ(payload, idr);
                continue;
            }
            // FU indicator: the NAL's NRI with type 28; FU header: S, E, type 5.
            EXPECT_EQ(uint8_t(payload[0]), 0x7c);
            // 0x85 on the first fragment, 0x05 in between, 0x45 on the last.
            const uint8_t expected = (i == 2 ? 0x80 : 0) | (i + 1 == packets.size() ? 0x40 : 0) | 0x05;
            EXPECT_EQ(uint8_t(payload[1]), expected);
            rebuilt.insert(rebuilt.end(), payload.begin() + 2, payload.end());
        }
        if (c.idrSize > 1220)
            EXPECT_EQ(rebuilt, idr);
    }
}

TEST(H264Packetizer, LengthPrefixedUnitsAndLyingLengths)
{
    // Lengths are four bytes, high byte first: 2, 3, then 200 with a single byte left. The bad
    // length costs only its own unit; the two before it are kept.
    const binary frame = bytes({0, 0, 0, 2, 0x67, 1, 0, 0, 0, 3, 0x65, 2, 3, 0, 0, 0, 200, 0x41});
    const auto units = H264RtpPacketizer::splitNalUnits(frame, H264RtpPacketizer::Separator::Length);
    ASSERT_EQ(units.size(), 2u);  // the third claims 200 bytes it does not have
    EXPECT_EQ(units[0], bytes({0x67, 1}));
    EXPECT_EQ(units[1], bytes({0x65, 2, 3}));
    // Nothing before the first start code is a unit; empty units are skipped.
    const binary noisy = bytes({9, 9, 0, 0, 1, 0, 0, 1, 0x41, 5, 0, 0, 0, 1});
    // The two codes in a row enclose an empty unit, and the last code has nothing after it. The
    // extra zero in the final 00 00 00 01 belongs to the code, so the unit is 41 05 and not 41 05
    // 00.
    const auto found = H264RtpPacketizer::splitNalUnits(noisy, H264RtpPacketizer::Separator::StartSequence);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], bytes({0x41, 5}));
}

TEST(RtpPacketizer, ExtensionsAndFrameTimestamps)
{
    auto config = std::make_shared<RtpPacketizationConfig>(7, "kavren", 111, 48000);
    config->midId = 1;
    config->mid = "0";
    config->ridId = 2;
    config->rid = "hi";
    OpusRtpPacketizer packetizer(config);
    // Both frames go through the same packetizer, because marker and sequence number depend on
    // what it sent before. At 48 kHz, 960 ticks are 20 ms.
    const auto first = packetize(packetizer, bytes({1, 2, 3}), 960);
    const auto second = packetize(packetizer, bytes({4}), 1920);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    const RtpHeader header = headerOf(first[0]);
    EXPECT_TRUE(header.marker);  // audio marks the stream's first packet only
    EXPECT_FALSE(headerOf(second[0]).marker);
    EXPECT_EQ(header.timestamp, 960u);
    EXPECT_EQ(headerOf(second[0]).timestamp, 1920u);
    EXPECT_EQ(headerOf(second[0]).sequence, uint16_t(header.sequence + 1));
    EXPECT_EQ(rtpExtension(header, 1), "0");
    EXPECT_EQ(rtpExtension(header, 2), "hi");
    EXPECT_EQ(payloadOf(first[0]), bytes({1, 2, 3}));

    // A frame for another payload type is left for another packetizer;
    // RTCP passes through.
    auto other = make_message(bytes({9}));
    // The configuration says 111, so 100 does not match. The pointer comparisons below show that
    // both messages stay the same objects, in the same order.
    other->frameInfo = std::make_shared<FrameInfo>(5);
    other->frameInfo->payloadType = 100;
    auto rtcp = make_message(bytes({0x80, 200, 0, 0}), Message::Control);
    message_vector batch{other, rtcp};
    packetizer.outgoing(batch, [](message_ptr) {});
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0], other);
    EXPECT_EQ(batch[1], rtcp);
}

}  // namespace
}  // namespace kvn::rtc
