// VP8 payloads of one frame, and the layers extension added to packets.
#include "meetings/media/vp8_packetizer.h"
#include "rtp_builder.h"

#include <gtest/gtest.h>

namespace kvn::telemost {
namespace {

using Bytes = std::vector<uint8_t>;

// Turns std::byte into uint8_t, so that payloads can be compared with plain byte lists.
Bytes bytesOf(const rtc::binary& b)
{
    Bytes out;
    for (std::byte x : b)
        out.push_back(uint8_t(x));
    return out;
}

TEST(Vp8Payloads, ChunksAndDescriptors)
{
    const std::vector<std::byte> frame(2500, std::byte(7));
    // Chunks carry up to 1150 bytes behind a 4-byte descriptor: 2500 splits into 1150, 1150 and
    // 200, giving sizes 1154, 1154 and 204.
    const std::vector<rtc::binary> payloads = vp8Payloads(frame.data(), frame.size(), 32767);
    ASSERT_EQ(payloads.size(), 3u);
    EXPECT_EQ(payloads[0].size(), 1154u);
    EXPECT_EQ(payloads[1].size(), 1154u);
    EXPECT_EQ(payloads[2].size(), 204u);
    const Bytes first = bytesOf(payloads[0]);
    // 0x90 is the extension bit plus the start-of-partition bit, 0x80 announces a picture ID, and
    // 0xFF 0xFF is the 15-bit ID 32767 under its long-form flag. Later chunks lose the start bit
    // and keep the ID.
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 4), (Bytes{0x90, 0x80, 0xFF, 0xFF}));
    for (int i : {1, 2}) {
        const Bytes b = bytesOf(payloads[size_t(i)]);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0x80, 0x80, 0xFF, 0xFF})) << i;
    }
    const std::vector<rtc::binary> next = vp8Payloads(frame.data(), 0, 0);  // 32,767 + 1 wraps to 0
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(bytesOf(next[0]), (Bytes{0x90, 0x80, 0x80, 0x00}));  // an empty frame: one empty chunk
}

// The packetizer's own picture IDs: one more each frame, wrapping at 32,768.
struct OpenPacketizer : Vp8Packetizer {
    using Vp8Packetizer::fragment;
    using Vp8Packetizer::Vp8Packetizer;
};

TEST(Vp8Payloads, PictureIdsCountOnEachFrame)
{
    OpenPacketizer packetizer(std::make_shared<rtc::RtpPacketizationConfig>(1, "kavren", 96, 90000));
    // Drops the long-form flag in the top bit of byte 2 and joins the remaining 15 bits.
    auto idOf = [](const rtc::binary& payload) { return (uint16_t(payload[2]) & 0x7F) << 8 | uint16_t(payload[3]); };
    // The starting ID is left open; the loop checks steps from it. Its 40,000 frames exceed the
    // 32,768 IDs, so the wrap is met from any start.
    uint16_t previous = uint16_t(idOf(packetizer.fragment(rtc::binary(10))[0]));
    for (int frame = 0; frame < 40000; frame += 1000) {
        for (int i = 0; i < 1000; ++i) {
            const uint16_t id = uint16_t(idOf(packetizer.fragment(rtc::binary(10))[0]));
            ASSERT_EQ(id, (previous + 1) % 32768) << frame + i;
            previous = id;
        }
    }
}

TEST(LayersExtension, PayloadAndPacket)
{
    // 1500 kbps is a LEB128 number: the low seven bits with the continuation bit give 0xDC, then
    // 1500 >> 7 = 0x0B. Width and height are stored less one, 1279 = 0x04FF and 719 = 0x02CF, and
    // 30 fps is 0x1E.
    EXPECT_EQ(layersPayload(1280, 720, 30, 1500), (Bytes{0x01, 0x00, 0xDC, 0x0B, 0x04, 0xFF, 0x02, 0xCF, 0x1E}));
    // The limits: 300 fps is capped at 0xFF, and a rate of 0 is written as 1.
    EXPECT_EQ(layersPayload(2, 2, 300, 0), (Bytes{0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0xFF}));

    std::atomic<int> width{1280};
    LayersWriter writer(5, [&](int& w, int& h, int& fps, int& kbps) {
        w = width;
        h = 720;
        fps = 30;
        kbps = 1500;
    });
    const Bytes plain = test::rtpPacket({.marker = true, .sequence = 9}, {0xAA, 0xBB});
    const Bytes withMid = test::rtpPacket({.sequence = 10, .extension = {0x10, '0'}}, {0xCC});
    rtc::message_vector batch{rtc::make_message(reinterpret_cast<const std::byte*>(plain.data()), plain.size()),
                              rtc::make_message(reinterpret_cast<const std::byte*>(withMid.data()), withMid.size())};
    batch[0]->frameInfo = std::make_shared<rtc::FrameInfo>(1234);
    writer.outgoing(batch, [](rtc::message_ptr) {});

    const Bytes grown = bytesOf(*batch[0]);
    // 16 bytes more: a 4-byte extension header, one element byte, 9 bytes of payload and 2 of
    // padding, which fills the three 32-bit words that the header states.
    ASSERT_EQ(grown.size(), plain.size() + 16);
    EXPECT_EQ(grown[0], 0x90);
    EXPECT_EQ(Bytes(grown.begin() + 12, grown.begin() + 16), (Bytes{0xBE, 0xDE, 0x00, 0x03}));
    // Element ID 5 in the high half; the low half is the length less one, 8 for 9 bytes.
    EXPECT_EQ(grown[16], 0x58);
    EXPECT_EQ(Bytes(grown.end() - 2, grown.end()), (Bytes{0xAA, 0xBB}));
    ASSERT_TRUE(batch[0]->frameInfo);
    EXPECT_EQ(batch[0]->frameInfo->timestamp, 1234u);
    RtpInfo info;
    ASSERT_TRUE(parseRtp(grown.data(), grown.size(), info));
    EXPECT_EQ(info.payloadLength, 2u);

    const Bytes kept = bytesOf(*batch[1]);  // the mid element stays first
    // The mid element's 2 bytes and the new element's 10 make exactly three words, so no padding
    // is needed here.
    EXPECT_EQ(Bytes(kept.begin() + 16, kept.begin() + 19), (Bytes{0x10, '0', 0x58}));
    ASSERT_TRUE(parseRtp(kept.data(), kept.size(), info));
    EXPECT_EQ(info.payloadLength, 1u);

    width = 0;  // no encoder open yet: untouched
    rtc::message_vector untouched{rtc::make_message(reinterpret_cast<const std::byte*>(plain.data()), plain.size())};
    writer.outgoing(untouched, [](rtc::message_ptr) {});
    EXPECT_EQ(bytesOf(*untouched[0]), plain);
}

}  // namespace
}  // namespace kvn::telemost
