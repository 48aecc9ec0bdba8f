// The peer's reports about a stream this side sends, as the rate control
// reads them.
#include "meetings/media/send_feedback.h"
#include "manual_clock.h"

#include <gtest/gtest.h>

namespace kvn::telemost {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kOurs = 0xAB000001;

void word(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// A report block about `ssrc` with `fraction` lost.
void block(Bytes& out, uint32_t ssrc, uint8_t fraction)
{
    // A report block is 24 bytes: the SSRC, the fraction lost in 1/256, and 19 bytes that stay
    // zero here.
    word(out, ssrc);
    out.push_back(fraction);
    out.insert(out.end(), 19, 0);
}

Bytes senderReport(const std::vector<std::pair<uint32_t, uint8_t>>& blocks)
{
    // The low five bits of the first byte count the blocks. The length field is in words less one:
    // 28 bytes of header and sender part give 6, and each block adds 6.
    Bytes out{uint8_t(0x80 | blocks.size()), 200, 0, uint8_t(6 + 6 * blocks.size())};
    word(out, 0x5E4D);
    out.insert(out.end(), 20, 0);  // NTP, RTP time, counts
    for (const auto& [ssrc, fraction] : blocks)
        block(out, ssrc, fraction);
    return out;
}

Bytes receiverReport(uint32_t ssrc, uint8_t fraction)
{
    Bytes out{0x81, 201, 0, 7};
    word(out, 0x5E4D);
    block(out, ssrc, fraction);
    return out;
}

class Reports : public ::testing::Test {
protected:
    void deliver(const Bytes& compound, rtc::Message::Type type = rtc::Message::Control)
    {
        rtc::message_vector messages{rtc::make_message(reinterpret_cast<const std::byte*>(compound.data()),
                                                       compound.size(), type)};
        feedback.incoming(messages, [](rtc::message_ptr) {});
        // The handler looks at the messages but must leave them in the vector for whoever comes
        // next.
        EXPECT_EQ(messages.size(), 1u);  // nothing consumed
    }
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    // Declared after `clock`, because members are initialized in that order and this one takes the
    // clock.
    SendFeedback feedback{kOurs, clock};
};

TEST_F(Reports, BlockAboutThisStream)
{
    // This stream's block comes second, so a reader that stops at the first block would miss it or
    // take the 200 of the other stream. 64 / 256 is 25 %.
    deliver(senderReport({{0x1111, 200}, {kOurs, 64}}));
    EXPECT_EQ(feedback.fractionLost.load(), 64);  // 25 %
    EXPECT_EQ(feedback.reportUs.load(), clock->nowUs());
    clock->advance(5000);
    Bytes two = receiverReport(kOurs, 10);
    const Bytes later = receiverReport(kOurs, 20);
    two.insert(two.end(), later.begin(), later.end());
    deliver(two);  // two reports between pictures: the later wins
    EXPECT_EQ(feedback.fractionLost.load(), 20);
    EXPECT_EQ(feedback.reportUs.load(), clock->nowUs());
}

TEST_F(Reports, WhatChangesNothing)
{
    deliver(receiverReport(kOurs, 30));
    const int64_t seen = feedback.reportUs.load();
    // The clock moves on so that a report wrongly accepted below would show in reportUs as well as
    // in the fraction.
    clock->advance(1000);
    Bytes lying = receiverReport(kOurs, 99);
    // The field now claims 41 words, 164 bytes, in a message of 32.
    lying[3] = 40;  // longer than the message
    Bytes remb{0x8F, 206, 0, 4};
    remb.resize(20);
    std::vector<Bytes> others = {receiverReport(0x2222, 99), lying, remb, receiverReport(kOurs, 99)};
    // The block's bytes are still there, but the count in the header is zero, so they must not be
    // read as a block.
    others.back()[0] = 0x80;  // a report without blocks
    for (const Bytes& packet : others)
        deliver(packet);
    deliver(receiverReport(kOurs, 99), rtc::Message::Binary);  // not RTCP
    EXPECT_EQ(feedback.fractionLost.load(), 30);
    EXPECT_EQ(feedback.reportUs.load(), seen);
}

TEST(RandomSsrc, DrawsFromAnyThread)
{
    std::vector<uint32_t> drawn(4);
    std::vector<std::thread> threads;
    // Each thread writes its own element, so no lock is needed, and the vector is read after the
    // joins.
    for (size_t i = 0; i < drawn.size(); ++i)
        threads.emplace_back([&drawn, i] { drawn[i] = randomSsrc(); });
    for (auto& thread : threads)
        thread.join();
    std::sort(drawn.begin(), drawn.end());
    // With the values sorted, equal ones are neighbours, and unique() returns the end when it
    // finds none.
    EXPECT_EQ(std::unique(drawn.begin(), drawn.end()), drawn.end());
}

}  // namespace
}  // namespace kvn::telemost
