// The receive side's RTCP: NACKs for what is missing, receiver reports with
// their loss figures and REMB, picture loss indications, sender reports
// seen, and tshark reading what was written.
#include "meetings/media/recv_feedback.h"
#include "platform/rtc/rtcp_packets.h"
#include "manual_clock.h"
#include "rtp_builder.h"
#include "tshark_reading.h"

#include "test_times.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

namespace kvn::telemost {
namespace {

using Bytes = std::vector<uint8_t>;
using test::kMs;
constexpr uint32_t kFeedbackSsrc = 0xCAFE0001;

// The first byte is widened before the shift, since a value such as 0xCA shifted by 24 does not
// fit an int. Neither reader checks bounds; the caller must know that the bytes are there.
uint32_t u32At(const Bytes& b, size_t at) { return uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]; }
uint16_t u16At(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

// Runs one RecvFeedback for type 96 with RTX type 97 on a clock that moves when a test advances
// it. The tests feed packets in, and each RTCP message it answers with is copied to `sent`, from
// where nacks() and ofType() pick out what a test looks at.
class Feedback : public ::testing::Test {
protected:
    Feedback() { feedback = std::make_shared<RecvFeedback>(PayloadMap{{{96, "vp8"}}, {{97, 96}}}, true, clock); }

    // Packets of the stream through the handler; what it sent is kept.
    void deliver(std::initializer_list<uint16_t> numbers, uint8_t type = 96, uint32_t ssrc = kFeedbackSsrc)
    {
        rtc::message_vector messages;
        for (uint16_t n : numbers) {
            const Bytes bytes = test::rtpPacket({.payloadType = type, .sequence = n, .ssrc = ssrc}, {0, 0, 1});
            messages.push_back(rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
        }
        // The numbers go in as one batch, so gaps within one deliver() are answered together.
        // Separate calls let the handler react in between.
        feedback->incoming(messages, collector());
    }
    void deliverRtx(uint16_t carried)
    {
        // An RTX payload starts with the original sequence number, high byte first, followed by
        // the original payload. The 900 and the SSRC 0x77 belong to the retransmission stream
        // itself.
        const Bytes bytes = test::rtpPacket({.payloadType = 97, .sequence = 900, .ssrc = 0x77},
                                            {uint8_t(carried >> 8), uint8_t(carried), 5});
        rtc::message_vector messages{
            rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size())};
        feedback->incoming(messages, collector());
    }
    rtc::message_callback collector()
    {
        return [this](rtc::message_ptr m) {
            EXPECT_EQ(m->type, rtc::Message::Control);
            const auto* p = reinterpret_cast<const uint8_t*>(m->data());
            sent.emplace_back(p, p + m->size());
        };
    }
    // The NACKs sent so far as (PID, BLP) pairs.
    std::vector<std::pair<uint16_t, uint16_t>> nacks() const
    {
        std::vector<std::pair<uint16_t, uint16_t>> out;
        // Type 205 is transport layer feedback. Its 4-byte entries start at byte 12, after the
        // header and two SSRCs. The type is read from the first packet of a message, so a NACK
        // placed behind another packet would not be listed.
        for (const Bytes& packet : sent)
            if (packet[1] == 205)
                for (size_t at = 12; at + 4 <= packet.size(); at += 4)
                    out.push_back({u16At(packet, at), u16At(packet, at + 2)});
        return out;
    }
    std::vector<Bytes> ofType(uint8_t type) const
    {
        std::vector<Bytes> out;
        // A compound message is filed under its first packet: a receiver report with a REMB behind
        // it counts as 201, not as 206.
        for (const Bytes& packet : sent)
            if (packet[1] == type)
                out.push_back(packet);
        return out;
    }

    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<RecvFeedback> feedback;
    std::vector<Bytes> sent;
};

TEST_F(Feedback, LostPacketsAreAskedForThreeTimes)
{
    deliver({10, 11, 14});
    using Nacks = std::vector<std::pair<uint16_t, uint16_t>>;
    // Bit 0 of the BLP stands for the number after the PID, so {12, 0x0001} asks for 12 and 13.
    EXPECT_EQ(nacks(), (Nacks{{12, 0x0001}}));  // 12 and 13 in one entry
    // The counter goes by packet numbers, not by entries or messages: two for each request, six
    // after three requests.
    EXPECT_EQ(feedback->nacked(), 2);
    clock->advance(59 * kMs);
    // Moving the clock sends nothing by itself in this test; the next packet's arrival is what
    // gives the handler its turn to repeat a request.
    deliver({15});
    EXPECT_EQ(nacks().size(), 1u);  // not yet 60 ms
    clock->advance(1 * kMs);
    deliver({16});
    clock->advance(60 * kMs);
    deliver({17});
    clock->advance(60 * kMs);
    deliver({18});
    EXPECT_EQ(nacks(), (Nacks{{12, 1}, {12, 1}, {12, 1}}));  // the third was the last
    EXPECT_EQ(feedback->nacked(), 6);
}

TEST_F(Feedback, ArrivalsAndRetransmissionsLeaveTheList)
{
    deliver({10, 14});  // 11, 12, 13 missing
    deliver({12});      // late
    deliverRtx(13);     // retransmitted on its own SSRC
    clock->advance(60 * kMs);
    deliver({15});
    using Nacks = std::vector<std::pair<uint16_t, uint16_t>>;
    // The first request covers 11 and, with bits 0 and 1, 12 and 13. Once those two have arrived,
    // the repeat names 11 alone.
    EXPECT_EQ(nacks(), (Nacks{{11, 0x0003}, {11, 0}}));

    deliver({100});  // numbers between 15 and 100 asked for (oldest first, in entries of 17)
    const Nacks jump = nacks();
    // Index 2 is the first entry after the two already seen. No time has passed since 11 was last
    // asked for, so it is not repeated here, and 16 with a full mask covers 16 to 32.
    EXPECT_EQ(jump[2], (std::pair<uint16_t, uint16_t>{16, 0xFFFF}));
    sent.clear();
    deliver({300});  // a jump of 200 asks for nothing and empties the list
    clock->advance(60 * kMs);
    deliver({301});
    EXPECT_TRUE(nacks().empty());
}

TEST_F(Feedback, ListIsGivenUpAfter400Ms)
{
    deliver({1, 3});
    // Without the age limit, number 2 would be asked for again here, as its 60 ms have long
    // passed.
    clock->advance(401 * kMs);
    sent.clear();
    deliver({4});
    EXPECT_TRUE(nacks().empty());
}

TEST_F(Feedback, ReceiverReportCarriesTheLossOfItsInterval)
{
    deliver({0});  // the first report: one expected, one received
    ASSERT_EQ(ofType(201).size(), 1u);
    // 20, 40, 60, 80 and 90 are held back. With 100 delivered further down, the second report
    // covers 1 to 100: 100 expected, 95 received.
    for (uint16_t n = 1; n < 100; ++n)
        if (n % 20 != 0 && n != 90)  // 5 of the next 100 lost
            deliver({n});
    EXPECT_EQ(ofType(201).size(), 1u);  // at most one a second
    clock->advance(1000 * kMs);
    // The wanted rate is set before the packet that triggers the report, so that the report can
    // carry it.
    feedback->requestBitrate(2500000, collector());
    deliver({100});
    const std::vector<Bytes> reports = ofType(201);
    ASSERT_EQ(reports.size(), 2u);
    const Bytes& rr = reports[1];
    // 32 bytes of receiver report with one block, then 24 of REMB. The second packet therefore
    // starts at byte 32, which puts its type at 33, its name at 44, the rate at 49 to 51 and the
    // SSRC at 52.
    ASSERT_EQ(rr.size(), 56u);  // a REMB in the same message
    EXPECT_EQ(rr[0], 0x81);
    EXPECT_EQ(u32At(rr, 4), 1u);
    EXPECT_EQ(u32At(rr, 8), kFeedbackSsrc);
    // 5 x 256 / 100 is 12.8, rounded down. This byte shares its word with the 24-bit total of lost
    // packets, hence the mask on the next check.
    EXPECT_EQ(rr[12], 12);  // 5 x 256 / 100
    EXPECT_EQ(u32At(rr, 12) & 0xFFFFFF, 5u);
    EXPECT_EQ(u32At(rr, 16), 100u);  // no cycles, highest 100
    EXPECT_EQ(rr[33], 0xCE);
    EXPECT_EQ(std::string(rr.begin() + 44, rr.begin() + 48), "REMB");
    EXPECT_EQ(rr[49] >> 2, 4);  // exponent
    // The mantissa has 18 bits, at most 262,143. 2,500,000 must be halved four times to fit, which
    // gives 156,250 with exponent 4.
    EXPECT_EQ(uint32_t(rr[49] & 3) << 16 | u16At(rr, 50), 156250u);
    EXPECT_EQ(u32At(rr, 52), kFeedbackSsrc);
}

TEST_F(Feedback, SenderReportTimesTheNextReport)
{
    deliver({0});
    Bytes sr{0x80, 200, 0x00, 0x06};
    for (uint32_t word : {kFeedbackSsrc, 0x11223344u, 0x55667788u, 0u, 0u, 0u})
        for (int shift = 24; shift >= 0; shift -= 8)
            sr.push_back(uint8_t(word >> shift));
    // A BYE stands in front of the sender report, so the reader has to step over it by its length
    // field (1, meaning 8 bytes) to find the report.
    Bytes bye{0x81, 203, 0x00, 0x01, 0, 0, 0, 1};
    Bytes compound = bye;
    compound.insert(compound.end(), sr.begin(), sr.end());
    rtc::message_vector messages{rtc::make_message(reinterpret_cast<const std::byte*>(compound.data()),
                                                   compound.size(), rtc::Message::Control)};
    feedback->incoming(messages, collector());
    clock->advance(1000 * kMs);
    deliver({1});
    const Bytes rr = ofType(201).back();
    // The low half of the first NTP word (0x3344) followed by the high half of the second
    // (0x5566).
    EXPECT_EQ(u32At(rr, 24), 0x33445566u);  // the middle of the NTP time
    EXPECT_EQ(u32At(rr, 28), 65536u);       // one second in 1/65536 s
}

TEST_F(Feedback, KeyFrameRequestNeedsTheStream)
{
    // Before the first packet there is no media SSRC to put into the request, so nothing can be
    // asked.
    EXPECT_FALSE(feedback->requestKeyframe(collector()));
    deliver({5});
    // The first packet brings out a receiver report at once; it is cleared so that the request
    // stands alone.
    sent.clear();
    EXPECT_TRUE(feedback->requestKeyframe(collector()));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x81, 0xCE, 0x00, 0x02, 0, 0, 0, 1, 0xCA, 0xFE, 0x00, 0x01}));
}

TEST_F(Feedback, NewSsrcStartsTheCountsOver)
{
    deliver({10, 12});
    deliver({500}, 96, 0xBEEF);
    clock->advance(1000 * kMs);
    deliver({501}, 96, 0xBEEF);
    const Bytes rr = ofType(201).back();
    EXPECT_EQ(u32At(rr, 8), 0xBEEFu);
    // Had the counts carried over from the old stream, the step from 12 to 500 would show here as
    // loss.
    EXPECT_EQ(u32At(rr, 12) & 0xFFFFFF, 0u);
    clock->advance(60 * kMs);
    sent.clear();
    deliver({502}, 96, 0xBEEF);
    EXPECT_TRUE(nacks().empty());  // 11 belonged to the old stream
}

TEST(FeedbackPackets, TsharkReadsThemAlike)
{
    if (!test::tsharkPresent())
        GTEST_SKIP() << "no tshark";
    QTemporaryDir dir;
    const std::string path = dir.filePath("rtcp.pcap").toStdString();
    Bytes rrWithRemb;
    {
        auto clock = std::make_shared<test::ManualClock>();
        RecvFeedback feedback(PayloadMap{{{96, "vp8"}}, {}}, true, clock);
        // The rate is asked for before any packet, and the first report, due with the first
        // packet, then carries it.
        feedback.requestBitrate(2500000, [](rtc::message_ptr) {});
        const Bytes bytes = test::rtpPacket({.sequence = 7, .ssrc = kFeedbackSsrc}, {1});
        rtc::message_vector messages{rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size())};
        feedback.incoming(messages, [&](rtc::message_ptr m) {
            const auto* p = reinterpret_cast<const uint8_t*>(m->data());
            rrWithRemb.assign(p, p + m->size());
        });
    }
    const auto bytesOf = [](const rtc::binary& packet) {
        const auto* p = reinterpret_cast<const uint8_t*>(packet.data());
        return Bytes(p, p + packet.size());
    };
    test::writeCapture(path, {bytesOf(rtc::writeNack(kFeedbackSenderSsrc, kFeedbackSsrc, rtc::packNacks({12, 13, 40}))),
                              rrWithRemb, bytesOf(rtc::writePli(kFeedbackSenderSsrc, kFeedbackSsrc))});
    const std::vector<std::string> lines = test::tsharkFields(
        path, {"rtcp.pt", "rtcp.senderssrc", "rtcp.mediassrc", "rtcp.rtpfb.nack_pid", "rtcp.rtpfb.nack_blp",
               "rtcp.ssrc.high_seq", "rtcp.psfb.remb.fci.br_exp", "rtcp.psfb.remb.fci.br_mantissa"});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "205|0x00000001|0xcafe0001|12,13,40|0x0001,0x0000|||");  // the numbers asked for
    // The REMB's media SSRC field is zero; the stream it is about stands in the REMB's own list.
    EXPECT_EQ(lines[1], "201,206|0x00000001,0x00000001|0x00000000|||7|4|156250");
    EXPECT_EQ(lines[2], "206|0x00000001|0xcafe0001|||||");
}

}  // namespace
}  // namespace kvn::telemost
