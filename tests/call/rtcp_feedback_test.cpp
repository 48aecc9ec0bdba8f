// The call's RTCP on a received video track: the NACKs its chain asks
// with, the test loss it makes, and what it reads of the peer's reports and
// REMB.
#include "meetings/call/nack_requester.h"
#include "meetings/call/send_feedback.h"
#include "platform/rtc/rtcp_receiving_session.h"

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

// The head of a received video track's chain as the call makes it, on a
// clock the test steps; what it sends is kept.
struct Chain {
    Chain()
        : feedback(std::make_shared<rtc::RtcpReceivingSession>(
              rtc::RtcpReceivingSession::Settings{.nacks = true, .clock = [this] { return now; }})),
          requester(feedback, 0)
    {
    }
    // The numbers each NACK asked for.
    std::vector<std::vector<std::uint16_t>> deliver(std::initializer_list<std::uint16_t> numbers,
                                                    std::uint32_t ssrc = 0xAABBCCDD)
    {
        rtc::message_vector messages;
        for (std::uint16_t n : numbers)
            messages.push_back(rtpPacket(n, ssrc));
        std::vector<std::vector<std::uint16_t>> asked;
        feedback->incoming(messages, [&](rtc::message_ptr m) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(m->data());
            sent.emplace_back(p, p + m->size());
            if (p[1] != 205)
                return;
            std::vector<std::uint16_t> numbersAsked;
            for (std::size_t at = 12; at + 4 <= m->size(); at += 4) {
                const std::uint16_t pid = std::uint16_t(p[at] << 8 | p[at + 1]);
                const std::uint16_t blp = std::uint16_t(p[at + 2] << 8 | p[at + 3]);
                numbersAsked.push_back(pid);
                for (int bit = 0; bit < 16; ++bit)
                    if (blp & (1 << bit))
                        numbersAsked.push_back(std::uint16_t(pid + bit + 1));
            }
            asked.push_back(numbersAsked);
        });
        return asked;
    }
    Bytes lastNack() const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if ((*it)[1] == 205)
                return *it;
        return {};
    }

    std::int64_t now = 1000000;
    std::shared_ptr<rtc::RtcpReceivingSession> feedback;
    NackRequester requester;
    std::vector<Bytes> sent;
};

using Asked = std::vector<std::vector<std::uint16_t>>;

TEST(CallNack, PackingAcrossTheWrap)
{
    // The sender is the track's own SSRC (1 for one that sends nothing);
    // the media source the stream's.
    Chain first;
    first.deliver({11, 14}, 0x11223344);
    EXPECT_EQ(first.lastNack(), (Bytes{0x81, 205, 0, 3, 0, 0, 0, 1, 0x11, 0x22, 0x33, 0x44, 0, 12, 0, 1}));
    // 65534, 65535, 0 and 1 make one entry.
    Chain wrapped;
    wrapped.deliver({65533, 2}, 7);
    const Bytes entry = wrapped.lastNack();
    ASSERT_EQ(entry.size(), 16u);
    EXPECT_EQ(Bytes(entry.begin() + 12, entry.end()), (Bytes{0xFF, 0xFE, 0, 0x07}));
    // Numbers more than 16 after an entry's PID open an entry of their own.
    Chain two;
    two.deliver({99, 119}, 7);
    const Bytes entries = two.lastNack();
    ASSERT_EQ(entries.size(), 20u);
    EXPECT_EQ(entries[3], 4);
    EXPECT_EQ(Bytes(entries.begin() + 12, entries.end()), (Bytes{0, 100, 0xFF, 0xFF, 0, 117, 0, 1}));
    Chain none;
    none.deliver({5, 6}, 1);
    EXPECT_TRUE(none.lastNack().empty());
}

TEST(CallNack, AskedAgainAt60MsGivenUpAt400MsOrThreeTimes)
{
    Chain c;
    EXPECT_EQ(c.deliver({10, 11, 14}), (Asked{{12, 13}}));
    c.now += 10000;
    EXPECT_TRUE(c.deliver({12}).empty());  // 12 came; 13 not yet due again
    c.now += 50000;
    EXPECT_EQ(c.deliver({15}), (Asked{{13}}));
    c.now += 60000;
    EXPECT_EQ(c.deliver({16}), (Asked{{13}}));
    c.now += 60000;
    EXPECT_TRUE(c.deliver({17}).empty());  // asked three times
    EXPECT_EQ(c.requester.requested(), 4u);
    // Another SSRC (the sender started over) forgets what was missing.
    Chain restarted;
    restarted.deliver({10}, 5);
    EXPECT_EQ(restarted.deliver({13}, 5), (Asked{{11, 12}}));
    restarted.now += 60000;
    EXPECT_TRUE(restarted.deliver({20}, 6).empty());  // not 11, 12 nor 14 to 19
    EXPECT_EQ(restarted.deliver({22}, 6), (Asked{{21}}));
    // A jump of 200 asks for nothing and forgets what was missing.
    Chain jump;
    jump.deliver({100});
    EXPECT_TRUE(jump.deliver({300}).empty());
    EXPECT_EQ(jump.deliver({302}), (Asked{{301}}));
    Chain old;
    old.deliver({1});
    EXPECT_EQ(old.deliver({3}), (Asked{{2}}));
    old.now += 400001;
    EXPECT_TRUE(old.deliver({4}).empty());  // past 400 ms: given up
}

TEST(CallNack, TestLossDropsAboutATenthOfRtpOnly)
{
    NackRequester lossy(nullptr, 10);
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
    NackRequester none(nullptr, 0);
    rtc::message_vector kept{rtc::make_message(200, rtc::Message::Binary)};
    none.outgoing(kept, [](rtc::message_ptr) {});
    EXPECT_EQ(kept.size(), 1u);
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
