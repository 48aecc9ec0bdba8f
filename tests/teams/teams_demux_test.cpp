// The leg's demultiplexer: RTP by SSRC to the video slots (the
// retransmission SSRC too) and the mixed audio, what stays in the batch,
// the feedback's spacing on a stepped clock, the shared pump's cap and its
// flush through the RTCP track, and the teardown.
#include "tests/support/routed_batch.h"
#include "meetings/teams/teams_demux.h"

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

namespace kvn::teams {
namespace {

using telemost::test::ManualClock;
using telemost::test::RtpFields;
using telemost::test::rtpPacket;

// Builds one packet whose payload is 20 filler bytes. The default type 102 is the video type of
// the rig's payload map, so callers pass 103 for a retransmission and 111 for audio.
rtc::message_ptr rtp(std::uint32_t ssrc, std::uint16_t sequence, std::uint8_t payloadType = 102)
{
    RtpFields fields;
    fields.ssrc = ssrc;
    fields.sequence = sequence;
    fields.payloadType = payloadType;
    // One header extension element in the one-byte form: the high four bits are the id, the low
    // four the data length minus one. 5 << 4 | 1 is 0x51, so id 5 with two bytes, which repeat the
    // sequence number high byte first: sequence 0x0102 gives 51 01 02. The id has to equal the
    // rig's twccId, or no feedback is produced.
    fields.extension = {std::uint8_t(5 << 4 | 1), std::uint8_t(sequence >> 8), std::uint8_t(sequence)};
    const std::vector<std::uint8_t> bytes = rtpPacket(fields, std::vector<std::uint8_t>(20, 0x11));
    return rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
}

// Sleeps a millisecond between tries, so it gives up after about two seconds or a little more. The
// condition is evaluated once again at the end, so it must be repeatable and free of side effects.
bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// Stands in for the transport under a track. It reports each message as sent and keeps it, under a
// mutex because a send may come from another thread than the test's.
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

// Three video slots with the primary SSRCs 1000, 1010 and 1020, of which only the middle one has a
// retransmission SSRC (1011), and the mixed audio at 2000. The demultiplexer holds a plain pointer
// to the slots, so they are declared before it and outlive the rig's reference to it.
struct Rig {
    Rig()
    {
        for (int i = 0; i < 3; ++i) {
            auto video = std::make_shared<telemost::VideoReceiver>("slot", [](const std::string&, std::uint64_t, AVFrame*) {});
            // Type 103 is mapped to 102 as its retransmission. The receivers are configured before
            // the demultiplexer exists, so their RTCP sender is made from an empty pointer.
            video->configure(telemost::PayloadMap{{{102, "h264"}}, {{103, 102}}}, Teams::Demux::rtcpSender({}));
            slots.slots.push_back({std::uint32_t(1000 + 10 * i), std::uint32_t(i == 1 ? 1011 : 0), video});
        }
        slots.audioSsrc = 2000;
        slots.audio = std::make_shared<telemost::AudioReceiver>("mix", [](const std::string&, const float*, size_t) {});
        slots.audio->configure(telemost::PayloadMap{{{111, "opus"}}, {}});
        demux = std::make_shared<Teams::Demux>(&slots, clock);
        demux->twccId = 5;
    }
    // The receivers are stopped here, in the body, while the slots and the demultiplexer still
    // exist; the members go only afterwards.
    ~Rig()
    {
        for (DemuxSlot& slot : slots.slots)
            slot.receiver->stop();
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    MediaSlots slots;
    std::shared_ptr<Teams::Demux> demux;
};

TEST(TeamsDemux, RoutesToSlotsAndTheMix)
{
    Rig rig;
    // An empty RTCP receiver report: version 2, type 201, length 1 (two words, so 8 bytes), sender
    // SSRC 1.
    const std::uint8_t report[] = {0x80, 201, 0, 1, 0, 0, 0, 1};
    const rtc::message_ptr rtcp = rtc::make_message(reinterpret_cast<const std::byte*>(report), sizeof report,
                                                    rtc::Message::Control);
    // One byte short of the 12-byte fixed RTP header.
    const rtc::message_ptr runt = rtc::make_message(11);
    rtc::message_vector batch = {rtp(1010, 1), rtcp, rtp(1011, 2, 103), rtp(2000, 3, 111), runt, rtp(4242, 4), nullptr};
    kvn::test::routeBatch(*rig.demux, batch);
    EXPECT_EQ(batch, (rtc::message_vector{rtcp, runt, nullptr})) << "RTCP, 11 bytes and absent entries stay, in order";
    // 1010, 1011, 2000 and 4242. A packet that matches nothing is counted here too, and once more
    // as unknown.
    EXPECT_EQ(rig.demux->packets.load(), 4);
    EXPECT_EQ(rig.demux->unknown.load(), 1);
    EXPECT_EQ(rig.slots.audio->packets(), 1);
    // Both SSRCs of the middle slot end at one receiver: 1010 and its retransmission 1011 make two
    // packets. The count is polled, as it need not be there when the routing returns.
    EXPECT_TRUE(waitFor([&] { return rig.slots.slots[1].receiver->stats().packets == 2; }))
        << "the retransmission reached its slot";
    EXPECT_EQ(rig.slots.slots[0].receiver->stats().packets, 0);

    // No audio receiver: unmatched. A stopped one: dropped, not counted.
    rig.slots.audio->stop();
    rtc::message_vector stopped = {rtp(2000, 5, 111)};
    kvn::test::routeBatch(*rig.demux, stopped);
    EXPECT_EQ(rig.demux->unknown.load(), 1);
    EXPECT_EQ(rig.slots.audio->packets(), 1);
    // The audio SSRC stays 2000; only the receiver goes. That alone turns the packet from dropped
    // into unknown.
    rig.slots.audio.reset();
    rtc::message_vector none = {rtp(2000, 6, 111)};
    kvn::test::routeBatch(*rig.demux, none);
    EXPECT_EQ(rig.demux->unknown.load(), 2);

    rig.demux->detach();
    rtc::message_vector late = {rtp(1010, 7)};
    kvn::test::routeBatch(*rig.demux, late);
    EXPECT_EQ(late.size(), 1u) << "after the teardown a batch passes untouched";
    // The four of the first batch, one for the stopped receiver and one for the absent one; the
    // late packet adds nothing.
    EXPECT_EQ(rig.demux->packets.load(), 6);
}

TEST(TeamsDemux, FeedbackAtMostEveryFiftyMilliseconds)
{
    Rig rig;
    rig.demux->setSenderSsrc(77);
    // No RTCP track is set in this test, so nothing leaves the pump and the queue length is the
    // number of feedback messages made so far.
    const auto feed = [&](std::uint32_t ssrc, std::uint16_t sequence) {
        rtc::message_vector batch = {rtp(ssrc, sequence, ssrc == 1011 ? 103 : 102)};
        kvn::test::routeBatch(*rig.demux, batch);
        return rig.demux->pump->waiting().size();
    };
    EXPECT_EQ(feed(1011, 1), 1u) << "at the first batch";
    const std::vector<std::uint8_t> first = rig.demux->pump->waiting().front();
    // The common feedback header: the sender SSRC fills bytes 4 to 7 and the media SSRC bytes 8 to
    // 11, so 7 and 11 are their low bytes. The packet came on 1011, whose low byte is 243, while
    // 1010 gives 242; the check tells the two apart.
    ASSERT_GE(first.size(), 12u);
    EXPECT_EQ(first[1], 205);
    EXPECT_EQ(first[7], 77) << "our sender SSRC";
    EXPECT_EQ(first[11], 1010 & 0xFF) << "the media SSRC: the slot's primary";
    // The clock steps in microseconds.
    rig.clock->advance(30000);
    EXPECT_EQ(feed(1010, 2), 1u) << "30 ms later: none";
    rig.clock->advance(30000);
    EXPECT_EQ(feed(1010, 3), 2u) << "60 ms after the first";

    // Without the extension no feedback, but the time still advances.
    rig.demux->twccId = 0;
    // Feedback went out at 60 ms. This round at 110 ms sends none but moves the mark, so the next
    // one at 140 ms is only 30 ms later. Had the mark stayed at 60, those 80 ms would have been
    // enough for a third message.
    rig.clock->advance(50000);
    EXPECT_EQ(feed(1010, 4), 2u);
    rig.demux->twccId = 5;
    rig.clock->advance(30000);
    EXPECT_EQ(feed(1010, 5), 2u) << "the feedback time moved with the quiet round";
}

TEST(TeamsDemux, PumpCapsAndFlushesThroughTheRtcpTrack)
{
    Rig rig;
    // With no extension id the batches below add no feedback of their own, so the queue holds just
    // what the test puts there.
    rig.demux->twccId = 0;
    for (int i = 0; i < 401; ++i)
        rig.demux->pump->queueRtcp({0x80, 201, 0, 1, 0, 0, 0, std::uint8_t(i)});
    EXPECT_EQ(rig.demux->pump->waiting().size(), 400u) << "the 401st is dropped";
    const rtc::Description description("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                       "m=video 9 UDP/TLS/RTP/SAVPF 102\r\nc=IN IP4 0.0.0.0\r\na=mid:1\r\n"
                                       "a=sendrecv\r\na=rtpmap:102 H264/90000\r\n",
                                       rtc::Description::Type::Offer);
    auto sink = std::make_shared<Recorded>();
    auto track = rtc::detail::TrackAccess::make(*std::get<const rtc::Description::Media*>(description.media(0)), sink);
    track->chainMediaHandler(rig.demux->pump);
    rig.demux->setRtcpTrack(track);
    // Had this call replaced the track, the 400 messages could not reach the sink below.
    rig.demux->setRtcpTrack(nullptr);  // a second track is not taken
    rtc::message_vector batch = {rtp(1010, 1)};
    kvn::test::routeBatch(*rig.demux, batch);
    EXPECT_EQ(sink->count(), 0u) << "a track not open: the queue waits";
    rtc::detail::TrackAccess::open(*track);
    // The test drives the flush by routing a batch, so a fresh one is needed once the track is
    // open.
    batch = {rtp(1010, 2)};
    kvn::test::routeBatch(*rig.demux, batch);
    EXPECT_EQ(sink->count(), 400u);
    EXPECT_TRUE(rig.demux->pump->empty());
    for (const rtc::message_ptr& sent : sink->sent)
        EXPECT_EQ(sent->type, rtc::Message::Control);

    // The sender made from the demultiplexer puts its messages in the same pump, so this one waits
    // there until a batch comes. After the detach the batch no longer moves it, though the track
    // is still open.
    const auto send = Teams::Demux::rtcpSender(rig.demux);
    send({0x80, 206, 0, 2});
    EXPECT_EQ(rig.demux->pump->waiting().size(), 1u);
    rig.demux->detach();
    batch = {rtp(1010, 3)};
    kvn::test::routeBatch(*rig.demux, batch);
    EXPECT_EQ(sink->count(), 400u) << "a detached demultiplexer never flushes";
}

}  // namespace
}  // namespace kvn::teams
