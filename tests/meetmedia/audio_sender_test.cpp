// The audio sender: its queue rule, 16-bit conversion, and Opus packets
// on an in-process track at the pace of the pushed sound, muted or not.
#include "meetings/media/audio_sender.h"
#include "event_wait.h"
#include "meetings/media/payload_map.h"
#include "sender_track.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kvn::telemost {
namespace {

// The limit is tested against the backlog before the block is added. 48001 samples are over it:
// the newest 3840 (40 ms of 48 kHz stereo) stay and the 960 new ones follow, making 4800. Exactly
// 48000 is still allowed, so nothing is cut and 48960 remain.
TEST(AudioSenderQueue, CutsToTheNewest40Ms)
{
    std::deque<float> backlog(48001, 0.1f);
    const std::vector<float> block(960, 0.2f);
    appendBounded(backlog, block.data(), 480);
    EXPECT_EQ(backlog.size(), 4800u);
    EXPECT_FLOAT_EQ(backlog.back(), 0.2f);
    std::deque<float> whole(48000, 0.1f);
    appendBounded(whole, block.data(), 480);
    EXPECT_EQ(whole.size(), 48960u);
}

TEST(AudioSenderQueue, SixteenBitSamples)
{
    struct Case {
        float in;
        int16_t out;
    };
    // Input is clamped to -1..1 and scaled by 32767, so the negative end is -32767 and not -32768.
    // 0.5 gives 16383.5, which rounds to 16384.
    for (const Case& c : {Case{1.5f, 32767}, Case{-2.0f, -32767}, Case{0.5f, 16384}, Case{0.0f, 0}})
        EXPECT_EQ(toS16(c.in), c.out) << c.in;
}

TEST(AudioSender, OnePacketEveryTwentyMsMutedOrNot)
{
    if (!avcodec_find_encoder_by_name("libopus"))
        GTEST_SKIP() << "no libopus";
    auto sink = std::make_shared<test::WireSink>();
    auto track = test::openTrack(sink, "audio");
    AudioSender sender;
    EXPECT_EQ(sender.ssrc & 2u, 2u);
    sender.attach(track, 111);
    std::vector<float> tenMs(960);
    // The integer i / 2 gives both channels the same value. 480 frames hold ten whole periods of
    // 1000 Hz, so repeated blocks join without a jump.
    for (size_t i = 0; i < tenMs.size(); ++i)
        tenMs[i] = 0.25f * float(std::sin(double(i / 2) * 2 * M_PI * 1000 / 48000));
    test::Events events;
    for (int i = 0; i < 20; ++i)
        sender.push(tenMs.data(), 480);
    // Nothing signals these events; waitFor sees the counter through its regular second look.
    // Twenty blocks of 10 ms make ten packets, and all must be out before sending is switched off.
    ASSERT_TRUE(events.waitFor([&] { return sender.packetsSent.load() == 10; }));
    sender.sending = false;
    for (int i = 0; i < 20; ++i)
        sender.push(tenMs.data(), 480);
    ASSERT_TRUE(events.waitFor([&] { return sender.packetsSent.load() == 20; }));
    const std::vector<std::vector<uint8_t>> packets = sink->rtpPackets();
    ASSERT_EQ(packets.size(), 20u);
    RtpInfo first, second;
    ASSERT_TRUE(parseRtp(packets[0].data(), packets[0].size(), first));
    ASSERT_TRUE(parseRtp(packets[1].data(), packets[1].size(), second));
    // 960 ticks of the 48 kHz RTP clock are 20 ms.
    EXPECT_EQ(second.timestamp - first.timestamp, 960u);
    EXPECT_EQ(first.ssrc, sender.ssrc);
    EXPECT_EQ(first.payloadType, 111);
    sender.stop();
    EXPECT_TRUE(track->isClosed());
    sender.attach(test::openTrack(sink, "audio"), 111);  // after stop: nothing starts
    sender.push(tenMs.data(), 480);
    EXPECT_EQ(sender.packetsSent.load(), 20);
}

}  // namespace
}  // namespace kvn::telemost
