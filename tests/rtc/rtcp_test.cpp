// RTCP as the handlers write and read it, and the handlers themselves:
// NACK entries, REMB's rate, sender reports, the NACK responder, the PLI
// handler and the receiving session's reports.
#include "platform/rtc/pli_handler.h"
#include "platform/rtc/rtcp_nack_responder.h"
#include "platform/rtc/rtcp_packets.h"
#include "platform/rtc/rtcp_receiving_session.h"
#include "platform/rtc/rtcp_sr_reporter.h"
#include "platform/rtc/rtp_packets.h"

#include <gtest/gtest.h>

#include <thread>

namespace kvn::rtc {
namespace {

const uint8_t* data(const binary& b) { return reinterpret_cast<const uint8_t*>(b.data()); }
uint32_t at32p(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t at32(const binary& b, size_t i) { return at32p(data(b) + i); }

message_ptr rtp(uint32_t ssrc, uint16_t sequence, uint32_t timestamp, size_t payload = 100)
{
    binary packet(12 + payload, std::byte{0x55});
    const uint8_t header[12] = {0x80, 96, uint8_t(sequence >> 8), uint8_t(sequence), uint8_t(timestamp >> 24),
                                uint8_t(timestamp >> 16), uint8_t(timestamp >> 8), uint8_t(timestamp),
                                uint8_t(ssrc >> 24), uint8_t(ssrc >> 16), uint8_t(ssrc >> 8), uint8_t(ssrc)};
    std::copy(header, header + 12, reinterpret_cast<uint8_t*>(packet.data()));
    return make_message(std::move(packet));
}

std::vector<RtcpView> packetsOf(const binary& compound)
{
    std::vector<RtcpView> out;
    EXPECT_TRUE(forEachRtcp(data(compound), compound.size(), [&](const RtcpView& p) { out.push_back(p); }));
    return out;
}

struct Sent {
    std::vector<message_ptr> messages;
    message_callback callback()
    {
        return [this](message_ptr m) { messages.push_back(std::move(m)); };
    }
};

TEST(Rtcp, NackEntriesPackAndUnpack)
{
    struct Case {
        std::vector<uint16_t> lost;
        std::vector<NackEntry> entries;
    };
    const Case cases[] = {
        {{12, 13}, {{12, 0x0001}}},
        {{13}, {{13, 0}}},
        {{65534, 65535, 0, 1}, {{65534, 0x0007}}},  // across the wrap
        {{100, 116, 117}, {{100, 0x8000}, {117, 0}}},  // 16 after fits, 17 opens an entry
        {{5, 5, 6}, {{5, 0x0001}}},
    };
    for (const Case& c : cases) {
        const auto packed = packNacks(c.lost);
        ASSERT_EQ(packed.size(), c.entries.size());
        for (size_t i = 0; i < packed.size(); ++i) {
            EXPECT_EQ(packed[i].pid, c.entries[i].pid);
            EXPECT_EQ(packed[i].blp, c.entries[i].blp);
        }
        // And back, through the wire form.
        const binary wire = writeNack(1, 0xabcd, packed);
        const auto views = packetsOf(wire);
        ASSERT_EQ(views.size(), 1u);
        uint32_t media = 0;
        std::vector<NackEntry> read;
        ASSERT_TRUE(readNack(views[0], media, read));
        EXPECT_EQ(media, 0xabcdu);
        std::vector<uint16_t> all;
        for (const NackEntry& entry : read)
            for (uint16_t s : nackedSequences(entry))
                all.push_back(s);
        std::vector<uint16_t> unique = c.lost;
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        EXPECT_EQ(all, unique);
    }
}

TEST(Rtcp, RembExponentAndMantissa)
{
    struct Case {
        uint64_t bitrate;
        uint8_t exponent;
        uint32_t mantissa;
    };
    const Case cases[] = {
        {0, 0, 0},
        {262143, 0, 262143},
        {262144, 1, 131072},
        {2000000, 3, 250000},
        {2500000, 4, 156250},
        {1000000000, 12, 244140},  // 244140 << 12 = 999,997,440: the rate rounds down
    };
    for (const Case& c : cases) {
        const RembRate rate = rembRate(c.bitrate);
        EXPECT_EQ(rate.exponent, c.exponent) << c.bitrate;
        EXPECT_EQ(rate.mantissa, c.mantissa) << c.bitrate;
        const binary remb = writeRemb(7, c.bitrate, {0x11223344});
        ASSERT_EQ(remb.size(), 24u);
        EXPECT_EQ(uint8_t(remb[0]), 0x8f);  // FMT 15
        EXPECT_EQ(uint8_t(remb[1]), 206);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(remb.data()) + 12, 4), "REMB");
        EXPECT_EQ(uint8_t(remb[16]), 1);  // one SSRC
        // As a reader takes it apart: exponent = byte 17 >> 2, then 18 bits of mantissa.
        const RembRate read{uint8_t(uint8_t(remb[17]) >> 2),
                                    (uint32_t(uint8_t(remb[17]) & 3) << 16) | uint32_t(uint8_t(remb[18])) << 8 |
                                        uint8_t(remb[19])};
        EXPECT_EQ(rembBitrate(read), uint64_t(c.mantissa) << c.exponent);
        EXPECT_EQ(at32(remb, 20), 0x11223344u);
        const std::vector<RtcpView> views = packetsOf(remb);
        uint64_t bitrate = 0;
        std::vector<uint32_t> ssrcs;
        ASSERT_TRUE(readRemb(views[0], bitrate, ssrcs));
        EXPECT_EQ(bitrate, uint64_t(c.mantissa) << c.exponent);
        EXPECT_EQ(ssrcs, (std::vector<uint32_t>{0x11223344}));
    }
    // An exponent past what 64 bits hold saturates; SSRCs past the packet are not read.
    binary huge = writeRemb(7, 1, {5});
    huge[17] = std::byte(63 << 2 | 3);
    huge[16] = std::byte{9};
    uint64_t bitrate = 0;
    std::vector<uint32_t> ssrcs;
    ASSERT_TRUE(readRemb(packetsOf(huge)[0], bitrate, ssrcs));
    EXPECT_EQ(bitrate, UINT64_MAX);
    EXPECT_EQ(ssrcs.size(), 1u);
}

TEST(Rtcp, FirAndTransportFeedbackReadBack)
{
    const binary fir = writeFir(1, {{0xabc, 7}, {0xdef, 255}});
    std::vector<FirEntry> entries;
    ASSERT_TRUE(readFir(packetsOf(fir)[0], entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].ssrc, 0xdefu);
    EXPECT_EQ(entries[1].sequence, 255);
    EXPECT_TRUE(isKeyframeRequest(packetsOf(fir)[0]));

    // Written as two-bit vectors, padded to the word with the P bit.
    TransportFeedback sent;
    sent.baseSequence = 65534;
    sent.referenceTime = -2;
    sent.feedbackCount = 9;
    sent.statuses = {1, 0, 2, 1, 0, 0, 0, 0, 1};
    sent.deltas = {4, -300, 255, 0};
    const binary wire = writeTransportFeedback(1, 0x77, sent);
    EXPECT_EQ(wire.size() % 4, 0u);
    EXPECT_EQ(uint8_t(wire[0]), 0xaf);  // padded, FMT 15
    TransportFeedback read;
    uint32_t media = 0;
    ASSERT_TRUE(readTransportFeedback(packetsOf(wire)[0], media, read));
    EXPECT_EQ(media, 0x77u);
    EXPECT_EQ(read.baseSequence, 65534);
    EXPECT_EQ(read.referenceTime, -2);
    EXPECT_EQ(read.feedbackCount, 9);
    EXPECT_EQ(read.statuses, sent.statuses);
    EXPECT_EQ(read.deltas, sent.deltas);

    // A run-length chunk (three received, small deltas) and a one-bit vector.
    const uint8_t other[] = {0x8f, 205, 0, 6, 0, 0, 0, 1, 0, 0, 0, 2, 0, 10, 0, 5, 0, 0, 1, 0,
                             0x20, 0x03, 0x90, 0x00, 1, 2, 3, 4};
    uint8_t bytes[sizeof other];
    std::copy(std::begin(other), std::end(other), bytes);
    const RtcpView view{15, 205, bytes, sizeof bytes};
    ASSERT_TRUE(readTransportFeedback(view, media, read));
    EXPECT_EQ(read.statuses, (std::vector<uint8_t>{1, 1, 1, 0, 1}));
    EXPECT_EQ(read.deltas, (std::vector<int32_t>{1, 2, 3, 4}));
    // Deltas that run past the packet, and the reserved status, refuse it.
    const RtcpView cut{15, 205, bytes, 26};
    EXPECT_FALSE(readTransportFeedback(cut, media, read));
    bytes[20] = 0x60;  // run length of status 3
    EXPECT_FALSE(readTransportFeedback(view, media, read));
}

TEST(Rtcp, SenderReportFields)
{
    auto config = std::make_shared<RtpPacketizationConfig>(0xcafe, "kavren", 96, 90000);
    RtcpSrReporter reporter(config);
    message_vector batch{rtp(0xcafe, 1, 3000, 100), rtp(0xcafe, 2, 3000, 50), rtp(0xbeef, 3, 3000, 70)};
    const uint64_t before = ntpNow();
    reporter.outgoing(batch, [](message_ptr) {});
    const uint64_t after = ntpNow();
    ASSERT_EQ(batch.size(), 4u);  // the report follows the RTP
    ASSERT_EQ(batch.back()->type, Message::Control);
    const binary& compound = *batch.back();
    const auto views = packetsOf(compound);
    ASSERT_EQ(views.size(), 2u);
    uint32_t ssrc = 0;
    SenderInfo info;
    ASSERT_TRUE(readSenderInfo(views[0], ssrc, info));
    EXPECT_EQ(ssrc, 0xcafeu);
    EXPECT_EQ(info.packetCount, 2u);    // not the other SSRC's
    EXPECT_EQ(info.octetCount, 150u);   // payload octets only
    EXPECT_GE(info.ntpTime, before);
    EXPECT_LE(info.ntpTime, after);
    EXPECT_GE(info.rtpTimestamp, 3000u);  // the last packet's time, run on to now
    EXPECT_LT(info.rtpTimestamp, 3000u + 9000u);
    EXPECT_EQ(views[0].count, 0);  // no report blocks
    // SDES: CNAME "kavren" for the same source.
    EXPECT_EQ(views[1].type, kRtcpSdes);
    EXPECT_EQ(at32p(views[1].data + 4), 0xcafeu);
    EXPECT_EQ(views[1].data[8], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(views[1].data + 10), views[1].data[9]), "kavren");

    // Within the second nothing more is reported; asked, it is.
    message_vector next{rtp(0xcafe, 4, 6000)};
    reporter.outgoing(next, [](message_ptr) {});
    EXPECT_EQ(next.size(), 1u);
    reporter.setNeedsToReport();
    reporter.outgoing(next, [](message_ptr) {});
    ASSERT_EQ(next.size(), 2u);
    ASSERT_TRUE(readSenderInfo(packetsOf(*next.back())[0], ssrc, info));
    EXPECT_EQ(info.packetCount, 4u);  // the same packet counted twice: it went twice
    EXPECT_EQ(reporter.lastReportedTimestamp(), info.rtpTimestamp);
}

TEST(Rtcp, NackResponderResendsWhatItKept)
{
    RtcpNackResponder responder(4);
    message_vector sent;
    for (uint16_t sequence = 10; sequence < 16; ++sequence)
        sent.push_back(rtp(0x77, sequence, 0));
    responder.outgoing(sent, [](message_ptr) {});  // keeps 12..15

    Sent out;
    // 13 and 15 (twice), 11 (too old), 40 (never sent); then for another SSRC.
    binary nack = writeNack(1, 0x77, {{13, 0x0002}, {15, 0}, {11, 0}, {40, 0}});
    const binary other = writeNack(1, 0x99, {{14, 0}});
    nack.insert(nack.end(), other.begin(), other.end());
    message_vector incoming{make_message(std::move(nack), Message::Control)};
    responder.incoming(incoming, out.callback());
    ASSERT_EQ(out.messages.size(), 2u);
    EXPECT_EQ(out.messages[0], sent[3]);  // the original packets, as they were
    EXPECT_EQ(out.messages[1], sent[5]);
    EXPECT_EQ(responder.resent(), 2u);
    EXPECT_EQ(responder.unknownRequests(), 3u);
    EXPECT_EQ(incoming.size(), 1u);  // the NACK goes on to the rest of the chain

    // A lying compound (a length past its end) is read no further.
    binary lying = writeNack(1, 0x77, {{13, 0}});
    lying[3] = std::byte{40};
    message_vector bad{make_message(std::move(lying), Message::Control)};
    responder.incoming(bad, out.callback());
    EXPECT_EQ(out.messages.size(), 2u);
}

TEST(Rtcp, PliHandlerHearsKeyFrameRequests)
{
    int calls = 0;
    PliHandler handler([&] { ++calls; });
    struct Case {
        const char* name;
        binary packet;
        int calls;
    };
    binary fir = writePli(1, 2);
    fir[0] = std::byte(0x84);  // FMT 4: FIR
    binary old = writePli(1, 2);
    old[1] = std::byte(196);
    binary flood;
    for (int i = 0; i < 100; ++i) {
        const binary one = writePli(1, 2);
        flood.insert(flood.end(), one.begin(), one.end());
    }
    const Case cases[] = {
        {"PLI", writePli(1, 2), 1},
        {"FIR", fir, 1},
        {"RFC 2032 FIR", old, 1},
        {"a hundred PLIs in one compound", flood, 1},
        {"REMB", writeRemb(1, 100000, {2}), 0},
        {"NACK", writeNack(1, 2, {{1, 0}}), 0},
    };
    for (const Case& c : cases) {
        calls = 0;
        message_vector batch{make_message(binary(c.packet), Message::Control)};
        handler.incoming(batch, [](message_ptr) {});
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST(Rtcp, ReceivingSessionReportsLossAndAsks)
{
    RtcpReceivingSession session;
    Description::Video video("video", Description::Direction::SendRecv);
    video.addH264Codec(96);
    video.addSSRC(0x5151, "kavren");
    session.media(video);
    Sent out;
    EXPECT_FALSE(session.requestKeyframe(out.callback()));  // no stream yet
    EXPECT_TRUE(session.requestBitrate(2000000, out.callback()));
    EXPECT_TRUE(out.messages.empty());

    // 100 packets with 10 missing, then the sender's report.
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 3)
            continue;
        const uint16_t sequence = uint16_t(65500 + i);
        message_vector one{rtp(0xabc, sequence, uint32_t(i) * 3000u)};
        session.incoming(one, out.callback());
    }
    ASSERT_EQ(out.messages.size(), 1u);  // the first packet's report; the rest within the second
    SenderInfo info;
    info.ntpTime = 0x0123456789abcdefULL;
    message_vector report{make_message(writeSenderReport(0xabc, info), Message::Control)};
    session.incoming(report, out.callback());
    ASSERT_EQ(out.messages.size(), 2u);
    const auto views = packetsOf(*out.messages.back());
    ASSERT_EQ(views.size(), 2u);  // RR, then the REMB asked for
    EXPECT_EQ(views[0].type, kRtcpRr);
    EXPECT_EQ(at32p(views[0].data + 4), 0x5151u);  // from our own source
    const auto blocks = readReportBlocks(views[0]);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].ssrc, 0xabcu);
    EXPECT_EQ(blocks[0].cumulativeLost, 10);
    EXPECT_EQ(blocks[0].highestSequence, 65536u + 63u);  // one cycle, then 63
    EXPECT_EQ(blocks[0].lastSenderReport, 0x456789abu);
    EXPECT_LT(blocks[0].delaySinceLastSenderReport, 65536u);
    EXPECT_EQ(blocks[0].fractionLost, 10 * 256 / 99);  // since the first report
    EXPECT_EQ(views[1].type, kRtcpPsfb);
    EXPECT_EQ(views[1].count, kFmtRemb);

    // Now that the stream is known a PLI goes to it.
    EXPECT_TRUE(session.requestKeyframe(out.callback()));
    const auto pli = packetsOf(*out.messages.back());
    ASSERT_EQ(pli.size(), 1u);
    EXPECT_TRUE(isKeyframeRequest(pli[0]));
    EXPECT_EQ(at32p(pli[0].data + 8), 0xabcu);
}

// The report's interarrival jitter (RFC 3550 section 6.4.1) and appendix
// A.1's rule for a sender that jumps: believed on its second packet.
TEST(Rtcp, ReceivingSessionJitterAndAJumpBelievedTwice)
{
    int64_t now = 1000000;
    const auto reportAfter = [&](RtcpReceivingSession& session, const std::vector<std::pair<uint16_t, int64_t>>& packets,
                                 uint32_t step) {
        Sent out;
        uint32_t timestamp = 90000;
        for (const auto& [sequence, gapUs] : packets) {
            now += gapUs;
            message_vector one{rtp(0xabc, sequence, timestamp += step)};
            session.incoming(one, out.callback());
        }
        now += 1000000;  // a report due with the next packet, sent as long after
        message_vector last{rtp(0xabc, uint16_t(packets.back().first + 1), timestamp += 90000)};
        session.incoming(last, out.callback());
        const auto views = packetsOf(*out.messages.back());
        const auto blocks = readReportBlocks(views.at(0));
        return blocks.at(0);
    };
    const RtcpReceivingSession::Settings settings{.clock = [&] { return now; }};

    // 10 ms of 90 kHz timestamps arriving 10 ms apart: no jitter; arriving
    // 4 and 16 ms apart in turn: 6 ms of change each time.
    RtcpReceivingSession even(settings);
    std::vector<std::pair<uint16_t, int64_t>> steady, uneven;
    for (uint16_t n = 0; n < 50; ++n) {
        steady.push_back({n, 10000});
        uneven.push_back({n, n % 2 ? 4000 : 16000});
    }
    EXPECT_EQ(reportAfter(even, steady, 900).jitter, 0u);
    RtcpReceivingSession shaky(settings);
    const uint32_t jitter = reportAfter(shaky, uneven, 900).jitter;
    EXPECT_GT(jitter, 400u);  // towards 540 (6 ms at 90 kHz)
    EXPECT_LE(jitter, 540u);

    // A jump of 20000: its first packet is not the stream's, its second
    // starts the counts again there (nothing lost since).
    RtcpReceivingSession jumped(settings);
    const ReportBlock block = reportAfter(jumped, {{100, 10000}, {101, 10000}, {20000, 10000}, {20001, 10000}}, 900);
    EXPECT_EQ(block.highestSequence, 0x10000u + 20002u - 0x10000u);
    EXPECT_EQ(block.cumulativeLost, 0);
    // One packet of the jump alone leaves the stream where it was.
    RtcpReceivingSession once(settings);
    EXPECT_EQ(reportAfter(once, {{100, 10000}, {101, 10000}, {20000, 10000}, {102, 10000}}, 900).highestSequence, 103u);
}

}  // namespace
}  // namespace kvn::rtc
