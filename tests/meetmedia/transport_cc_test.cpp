// Transport-wide congestion feedback: what is recorded, how the statuses
// and deltas are written, and what is never reported twice.
#include "meetings/media/recv_feedback.h"
#include "rtp_builder.h"
#include "tshark_reading.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

namespace kvn::telemost {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kId = 5;
// In microseconds: 64,000,000 / 64,000 makes this reference time 1000 in the feedback's 64 ms
// units.
constexpr int64_t kBoundary = 64000 * 1000;  // a 64 ms boundary

Bytes withTransportNumber(uint16_t number, int id = kId)
{
    // Two one-byte-header elements: id 1 with the single byte 0xAB, which the parser must step
    // over, then `id` with length code 1, meaning two bytes, holding the number high byte first.
    // Number 100 under id 5 gives 0x51, 0x00, 0x64.
    return test::rtpPacket({.extension = {uint8_t(0x10 | 0x00), 0xAB, uint8_t(id << 4 | 1), uint8_t(number >> 8),
                                          uint8_t(number)}},
                           {1, 2, 3});
}

void record(TransportCc& cc, uint16_t number, int64_t arrival)
{
    const Bytes packet = withTransportNumber(number);
    cc.record(packet.data(), packet.size(), kId, arrival);
}

// Statuses of a built packet (two-bit chunks) and its delta bytes.
struct Read {
    uint16_t base, count;
    uint32_t reference;
    std::vector<int> statuses;
    Bytes deltas;
};

Read readFeedback(const Bytes& p)
{
    // The fields follow the 4-byte RTCP header and two SSRCs; byte 19, the feedback counter, is
    // skipped, so the chunks start at 20.
    Read r{uint16_t(p[12] << 8 | p[13]), uint16_t(p[14] << 8 | p[15]), uint32_t(p[16] << 16 | p[17] << 8 | p[18]), {}, {}};
    size_t at = 20;
    while (int(r.statuses.size()) < r.count) {
        const uint16_t chunk = uint16_t(p[at] << 8 | p[at + 1]);
        // Both top bits set mark a vector of seven two-bit statuses, the first in bits 13 and 12.
        // With a count of 4, the last three places are filler and are not read.
        EXPECT_EQ(chunk & 0xC000, 0xC000);
        for (int k = 0; k < 7 && int(r.statuses.size()) < r.count; ++k)
            r.statuses.push_back((chunk >> (12 - 2 * k)) & 3);
        at += 2;
    }
    // With the padding bit set, the last byte says how many bytes to leave off the end, itself
    // included.
    const size_t padding = (p[0] & 0x20) ? p.back() : 0;
    r.deltas.assign(p.begin() + long(at), p.end() - long(padding));
    return r;
}

TEST(TransportCc, StatusesAndDeltas)
{
    TransportCc cc;
    record(cc, 100, kBoundary);
    record(cc, 101, kBoundary + 1000);
    record(cc, 102, kBoundary + 70000);
    Bytes out;
    ASSERT_TRUE(cc.buildFeedback(out, 1, 0x1234));
    EXPECT_EQ(out.size() % 4, 0u);
    // RTCP gives its length in 32-bit words, less one.
    EXPECT_EQ(size_t(out[2] << 8 | out[3]), out.size() / 4 - 1);
    const Read r = readFeedback(out);
    EXPECT_EQ(r.base, 100);
    EXPECT_EQ(r.reference, 1000u);
    EXPECT_EQ(r.statuses, (std::vector<int>{1, 1, 2}));
    // Deltas count 250 µs steps from the previous arrival: 0, then 1000 / 250 = 4, then 69000 /
    // 250 = 276. That exceeds one byte, hence status 2 and 0x0114.
    EXPECT_EQ(r.deltas, (Bytes{0, 4, 0x01, 0x14}));  // 276 in two bytes
    EXPECT_FALSE(cc.buildFeedback(out, 1, 0x1234));  // nothing left
    EXPECT_EQ(cc.reported.load(), 3);
    EXPECT_EQ(cc.feedbacks.load(), 1);
}

TEST(TransportCc, LossesLateAndForeignPackets)
{
    TransportCc cc;
    record(cc, 10, kBoundary);
    record(cc, 13, kBoundary + 500);
    Bytes out;
    ASSERT_TRUE(cc.buildFeedback(out, 1, 2));
    // Base 10 and last 13 make four statuses; 11 and 12 never arrived and read 0.
    EXPECT_EQ(readFeedback(out).statuses, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(cc.lost.load(), 2);
    record(cc, 12, kBoundary + 600);  // reported as lost already
    EXPECT_EQ(cc.late.load(), 1);
    EXPECT_FALSE(cc.buildFeedback(out, 1, 2));

    // Without the extension, with another id, or with a block that lies.
    Bytes plain = test::rtpPacket({}, {1, 2, 3, 4});
    Bytes lying = withTransportNumber(20);
    // Byte 15 is the low byte of the extension's length in words, so the block now claims 160
    // bytes, more than the packet has.
    lying[15] = 40;
    Bytes other = withTransportNumber(21, 6);
    for (const Bytes* packet : {&plain, &lying, &other})
        cc.record(packet->data(), packet->size(), kId, kBoundary);
    EXPECT_FALSE(cc.buildFeedback(out, 1, 2));
}

TEST(TransportCc, BacklogAndStatusLimit)
{
    TransportCc cc;
    for (int n = 0; n < 4100; ++n)
        record(cc, uint16_t(n), kBoundary + n);
    Bytes out;
    ASSERT_TRUE(cc.buildFeedback(out, 1, 2));
    const Read first = readFeedback(out);
    EXPECT_EQ(first.base, 100);  // the oldest 100 were dropped
    EXPECT_EQ(first.count, TransportCc::kMaxStatuses);
    ASSERT_TRUE(cc.buildFeedback(out, 1, 2));
    // 100 plus the 500 statuses of the first feedback: the rest stays queued for the next call.
    EXPECT_EQ(readFeedback(out).base, 600);
}

TEST(TransportCc, TsharkReadsItAlike)
{
    if (!test::tsharkPresent())
        GTEST_SKIP() << "no tshark";
    TransportCc cc;
    record(cc, 65534, kBoundary);
    record(cc, 65535, kBoundary + 1000);
    // Numbers 65534, 65535, 0 and 1 make a count of 4, and the lost 0 has no delta.
    record(cc, 1, kBoundary + 70000);  // 0 lost across the wrap
    Bytes out;
    ASSERT_TRUE(cc.buildFeedback(out, 1, 0x1234));
    QTemporaryDir dir;
    const std::string path = dir.filePath("twcc.pcap").toStdString();
    test::writeCapture(path, {out});
    const std::vector<std::string> lines = test::tsharkFields(
        path, {"rtcp.rtpfb.transportcc.baseseq", "rtcp.rtpfb.transportcc.statuscount",
               "rtcp.rtpfb.transportcc.reftime", "rtcp.rtpfb.transportcc.recv_delta"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "65534|4|1000|0x00,0x04,0x0114");  // two small deltas, one large
}

}  // namespace
}  // namespace kvn::telemost
