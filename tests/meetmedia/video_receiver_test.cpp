// The video receiver end to end in one process: RTP of a real VP8 stream
// in, decoded pictures out at their pace, under generations, loss, damage,
// stream changes and stop; fed by push and attached to a track.
#include "meetings/media/recv_feedback.h"
#include "meetings/media/video_receiver.h"
#include "event_wait.h"
#include "manual_clock.h"
#include "platform/rtc/impl/track_state.h"
#include "rtp_builder.h"
#include "vp8_stream.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <atomic>

namespace kvn::telemost {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;
// SSRC of the test streams; the SSRC switch test uses the next value up for its second stream.
constexpr uint32_t kStreamSsrc = 0x51000001;

// What the callback saw of one picture, copied out as plain numbers so that the checks do not need
// the AVFrame after the callback has returned.
struct Shown {
    uint64_t generation;
    int width, height;
    // Stream time in microseconds, counted from the first picture after a reset.
    int64_t pts;
};

class Receiving : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Key frames fall on pictures 0 and 6 of the 12; the tests that cut the stream rely on
        // these positions. An empty result means that the encoder is not there or did not open.
        pictures = test::encodeVp8(12, 64, 48, 6);
        if (pictures.empty())
            GTEST_SKIP() << "no libvpx encoder";
    }
    // Builds a receiver whose two callbacks record into the fixture. Each callback releases
    // `mutex` before events.changed(), so a woken waiter whose condition calls shownCount() or
    // rtcpOfType() can take the lock at once. Pass a ManualClock to decide when pictures fall due.
    std::shared_ptr<VideoReceiver> make(std::shared_ptr<MediaClock> clock = steadyClock())
    {
        auto receiver = std::make_shared<VideoReceiver>(
            "cam",
            [this](const std::string& name, uint64_t generation, AVFrame* frame) {
                EXPECT_EQ(name, "cam");
                {
                    std::lock_guard lock(mutex);
                    shown.push_back({generation, frame->width, frame->height, frame->pts});
                }
                events.changed();
            },
            std::move(clock));
        // Payload type 96 is VP8 and 97 refers back to 96. Type 120, which the garbage test sends,
        // stands in neither table.
        receiver->configure(PayloadMap{{{96, "vp8"}}, {{97, 96}}}, [this](const Bytes& rtcp) {
            {
                std::lock_guard lock(mutex);
                rtcpSent.push_back(rtcp);
            }
            events.changed();
        });
        return receiver;
    }
    void pushAll(VideoReceiver& receiver, const std::vector<Bytes>& packets)
    {
        for (const Bytes& packet : packets)
            receiver.push(packet.data(), packet.size());
    }
    size_t shownCount()
    {
        std::lock_guard lock(mutex);
        return shown.size();
    }
    // Byte 1 of an RTCP packet is its type: 201 is a receiver report, 205 transport feedback such
    // as a NACK, 206 payload feedback such as a picture loss indication. For a compound buffer
    // this looks at its first packet alone. Takes `mutex`, so do not call it with the lock held.
    int rtcpOfType(uint8_t type)
    {
        std::lock_guard lock(mutex);
        return int(std::count_if(rtcpSent.begin(), rtcpSent.end(), [type](const Bytes& b) { return b[1] == type; }));
    }

    std::vector<test::EncodedPicture> pictures;
    // Guards `shown` and `rtcpSent`, which the callbacks fill while the test body reads them.
    std::mutex mutex;
    std::vector<Shown> shown;
    std::vector<Bytes> rtcpSent;
    test::Events events;
};

TEST_F(Receiving, StreamIsDecodedAndShownInOrder)
{
    auto receiver = make();
    receiver->reset(7, true);
    pushAll(*receiver, test::packetizeVp8(pictures, 65530, kStreamSsrc));  // wraps
    ASSERT_TRUE(events.waitFor([&] { return receiver->stats().shown == int64_t(pictures.size()); }))
        << shownCount() << " of " << pictures.size();
    const VideoReceiver::Stats stats = receiver->stats();
    EXPECT_EQ(stats.frames, int64_t(pictures.size()));
    EXPECT_EQ(stats.shown, int64_t(pictures.size()));
    EXPECT_EQ(stats.damaged, 0);
    EXPECT_EQ(stats.codec, "vp8");
    EXPECT_EQ(stats.width, 64);
    EXPECT_EQ(stats.height, 48);
    // Declared after `receiver`, so it is released before the receiver goes; a callback waiting
    // for the lock can then still finish.
    std::lock_guard lock(mutex);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].generation, 7u);
        // 90 kHz ticks to microseconds, multiplied before dividing to keep precision: picture 1 is
        // 3000 * 100 / 9 = 33333, picture 3 is 100000. The RTP timestamps start at 1000, yet the
        // first pts must be 0.
        EXPECT_EQ(shown[i].pts, int64_t(i) * 3000 * 100 / 9) << i;
    }
    EXPECT_GE(std::count_if(rtcpSent.begin(), rtcpSent.end(), [](const Bytes& b) { return b[1] == 201; }), 1);
}

// The packets of pictures [first, last) of a stream.
std::vector<Bytes> picturesOf(const std::vector<Bytes>& packets, uint32_t first, uint32_t last)
{
    std::vector<Bytes> out;
    for (const Bytes& packet : packets) {
        RtpInfo info;
        parseRtp(packet.data(), packet.size(), info);
        // packetizeVp8 stamps picture i with 1000 + 3000 * i, so [3, 12) selects timestamps from
        // 10000 up to, but not including, 37000. The filter fits streams of that function alone.
        if (info.timestamp >= 1000 + 3000 * first && info.timestamp < 1000 + 3000 * last)
            out.push_back(packet);
    }
    return out;
}

TEST_F(Receiving, ParkedStreamShowsNothingAndStartsAtAKeyFrame)
{
    auto receiver = make();
    const std::vector<Bytes> packets = test::packetizeVp8(pictures, 100, kStreamSsrc);
    // Includes the key frame at picture 0, so a lack of key frames cannot be the reason that
    // nothing is decoded.
    const std::vector<Bytes> parked = picturesOf(packets, 0, 3);
    pushAll(*receiver, parked);
    // Wait until the packets are counted; read earlier, a frame count of zero would prove nothing.
    ASSERT_TRUE(events.waitFor([&] { return receiver->stats().packets == int64_t(parked.size()); }));
    EXPECT_EQ(receiver->stats().frames, 0);  // inactive: assembled, never decoded
    receiver->reset(1, true);
    // Pictures 3 to 5 refer back to pictures the decoder was not given, so 6 to 11 remain: six
    // pictures.
    pushAll(*receiver, picturesOf(packets, 3, 12));
    // Shown from the key frame at picture 6 on.
    ASSERT_TRUE(events.waitFor([&] { return shownCount() == 6; })) << shownCount();
    std::lock_guard lock(mutex);
    // Picture 6 is three pictures after picture 3, the first to arrive after the reset: 100000 us,
    // not 0.
    EXPECT_EQ(shown.front().pts, 3 * 3000 * 100 / 9);  // the stream time starts again at picture 3
}

TEST_F(Receiving, WithoutAKeyFrameItAsksOnceASecond)
{
    // With a hand-moved clock the one-second spacing does not depend on how fast the machine runs.
    auto clock = std::make_shared<test::ManualClock>();
    auto receiver = make(clock);
    receiver->reset(1, true);
    // Pictures 1 to 5 lie between the key frames at 0 and 6, so none of them can start the
    // decoder.
    const std::vector<Bytes> inter = picturesOf(test::packetizeVp8(pictures, 100, kStreamSsrc), 1, 6);
    pushAll(*receiver, inter);
    ASSERT_TRUE(events.waitFor([&] { return rtcpOfType(206) == 1; }));
    clock->advance(500000);
    pushAll(*receiver, {inter.front()});  // a round
    // The repeated packet counts as received too, hence the + 1. Waiting for it makes sure that
    // the round at 0.5 s is under way before the clock moves on.
    ASSERT_TRUE(events.waitFor([&] { return receiver->stats().packets == int64_t(inter.size()) + 1; }));
    // Now 1.1 s after the first request. Nothing more is pushed, so the second request has to come
    // without a new packet to prompt it.
    clock->advance(600000);
    ASSERT_TRUE(events.waitFor([&] { return rtcpOfType(206) == 2 && receiver->stats().plis == 2; }));
    EXPECT_EQ(receiver->stats().frames, 0);
}

TEST_F(Receiving, NewGenerationDropsPicturesOfTheOldOne)
{
    auto clock = std::make_shared<test::ManualClock>();
    auto receiver = make(clock);
    receiver->reset(1, true);
    pushAll(*receiver, test::packetizeVp8(pictures, 100, kStreamSsrc));
    // Decoded and waiting: the clock does not move, so nothing is due yet.
    ASSERT_TRUE(events.waitFor([&] { return receiver->stats().frames == int64_t(pictures.size()); }));
    EXPECT_EQ(shownCount(), 0u);
    // All 12 pictures of generation 1 are decoded and still queued at this point; the reset has to
    // discard them.
    receiver->reset(2, true);
    // The last old picture lies 11 * 33333 us, about 0.37 s, into its stream. After 2 s any that
    // survived the reset would be overdue and would show up in the count below.
    clock->advance(2000000);
    pushAll(*receiver, picturesOf(test::packetizeVp8(pictures, 5000, kStreamSsrc), 0, 2));
    // The frame count runs on across a reset: 12 old pictures plus 2 new ones.
    ASSERT_TRUE(events.waitFor([&] { return receiver->stats().frames == int64_t(pictures.size()) + 2; }));
    // The new pictures were queued against the halted clock, so it must move once more before both
    // are due.
    clock->advance(1000000);
    ASSERT_TRUE(events.waitFor([&] { return shownCount() == 2; })) << shownCount();
    std::lock_guard lock(mutex);
    for (const Shown& s : shown)
        EXPECT_EQ(s.generation, 2u);
}

TEST_F(Receiving, SsrcSwitchInsideAPictureShowsNoBrokenPicture)
{
    auto receiver = make();
    receiver->reset(1, true);
    // Chunks of 100 bytes instead of 300 spread the key frame over more packets, so that two of
    // them leave it incomplete.
    const std::vector<Bytes> first = test::packetizeVp8(pictures, 100, kStreamSsrc, 100);
    const std::vector<Bytes> second = test::packetizeVp8(pictures, 9000, kStreamSsrc + 1, 100);
    // Half of the key frame of one stream, then the other stream from its start.
    pushAll(*receiver, {first[0], first[1]});
    pushAll(*receiver, second);
    ASSERT_TRUE(events.waitFor([&] { return shownCount() == pictures.size(); })) << shownCount();
    // The picture cut off by the switch is dropped without being counted as damaged.
    EXPECT_EQ(receiver->stats().damaged, 0);
}

TEST_F(Receiving, GarbageAndLossEndInKeyFrameRequests)
{
    auto receiver = make();
    receiver->reset(1, true);
    std::vector<Bytes> packets = test::packetizeVp8(pictures, 100, kStreamSsrc, 100);
    // A key frame whose bytes the decoder refuses, then a picture that lost a packet.
    for (size_t i = 0; i < packets.size(); ++i) {
        RtpInfo info;
        parseRtp(packets[i].data(), packets[i].size(), info);
        // Picture 0 alone. The descriptor from packetizeVp8 takes 4 bytes, so filling from offset
        // 5 also keeps the first payload byte. In the first packet that byte carries VP8's key
        // frame flag, so the picture still passes for a key frame and gets as far as the decoder.
        if (info.timestamp == 1000)
            std::fill(packets[i].begin() + long(info.headerLength) + 5, packets[i].end(), uint8_t(0xFF));
    }
    // Removes the last packet but one. The final packet still arrives behind it, and the jump in
    // sequence numbers reveals the loss.
    packets.erase(packets.begin() + long(packets.size()) - 2);
    pushAll(*receiver, packets);
    ASSERT_TRUE(events.waitFor([&] { return rtcpOfType(206) >= 1 && receiver->stats().damaged >= 1; }));
    // The lost packet was asked for, and the statistics say so.
    EXPECT_GE(rtcpOfType(205), 1);
    EXPECT_GE(receiver->stats().nacks, 1);
    // Lying packets of every kind go by without a crash.
    const std::vector<Bytes> bad = {
        Bytes(11, 0x80),
        test::rtpPacket({.sequence = 900, .ssrc = kStreamSsrc}, {0x90}),
        test::rtpPacket({.sequence = 901, .ssrc = kStreamSsrc}, {0x90, 0x80}),
        test::rtpPacket({.payloadType = 97, .sequence = 902, .ssrc = 5}, {0}),
        test::rtpPacket({.payloadType = 120, .sequence = 903, .ssrc = kStreamSsrc}, {1, 2, 3}),
    };
    // In order: one byte short of the 12-byte RTP header; a descriptor that ends before its
    // announced extension byte; one that ends before its picture ID; type 97 on another SSRC; and
    // a type outside the payload map.
    pushAll(*receiver, bad);
    ASSERT_TRUE(events.waitFor([&] { return receiver->stats().packets >= int64_t(packets.size()) + 2; }));
}

TEST_F(Receiving, StopIsFinal)
{
    auto receiver = make();
    receiver->reset(1, true);
    receiver->stop();
    // A second stop() must be harmless.
    receiver->stop();
    const std::vector<Bytes> packets = test::packetizeVp8(pictures, 100, kStreamSsrc);
    pushAll(*receiver, packets);
    EXPECT_EQ(receiver->stats().packets, 0);
    EXPECT_EQ(shownCount(), 0u);
}

// The transport end of an in-process track: what the track sends.
class Sink : public rtc::detail::PacketSink {
public:
    // Keeps the message itself and reports it as accepted. The lock is there because packets may
    // be sent from a thread other than the test's.
    bool sendPacket(const rtc::message_ptr& message) override
    {
        std::lock_guard lock(mutex);
        sent.push_back(message);
        return true;
    }
    void trackChanged() override {}
    size_t mtu() const override { return 1200; }
    std::mutex mutex;
    std::vector<rtc::message_ptr> sent;
};

TEST_F(Receiving, AttachedTrackIsTrimmedAnsweredAndReceived)
{
    // The offer lists VP8 as 96 and AV1 as 98 and is sendrecv, so attach() has both a codec to
    // remove and a direction to narrow.
    rtc::Description description(
        "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96 98\r\nc=IN IP4 0.0.0.0\r\n"
        "a=mid:v\r\na=sendrecv\r\na=rtpmap:96 VP8/90000\r\na=rtcp-fb:96 nack pli\r\na=rtpmap:98 AV1/90000\r\n",
        rtc::Description::Type::Offer);
    auto sink = std::make_shared<Sink>();
    std::shared_ptr<rtc::Track> track =
        rtc::detail::TrackAccess::make(*std::get<rtc::Description::Media*>(description.media(0)), sink);
    rtc::detail::TrackAccess::open(*track);

    // Built without make() and so without configure(): attach() alone has to supply the payload
    // types and the way back for RTCP.
    auto receiver = std::make_shared<VideoReceiver>("cam", [this](const std::string&, uint64_t generation, AVFrame* frame) {
        {
            std::lock_guard lock(mutex);
            shown.push_back({generation, frame->width, frame->height, frame->pts});
        }
        events.changed();
    });
    receiver->attach(track);
    EXPECT_EQ(track->description().payloadTypes(), (std::vector<int>{96}));
    EXPECT_EQ(track->description().direction(), rtc::Description::Direction::RecvOnly);
    ASSERT_TRUE(std::dynamic_pointer_cast<RecvFeedback>(track->getMediaHandler()));
    receiver->reset(3, true);
    for (const Bytes& packet : test::packetizeVp8(pictures, 100, kStreamSsrc))
        rtc::detail::TrackAccess::receive(*track, rtc::make_message(reinterpret_cast<const std::byte*>(packet.data()),
                                                                    packet.size()));
    ASSERT_TRUE(events.waitFor([&] { return shownCount() == pictures.size(); }));
    receiver->requestBitrate(20000000);
    {
        // Held for this check alone and released before stop(), so that a send still in progress
        // can finish.
        std::lock_guard lock(sink->mutex);
        EXPECT_TRUE(std::any_of(sink->sent.begin(), sink->sent.end(),
                                [](const rtc::message_ptr& m) { return uint8_t((*m)[1]) == 201; }));
    }
    receiver->stop();
    // Callbacks cleared: further packets reach nobody.
    const Bytes late = test::rtpPacket({.sequence = 9999, .ssrc = kStreamSsrc}, {0x90, 0x80, 0x80, 0, 1});
    rtc::detail::TrackAccess::receive(*track, rtc::make_message(reinterpret_cast<const std::byte*>(late.data()), late.size()));
    // Packetizing the same pictures again gives the number pushed above; the late packet must not
    // add to it.
    EXPECT_EQ(receiver->stats().packets, int64_t(test::packetizeVp8(pictures, 100, kStreamSsrc).size()));
}

}  // namespace
}  // namespace kvn::telemost
