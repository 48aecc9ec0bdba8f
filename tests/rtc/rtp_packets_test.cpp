// Reading packets from the wire before anything trusts them: the kind by
// first byte, RTP headers whose lengths lie, header extensions, RTCP
// compounds.
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtp_packets.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvn::rtc {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes rtpBytes(uint8_t first, uint8_t pt, size_t payload, Bytes header = {})
{
    Bytes packet{first, pt, 0x12, 0x34, 0, 0, 0, 1, 0xde, 0xad, 0xbe, 0xef};
    packet.insert(packet.end(), header.begin(), header.end());
    packet.resize(packet.size() + payload, 0x55);
    return packet;
}

TEST(RtpPackets, KindByFirstByte)
{
    struct Case {
        Bytes packet;
        PacketKind kind;
    };
    const Case cases[] = {
        {{0x00, 0x01}, PacketKind::Stun},     {{0x03}, PacketKind::Stun},
        {{0x16, 0xfe}, PacketKind::Dtls},     {{0x3f}, PacketKind::Dtls},
        {{0x40}, PacketKind::TurnChannel},    {{0x80, 0x60}, PacketKind::Rtp},
        {{0x80, 0xc8}, PacketKind::Rtcp},     {{0x81, 0xcd}, PacketKind::Rtcp},
        {{0x80, 0xdf}, PacketKind::Rtcp},     {{0x80, 0xe0}, PacketKind::Rtp},
        {{0x10}, PacketKind::Unknown},        {{0xc0, 0x60}, PacketKind::Unknown},
        {{0x80}, PacketKind::Unknown},        {{}, PacketKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyPacket(c.packet.data(), c.packet.size()), c.kind) << int(c.packet.empty() ? -1 : c.packet[0]);
}

TEST(RtpPackets, HeadersThatLieAboutTheirLength)
{
    struct Case {
        const char* what;
        Bytes packet;
        bool reads;
        size_t headerLength;
    };
    const Case cases[] = {
        {"bare header", rtpBytes(0x80, 96, 0), true, 12},
        {"too short", Bytes{0x80, 96, 0, 1, 0, 0, 0, 1, 0, 0, 0}, false, 0},
        {"version 1", rtpBytes(0x40, 96, 10), false, 0},
        {"two CSRCs present", rtpBytes(0x82, 96, 8), true, 20},
        {"fifteen CSRCs claimed, two there", rtpBytes(0x8f, 96, 8), false, 0},
        {"extension header cut", rtpBytes(0x90, 96, 2), false, 0},
        {"extension of one word", rtpBytes(0x90, 96, 0, {0xbe, 0xde, 0, 1, 0x10, 0xaa, 0, 0}), true, 20},
        {"extension claiming 255 words", rtpBytes(0x90, 96, 8, {0xbe, 0xde, 0, 0xff}), false, 0},
    };
    for (const Case& c : cases) {
        RtpHeader header;
        EXPECT_EQ(readRtpHeader(c.packet.data(), c.packet.size(), header), c.reads) << c.what;
        if (c.reads) {
            EXPECT_EQ(header.headerLength, c.headerLength) << c.what;
        }
    }
    Bytes padded = rtpBytes(0xa0, 96, 4);
    padded.back() = 4;
    EXPECT_TRUE(rtpPaddingFits(padded.data(), padded.size(), 12));
    padded.back() = 5;  // more padding than payload
    EXPECT_FALSE(rtpPaddingFits(padded.data(), padded.size(), 12));
    padded.back() = 0;
    EXPECT_FALSE(rtpPaddingFits(padded.data(), padded.size(), 12));
}

TEST(RtpPackets, HeaderExtensionElements)
{
    // One-byte form: id 3 "0" (the mid), padding, id 5 of two bytes.
    const Bytes one = rtpBytes(0x90, 96, 0, {0xbe, 0xde, 0, 2, 0x30, '0', 0x00, 0x51, 'a', 'b', 0, 0});
    RtpHeader header;
    ASSERT_TRUE(readRtpHeader(one.data(), one.size(), header));
    EXPECT_EQ(rtpExtension(header, 3), "0");
    EXPECT_EQ(rtpExtension(header, 5), "ab");
    EXPECT_FALSE(rtpExtension(header, 4));
    // Two-byte form (RFC 8285 section 4.3): id 3, length 5.
    const Bytes two = rtpBytes(0x90, 96, 0, {0x10, 0x00, 0, 2, 3, 5, 'v', 'i', 'd', 'e', 'o', 0});
    ASSERT_TRUE(readRtpHeader(two.data(), two.size(), header));
    EXPECT_EQ(rtpExtension(header, 3), "video");
    // An element running past the extension is not read.
    const Bytes cut = rtpBytes(0x90, 96, 0, {0xbe, 0xde, 0, 1, 0x3f, 'x', 'y', 'z'});
    ASSERT_TRUE(readRtpHeader(cut.data(), cut.size(), header));
    EXPECT_FALSE(rtpExtension(header, 3));
}

TEST(RtpPackets, WrittenThenReadBack)
{
    RtpHeader fields;
    fields.payloadType = 102;
    fields.marker = true;
    fields.sequence = 0xfffe;
    fields.timestamp = 0x01020304;
    fields.ssrc = 0xcafe0001;
    const std::byte payload[3] = {std::byte{7}, std::byte{8}, std::byte{9}};
    // Id 15 (reserved), an empty value and 17 bytes do not fit the one-byte form.
    const binary packet = writeRtp(fields,
                                   {{1, "0"}, {15, "x"}, {2, ""}, {3, std::string(17, 'y')}, {4, "hi"}}, payload, 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet.data());
    RtpHeader read;
    ASSERT_TRUE(readRtp(bytes, packet.size(), read));
    EXPECT_EQ(read.payloadType, 102);
    EXPECT_TRUE(read.marker);
    EXPECT_EQ(read.sequence, 0xfffe);
    EXPECT_EQ(read.timestamp, 0x01020304u);
    EXPECT_EQ(read.ssrc, 0xcafe0001u);
    EXPECT_EQ(read.headerLength, 24u);  // 12, the block's 4, two words of "0" and "hi"
    EXPECT_EQ(Bytes(read.payload, read.payload + read.payloadLength), (Bytes{7, 8, 9}));
    EXPECT_EQ(rtpExtension(read, 1), "0");
    EXPECT_EQ(rtpExtension(read, 4), "hi");
    EXPECT_FALSE(rtpExtension(read, 3));
}

TEST(RtpPackets, AnElementAdded)
{
    // One more element after those the packet has; padding and payload kept.
    using Values = std::vector<std::pair<int, std::string>>;
    const struct {
        const char* what;
        Bytes packet;
        Values read;  // every element read back after id 7 "zz" was added; empty: refused
    } cases[] = {
        {"after one element and its padding, RTP padding kept",
         rtpBytes(0xb0, 96, 0, {0xbe, 0xde, 0, 1, 0x10, 'a', 0, 0, 5, 6, 0, 0, 3}), {{1, "a"}, {7, "zz"}}},
        {"after a value ending in zero bytes",
         rtpBytes(0x90, 96, 2, {0xbe, 0xde, 0, 1, 0x12, 'a', 0, 0}), {{1, std::string("a\0\0", 3)}, {7, "zz"}}},
        {"padding between elements kept",
         rtpBytes(0x90, 96, 2, {0xbe, 0xde, 0, 2, 0x10, 'a', 0, 0, 0x20, 0, 0, 0}),
         {{1, "a"}, {2, std::string(1, '\0')}, {7, "zz"}}},
        {"into a packet without extension", rtpBytes(0x80, 96, 2), {{7, "zz"}}},
        {"an element running past the block", rtpBytes(0x90, 96, 2, {0xbe, 0xde, 0, 1, 0x13, 'a', 'b', 'c'}), {}},
        {"a two-byte form", rtpBytes(0x90, 96, 2, {0x10, 0x00, 0, 1, 3, 1, 'v', 0}), {}},
    };
    for (const auto& c : cases) {
        const binary grown =
            withRtpExtension(reinterpret_cast<const std::byte*>(c.packet.data()), c.packet.size(), {7, std::string("zz")});
        if (c.read.empty()) {
            EXPECT_TRUE(grown.empty()) << c.what;
            continue;
        }
        RtpHeader before, after;
        ASSERT_TRUE(readRtp(c.packet.data(), c.packet.size(), before)) << c.what;
        ASSERT_TRUE(readRtp(reinterpret_cast<const uint8_t*>(grown.data()), grown.size(), after)) << c.what;
        for (const auto& [id, value] : c.read)
            EXPECT_EQ(rtpExtension(after, id), value) << c.what << ": id " << id;
        EXPECT_EQ(Bytes(after.payload, after.payload + after.payloadLength),
                  Bytes(before.payload, before.payload + before.payloadLength))
            << c.what;
    }
    const Bytes notRtp = rtpBytes(0x80, 96, 0);
    EXPECT_TRUE(withRtpExtension(reinterpret_cast<const std::byte*>(notRtp.data()), 11, {7, "z"}).empty());
}

TEST(RtpPackets, PaddingAndRetransmissions)
{
    // Padding of 2 taken off; a count beyond the payload refuses the packet.
    Bytes padded = rtpBytes(0xa0, 96, 4);
    padded.back() = 2;
    RtpHeader header;
    ASSERT_TRUE(readRtp(padded.data(), padded.size(), header));
    EXPECT_EQ(header.payloadLength, 2u);
    padded.back() = 5;
    EXPECT_FALSE(readRtp(padded.data(), padded.size(), header));
    padded.back() = 0;  // the count counts itself (RFC 3550): 0 is no padding, as the transport judges it
    EXPECT_FALSE(readRtp(padded.data(), padded.size(), header));

    // RFC 4588: the original number first in the payload; the padding bit
    // cleared, the type the associated one, the marker kept.
    Bytes rtx = rtpBytes(0xa0, 0x80 | 97, 0, {0x01, 0x02, 0xee, 0xff, 0, 2});
    ASSERT_TRUE(readRtp(rtx.data(), rtx.size(), header));
    std::vector<uint8_t> original;
    ASSERT_TRUE(rtxOriginal(header, rtx.data(), 96, original));
    EXPECT_EQ(original, (Bytes{0x80, 0x80 | 96, 0x01, 0x02, 0, 0, 0, 1, 0xde, 0xad, 0xbe, 0xef, 0xee, 0xff}));
    Bytes empty = rtpBytes(0x80, 97, 1);
    ASSERT_TRUE(readRtp(empty.data(), empty.size(), header));
    EXPECT_FALSE(rtxOriginal(header, empty.data(), 96, original));
}

TEST(RtpPackets, RtcpCompounds)
{
    // A receiver report with one block about 0x11111111, then a PLI for 0x22222222.
    Bytes rr{0x81, 201, 0, 7, 0, 0, 0, 9, 0x11, 0x11, 0x11, 0x11};
    rr.resize(32, 0);
    const Bytes pli{0x81, 206, 0, 2, 0, 0, 0, 9, 0x22, 0x22, 0x22, 0x22};
    Bytes compound = rr;
    compound.insert(compound.end(), pli.begin(), pli.end());
    EXPECT_TRUE(validRtcpCompound(compound.data(), compound.size()));
    std::vector<uint32_t> ssrcs;
    rtcpSsrcs(compound.data(), compound.size(), ssrcs);
    EXPECT_EQ(ssrcs, (std::vector<uint32_t>{9, 0x11111111, 9, 0x22222222}));

    Bytes lying = pli;
    lying[3] = 9;  // claims 40 bytes
    EXPECT_FALSE(validRtcpCompound(lying.data(), lying.size()));
    Bytes trailing = compound;
    trailing.push_back(0);
    EXPECT_FALSE(validRtcpCompound(trailing.data(), trailing.size()));
    Bytes version = pli;
    version[0] = 0x41;
    EXPECT_FALSE(validRtcpCompound(version.data(), version.size()));
    // A report count larger than the blocks there: only whole blocks are read.
    Bytes many = rr;
    many[0] = 0x9f;
    ssrcs.clear();
    rtcpSsrcs(many.data(), many.size(), ssrcs);
    EXPECT_EQ(ssrcs, (std::vector<uint32_t>{9, 0x11111111}));
}

}  // namespace
}  // namespace kvn::rtc
