// Packets in arrival order to packets in sequence order: wrap, duplicates,
// gaps and how long they are waited for, retransmissions, stream changes.
#include "meetings/media/reorder_buffer.h"
#include "rtp_builder.h"

#include "test_times.h"

#include <gtest/gtest.h>

namespace kvn::telemost {
namespace {

using test::kMs;
constexpr int64_t kOrderStart = 5000000;

class Ordering : public ::testing::Test {
protected:
    Ordering()
        : order("test", counts,
                [this](const RtpInfo& info) {
                    handed.push_back(info.sequence);
                    payloads.push_back(std::vector<uint8_t>(info.payload, info.payload + info.payloadLength));
                },
                [this] { ++restarts; })
    {
        map.codecs = {{96, "vp8"}};
        map.rtx = {{97, 96}};
    }

    void add(uint16_t seq, int64_t at, uint32_t ssrc = 0x1234)
    {
        order.add(test::rtpPacket({.sequence = seq, .ssrc = ssrc}, {uint8_t(seq), 0xEE}), at, map);
    }
    void addRtx(uint16_t rtxSeq, uint16_t carried, int64_t at)
    {
        order.add(test::rtpPacket({.payloadType = 97, .sequence = rtxSeq, .ssrc = 0x9999, .padding = 4},
                                  {uint8_t(carried >> 8), uint8_t(carried), uint8_t(carried), 0xEE}),
                  at, map);
    }

    PayloadMap map;
    VideoCounts counts;
    std::vector<uint16_t> handed;
    std::vector<std::vector<uint8_t>> payloads;
    int restarts = 0;
    ReorderBuffer order;
};

TEST_F(Ordering, WrapKeepsTheOrder)
{
    add(65534, kOrderStart);
    add(0, kOrderStart + 1);  // 65535 is late
    add(65535, kOrderStart + 2);
    add(1, kOrderStart + 3);
    EXPECT_EQ(handed, (std::vector<uint16_t>{65534, 65535, 0, 1}));
    EXPECT_EQ(counts.recoveredPackets.load(), 1u);
}

TEST_F(Ordering, DuplicateCountsButIsHandedOnOnce)
{
    add(7, kOrderStart);
    add(7, kOrderStart + 1);
    add(8, kOrderStart + 2);
    EXPECT_EQ(handed, (std::vector<uint16_t>{7, 8}));
    EXPECT_EQ(counts.videoPackets.load(), 3u);
    EXPECT_EQ(counts.payloadBytes.load(), 6u);
}

TEST_F(Ordering, GapIsWaitedForTheGapLimit)
{
    add(1, kOrderStart);
    add(3, kOrderStart);
    EXPECT_EQ(order.gapLimitUs(), 150 * kMs);  // 30 ms + 1.5 x 80 ms
    order.drain(kOrderStart + 149 * kMs);
    EXPECT_EQ(handed, (std::vector<uint16_t>{1}));
    order.drain(kOrderStart + 150 * kMs);
    EXPECT_EQ(handed, (std::vector<uint16_t>{1, 3}));
    add(2, kOrderStart + 151 * kMs);  // given up: too late now
    EXPECT_EQ(handed.size(), 2u);
}

TEST_F(Ordering, LateRetransmissionWidensTheWait)
{
    add(1, kOrderStart);
    add(3, kOrderStart);
    order.drain(kOrderStart);
    addRtx(50, 2, kOrderStart + 120 * kMs);
    EXPECT_EQ(handed, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(payloads[1], (std::vector<uint8_t>{2, 0xEE}));  // the carried number and the padding gone
    EXPECT_EQ(counts.rtxPackets.load(), 1u);
    EXPECT_EQ(counts.recoveredPackets.load(), 1u);
    EXPECT_DOUBLE_EQ(order.lateWaitUs(), 120 * kMs);
    EXPECT_EQ(order.gapLimitUs(), 210 * kMs);
    EXPECT_EQ(restarts, 0);  // the retransmission's own SSRC is not a new stream

    // It falls by 10 ms a second of running time, to 40 ms at the least.
    order.beginRound(kOrderStart);
    order.beginRound(kOrderStart + 2000 * kMs);
    EXPECT_DOUBLE_EQ(order.lateWaitUs(), 100 * kMs);
    order.beginRound(kOrderStart + 60000 * kMs);
    EXPECT_DOUBLE_EQ(order.lateWaitUs(), 40 * kMs);
    EXPECT_EQ(order.gapLimitUs(), 90 * kMs);
}

TEST_F(Ordering, RetransmissionOfAnArrivedPacketIsADuplicate)
{
    add(1, kOrderStart);
    add(2, kOrderStart);
    addRtx(51, 2, kOrderStart + kMs);
    EXPECT_EQ(handed, (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(counts.rtxPackets.load(), 1u);
    EXPECT_EQ(counts.recoveredPackets.load(), 0u);
}

TEST_F(Ordering, ThreeThousandBehindAGapEndTheWait)
{
    add(1, kOrderStart);
    for (uint16_t seq = 3; seq < 3 + ReorderBuffer::kMaxBuffered - 1; ++seq)
        add(seq, kOrderStart);
    EXPECT_EQ(handed.size(), 1u);
    add(uint16_t(3 + ReorderBuffer::kMaxBuffered - 1), kOrderStart);
    EXPECT_EQ(handed.size(), 1 + ReorderBuffer::kMaxBuffered);
}

TEST_F(Ordering, StreamChangesStartOver)
{
    add(100, kOrderStart);
    add(102, kOrderStart);
    add(5000, kOrderStart + kMs, 0x5678);  // another SSRC: no wait for 101
    EXPECT_EQ(handed, (std::vector<uint16_t>{100, 5000}));
    EXPECT_EQ(restarts, 1);

    // A jump forward of 30,000 is a gap like any other.
    add(uint16_t(5000 + 30000), kOrderStart + 2 * kMs, 0x5678);
    order.drain(kOrderStart + 200 * kMs);
    EXPECT_EQ(handed.back(), uint16_t(35000));
    // Numbers started again far below: the stream starts over too.
    add(20000, kOrderStart + 300 * kMs, 0x5678);
    add(20001, kOrderStart + 301 * kMs, 0x5678);
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(handed.back(), 20001);
}

TEST_F(Ordering, ForeignAndBrokenPacketsAreSkipped)
{
    order.add(test::rtpPacket({.payloadType = 100}, {1}), kOrderStart, map);  // not in the map
    order.add({0x80, 96, 0}, kOrderStart, map);                                 // not RTP
    order.add(test::rtpPacket({.payloadType = 97}, {1}), kOrderStart, map);    // an RTX packet carrying nothing
    EXPECT_EQ(counts.videoPackets.load(), 0u);
    EXPECT_TRUE(handed.empty());
}

}  // namespace
}  // namespace kvn::telemost
