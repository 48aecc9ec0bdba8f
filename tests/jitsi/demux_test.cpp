// The connection-wide demultiplexer and the RTCP pump: routing by SSRC
// (with the retransmission alias), what stays in the batch, the feedback's
// spacing and switch, the pump's cap and its flush through a track.
#include "tests/support/routed_batch.h"
#include "meetings/jitsi/demux.h"

#include "manual_clock.h"
#include "meetings/media/audio_receiver.h"
#include "meetings/media/video_receiver.h"
#include "platform/rtc/description.h"
#include "platform/rtc/track.h"
#include "platform/rtc/impl/track_state.h"
#include "rtp_builder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kvn::jitsi {
namespace {

using telemost::test::ManualClock;
using telemost::test::RtpFields;
using telemost::test::rtpPacket;

// Feeds hand-built RTP and RTCP batches to the demultiplexer and checks what reaches the
// receivers, what stays in the batch and what the pump queues. Rig routes SSRC 1000 to a video
// receiver and 2000 to an audio receiver, with 1001 as the retransmission alias of 1000. RTCP made
// on the way collects in the pump until a batch arrives while an open track is set. Feedback
// spacing runs on a manual clock and is exact, while the video receiver's count is polled in real
// time.
rtc::message_ptr rtp(std::uint32_t ssrc, std::uint16_t sequence, std::uint8_t payloadType = 100, int twccId = 5)
{
    RtpFields fields;
    fields.ssrc = ssrc;
    fields.sequence = sequence;
    fields.payloadType = payloadType;
    // One extension element in the one-byte form: the ID in the high four bits, the data length
    // less one in the low four, then the 16-bit sequence number, high byte first. ID 5 gives 0x51,
    // which announces two data bytes. The ID must equal the routes' twccId.
    fields.extension = {std::uint8_t(twccId << 4 | 1), std::uint8_t(sequence >> 8), std::uint8_t(sequence)};
    const std::vector<std::uint8_t> bytes = rtpPacket(fields, std::vector<std::uint8_t>(20, 0x11));
    return rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
}

rtc::message_ptr rtcp()
{
    // An empty receiver report: version 2 without report blocks, type 201, a length field of 1
    // that stands for two 32-bit words, and sender SSRC 1.
    const std::uint8_t receiverReport[] = {0x80, 201, 0, 1, 0, 0, 0, 1};
    return rtc::make_message(reinterpret_cast<const std::byte*>(receiverReport), sizeof receiverReport,
                             rtc::Message::Control);
}

// Polls up to 2,000 times with 1 ms of sleep between, so it gives up after two seconds at the
// earliest, and asks once more at the end for the final answer.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// Takes the transport's place under a track: it accepts any message and keeps it for the test to
// count. The mutex allows sends from another thread than the one that counts.
class Recorded : public rtc::detail::PacketSink {
public:
    bool sendPacket(const rtc::message_ptr& message) override
    {
        std::lock_guard lock(mutex);
        sent.push_back(message);
        return true;
    }
    void trackChanged() override {}
    std::size_t mtu() const override { return 1200; }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return sent.size();
    }
    std::mutex mutex;
    rtc::message_vector sent;
};

struct Rig {
    Rig()
    {
        routes.twccId = 5;
        video = std::make_shared<telemost::VideoReceiver>("bob", [](const std::string&, std::uint64_t, AVFrame*) {});
        audio = std::make_shared<telemost::AudioReceiver>("bob-a", [](const std::string&, const float*, size_t) {});
        // Payload type 96 is the retransmission of 100. The sender is made from an empty weak
        // pointer, so RTCP from the receiver itself is dropped and cannot disturb the counts the
        // tests take from the pump.
        video->configure(telemost::PayloadMap{{{100, "vp8"}}, {{96, 100}}}, Jitsi::Demux::rtcpSender({}));
        audio->configure(telemost::PayloadMap{{{111, "opus"}}, {}});
        routes.videoReceivers[1000] = video;
        routes.audioReceivers[2000] = audio;
        routes.rtxToPrimary[1001] = 1000;
        demux = std::make_shared<Jitsi::Demux>(&routes, clock);
    }
    // The destructor's body runs before any member goes, so the receiver is stopped while the
    // routes still exist.
    ~Rig() { video->stop(); }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The demultiplexer holds a pointer to this, so tests can add routes after construction.
    // Members are destroyed in reverse order, so standing before demux lets the routes outlast the
    // rig's hold on it.
    MediaRoutes routes;
    std::shared_ptr<telemost::VideoReceiver> video;
    std::shared_ptr<telemost::AudioReceiver> audio;
    std::shared_ptr<Jitsi::Demux> demux;
};

TEST(JitsiDemux, RoutesBySsrcAndLeavesRtcp)
{
    Rig rig;
    const rtc::message_ptr report = rtcp();
    const rtc::message_ptr runt = rtc::make_message(8);
    // packets counts the four RTP messages, unknown only the one for 4242. The runt's 8 bytes are
    // fewer than the 12 of an RTP header, so it cannot be routed.
    rtc::message_vector batch = {rtp(1000, 1), report, rtp(1001, 2, 96), rtp(2000, 3, 111), runt, rtp(4242, 4)};
    kvn::test::routeBatch(*rig.demux, batch);
    EXPECT_EQ(batch, (rtc::message_vector{report, runt})) << "RTCP and runts pass on in order; RTP is consumed";
    EXPECT_EQ(rig.demux->packets.load(), 4);
    EXPECT_EQ(rig.demux->unknown.load(), 1);
    EXPECT_EQ(rig.audio->packets(), 1) << "audio without the alias map";
    EXPECT_TRUE(waitFor([&] { return rig.video->stats().packets == 2; })) << "the retransmission reached its primary";

    rtc::message_vector aliasedAudio = {rtp(1001, 5, 111)};
    rig.routes.rtxToPrimary[2001] = 2000;  // audio SSRCs are not translated
    aliasedAudio.push_back(rtp(2001, 6, 111));
    kvn::test::routeBatch(*rig.demux, aliasedAudio);
    EXPECT_EQ(rig.audio->packets(), 1);
    // Only 2001 adds to the count. 1001 still resolves to the video receiver although it carries
    // the audio payload type, because the SSRC decides the route.
    EXPECT_EQ(rig.demux->unknown.load(), 2);

    rig.demux->detach();
    rtc::message_vector late = {rtp(1000, 7)};
    kvn::test::routeBatch(*rig.demux, late);
    EXPECT_EQ(late.size(), 1u) << "after the teardown a batch passes untouched";
    EXPECT_EQ(rig.demux->packets.load(), 6);
}

TEST(JitsiDemux, FeedbackEveryFiftyMillisecondsNamesThePrimary)
{
    Rig rig;
    rig.demux->setFeedbackSsrc(77);
    rtc::message_vector first = {rtp(1001, 1, 96)};
    kvn::test::routeBatch(*rig.demux, first);
    ASSERT_EQ(rig.demux->twcc.feedbacks.load(), 1);
    // No track is set, so the feedback stays in the pump, where its bytes can be read.
    const auto waiting = rig.demux->pump->waiting();
    ASSERT_EQ(waiting.size(), 1u);
    // The fixed part is a 4-byte header, the sender SSRC and the media SSRC. Both are big-endian,
    // so bytes 7 and 11 are their lowest. An untranslated alias would show 0xE9 in the last one.
    ASSERT_GE(waiting.front().size(), 12u);
    EXPECT_EQ(waiting.front()[1], 205) << "transport-layer feedback";
    EXPECT_EQ(waiting.front()[7], 77) << "our sender SSRC";
    EXPECT_EQ(waiting.front()[11], 0xE8) << "media SSRC 1000 (0x3E8): the alias's primary";
    rtc::message_vector soon = {rtp(1000, 2)};
    // The clock counts in microseconds: this is 49 ms, and the 1,000 further down make exactly 50,
    // at which feedback is already due.
    rig.clock->advance(49000);
    kvn::test::routeBatch(*rig.demux, soon);
    EXPECT_EQ(rig.demux->twcc.feedbacks.load(), 1) << "within 50 ms: no feedback";
    rtc::message_vector onlyRtcp = {rtcp()};
    rig.clock->advance(1000);
    kvn::test::routeBatch(*rig.demux, onlyRtcp);
    EXPECT_EQ(onlyRtcp.size(), 1u);
    EXPECT_EQ(rig.demux->twcc.feedbacks.load(), 2) << "a batch of RTCP alone still sends what is due";
}

TEST(JitsiDemux, PumpCapsAndFlushesThroughTheTrack)
{
    Rig rig;
    for (int i = 0; i < 401; ++i)
        Jitsi::queueRtcp(rig.demux->pump, {0x80, 201, 0, 1, 0, 0, 0, std::uint8_t(i)});
    EXPECT_EQ(rig.demux->pump->waiting().size(), 400u) << "the 401st is dropped";
    const rtc::Description description("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                       "m=video 9 UDP/TLS/RTP/SAVPF 100\r\nc=IN IP4 0.0.0.0\r\na=mid:video\r\n"
                                       "a=sendrecv\r\na=rtpmap:100 VP8/90000\r\n",
                                       rtc::Description::Type::Offer);
    auto sink = std::make_shared<Recorded>();
    // The SDP above serves only to provide the media section a track is made from.
    auto track = rtc::detail::TrackAccess::make(*std::get<const rtc::Description::Media*>(description.media(0)), sink);
    track->chainMediaHandler(rig.demux->pump);
    rig.demux->setTrack(track);
    rtc::message_vector batch = {rtp(1000, 1)};
    kvn::test::routeBatch(*rig.demux, batch);
    EXPECT_EQ(sink->count(), 0u) << "a track not open: the queue waits";
    rtc::detail::TrackAccess::open(*track);
    // A batch gives the pump its occasion to flush. The first one found the track closed and left
    // the queue alone; this one sends exactly the 400 queued messages, with nothing added by the
    // routed packets.
    batch = {rtp(1000, 2)};
    kvn::test::routeBatch(*rig.demux, batch);
    EXPECT_EQ(sink->count(), 400u);
    EXPECT_TRUE(rig.demux->pump->empty());
    for (const rtc::message_ptr& sent : sink->sent)
        EXPECT_EQ(sent->type, rtc::Message::Control);

    std::weak_ptr<Jitsi::Demux> weak = rig.demux;
    const auto send = Jitsi::Demux::rtcpSender(weak);
    send({0x80, 206, 0, 2});
    // Sending only queues, even with the track open; the flush waits for the next batch.
    EXPECT_FALSE(rig.demux->pump->empty());
    // The sender holds a weak pointer, so a receiver that keeps it does not keep the demultiplexer
    // alive.
    rig.demux.reset();
    send({0x80, 206, 0, 2});  // dropped: no demultiplexer
}

}  // namespace
}  // namespace kvn::jitsi
