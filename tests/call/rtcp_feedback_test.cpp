// The call's own RTCP handlers: the NACKs it asks with, the test loss it
// makes, and what it reads of the peer's reports and REMB.
#include "meetings/call/nack_requester.h"
#include "meetings/call/send_feedback.h"

#include <gtest/gtest.h>

namespace kvn::call {
namespace {

using Bytes = std::vector<std::uint8_t>;

rtc::message_ptr rtpPacket(std::uint16_t sequence, std::uint32_t ssrc = 0xAABBCCDD)
{
    auto m = rtc::make_message(20, rtc::Message::Binary);
    const std::uint8_t head[12] = {0x80, 102, std::uint8_t(sequence >> 8), std::uint8_t(sequence), 0, 0, 0, 0,
                                   std::uint8_t(ssrc >> 24), std::uint8_t(ssrc >> 16), std::uint8_t(ssrc >> 8),
                                   std::uint8_t(ssrc)};
    std::memcpy(m->data(), head, 12);
    return m;
}

// What the requester sends for two packets in a row: the NACK's bytes.
Bytes nackAfter(std::uint16_t first, std::uint16_t second, std::uint32_t ssrc)
{
    NackRequester nack(0);
    Bytes out;
    rtc::message_vector messages{rtpPacket(first, ssrc), rtpPacket(second, ssrc)};
    nack.incoming(messages, [&](rtc::message_ptr m) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(m->data());
        out.assign(p, p + m->size());
    });
    return out;
}

TEST(CallNack, PackingAcrossTheWrap)
{
    // Sender and media source are both the stream's SSRC.
    EXPECT_EQ(nackAfter(11, 14, 0x11223344),
              (Bytes{0x81, 205, 0, 3, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0, 12, 0, 1}));
    // 65534, 65535, 0 and 1 make one entry.
    const Bytes wrapped = nackAfter(65533, 2, 7);
    ASSERT_EQ(wrapped.size(), 16u);
    EXPECT_EQ(Bytes(wrapped.begin() + 12, wrapped.end()), (Bytes{0xFF, 0xFE, 0, 0x07}));
    // Numbers more than 16 after an entry's PID open an entry of their own.
    const Bytes two = nackAfter(99, 119, 7);
    ASSERT_EQ(two.size(), 20u);
    EXPECT_EQ(two[3], 4);
    EXPECT_EQ(Bytes(two.begin() + 12, two.end()), (Bytes{0, 100, 0xFF, 0xFF, 0, 117, 0, 1}));
    EXPECT_TRUE(nackAfter(5, 6, 1).empty());
}

TEST(CallNack, AskedAgainAt60MsGivenUpAt400MsOrThreeTimes)
{
    NackRequester nack(0);
    std::int64_t t = 1000000;
    EXPECT_TRUE(nack.observe(10, 5, t).empty());
    EXPECT_TRUE(nack.observe(11, 5, t).empty());
    EXPECT_EQ(nack.observe(14, 5, t), (std::vector<std::uint16_t>{12, 13}));
    EXPECT_TRUE(nack.observe(12, 5, t + 10000).empty());  // 12 came; 13 not yet due again
    EXPECT_EQ(nack.observe(15, 5, t + 60000), (std::vector<std::uint16_t>{13}));
    EXPECT_EQ(nack.observe(16, 5, t + 120000), (std::vector<std::uint16_t>{13}));
    EXPECT_TRUE(nack.observe(17, 5, t + 180000).empty());  // asked three times
    // Another SSRC (the sender started over) forgets what was missing.
    NackRequester restarted(0);
    restarted.observe(10, 5, t);
    EXPECT_EQ(restarted.observe(13, 5, t), (std::vector<std::uint16_t>{11, 12}));
    EXPECT_TRUE(restarted.observe(20, 6, t + 60000).empty());  // not 11, 12 nor 14 to 19
    EXPECT_EQ(restarted.observe(22, 6, t + 60000), (std::vector<std::uint16_t>{21}));
    // A jump of 200 asks for nothing and forgets what was missing.
    NackRequester jump(0);
    jump.observe(100, 5, t);
    EXPECT_TRUE(jump.observe(300, 5, t).empty());
    EXPECT_EQ(jump.observe(302, 5, t), (std::vector<std::uint16_t>{301}));
    NackRequester old(0);
    old.observe(1, 5, t);
    EXPECT_EQ(old.observe(3, 5, t), (std::vector<std::uint16_t>{2}));
    EXPECT_TRUE(old.observe(4, 5, t + 400001).empty());  // past 400 ms: given up
}

TEST(CallNack, TestLossDropsAboutATenthOfRtpOnly)
{
    NackRequester lossy(10);
    rtc::message_vector messages;
    for (int i = 0; i < 5000; ++i)
        messages.push_back(rtc::make_message(200, rtc::Message::Binary));
    for (int i = 0; i < 100; ++i)
        messages.push_back(rtc::make_message(40, rtc::Message::Control));
    lossy.outgoing(messages, [](rtc::message_ptr) {});
    int rtp = 0, rtcp = 0;
    for (const auto& m : messages)
        (m->type == rtc::Message::Control ? rtcp : rtp)++;
    EXPECT_EQ(rtcp, 100);
    EXPECT_GT(rtp, 4300);
    EXPECT_LT(rtp, 4700);
    NackRequester none(0);
    rtc::message_vector kept{rtc::make_message(200, rtc::Message::Binary)};
    none.outgoing(kept, [](rtc::message_ptr) {});
    EXPECT_EQ(kept.size(), 1u);
}

TEST(CallNack, IncomingSendsOneNackForTheLostPackets)
{
    NackRequester nack(0);
    std::vector<rtc::message_ptr> sent;
    rtc::message_vector messages{rtpPacket(10), rtpPacket(11), rtpPacket(14)};
    nack.incoming(messages, [&](rtc::message_ptr m) { sent.push_back(m); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->type, rtc::Message::Control);
    EXPECT_EQ(sent[0]->size(), 16u);
    EXPECT_EQ(nack.requested(), 2u);
    EXPECT_EQ(messages.size(), 3u);  // left untouched
}

Bytes receiverReport(std::uint32_t about, std::uint8_t fraction)
{
    return {0x81, 201, 0, 7, 0, 0, 0, 9, std::uint8_t(about >> 24), std::uint8_t(about >> 16), std::uint8_t(about >> 8),
            std::uint8_t(about), fraction, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

TEST(CallSendFeedback, ReportsAboutUsAndRemb)
{
    SendFeedback feedback(0x01020304);
    Bytes compound = receiverReport(0x09090909, 200);
    const Bytes ours = receiverReport(0x01020304, 51);
    compound.insert(compound.end(), ours.begin(), ours.end());
    // REMB: exponent 3, mantissa 250000 -> 2,000,000 bit/s.
    const std::uint32_t mantissa = 250000;
    const Bytes remb = {0x8F, 206, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 'R', 'E', 'M', 'B', 1,
                        std::uint8_t(3 << 2 | mantissa >> 16), std::uint8_t(mantissa >> 8), std::uint8_t(mantissa),
                        1, 2, 3, 4};
    compound.insert(compound.end(), remb.begin(), remb.end());
    feedback.read(compound.data(), compound.size(), 777);
    EXPECT_EQ(feedback.fractionLost.load(), 51);
    EXPECT_EQ(feedback.reportUs.load(), 777);
    EXPECT_EQ(feedback.rembBps.load(), 2000000u);
    // A packet that lies about its length ends the walk: the REMB behind it is not read.
    SendFeedback lied(0x01020304);
    Bytes bad = receiverReport(0x01020304, 9);
    bad[3] = 60;
    bad.insert(bad.end(), remb.begin(), remb.end());
    lied.read(bad.data(), bad.size(), 1);
    EXPECT_EQ(lied.reportUs.load(), 0);
    EXPECT_EQ(lied.rembBps.load(), 0u);
    // A report count past the packet reads only whole blocks.
    Bytes counted = receiverReport(0x01020304, 12);
    counted[0] = 0x83;
    lied.read(counted.data(), counted.size(), 5);
    EXPECT_EQ(lied.fractionLost.load(), 12);
}

}  // namespace
}  // namespace kvn::call
