// The video sender on an in-process track: what reaches the wire, key
// frames on request and their spacing, the pending slot, the rate and
// size rules, and the pictures it refuses.
#include "meetings/media/video_sender.h"
#include "event_wait.h"
#include "manual_clock.h"
#include "sender_track.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kvn::telemost {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int64_t kFrameUs = 33333;

Nv12Picture colour(int width, int height, int64_t timestampUs, uint8_t luma = 150)
{
    Nv12Picture picture{std::vector<uint8_t>(size_t(width) * height * 3 / 2, 128), width, height, timestampUs};
    std::fill(picture.pixels.begin(), picture.pixels.begin() + long(width) * height, luma);
    return picture;
}

// The RTP packets' frames: (timestamp, key) per frame in order, VP8's
// inverse key flag read from the first packet of each.
std::vector<std::pair<uint32_t, bool>> vp8Frames(const std::vector<Bytes>& packets)
{
    std::vector<std::pair<uint32_t, bool>> frames;
    for (const Bytes& p : packets) {
        RtpInfo info;
        if (!parseRtp(p.data(), p.size(), info) || info.payloadLength < 5 || !(info.payload[0] & 0x10))
            continue;
        frames.push_back({info.timestamp, (info.payload[4] & 0x01) == 0});
    }
    return frames;
}

bool h264HasIdr(const Bytes& p)
{
    RtpInfo info;
    if (!parseRtp(p.data(), p.size(), info) || info.payloadLength < 2)
        return false;
    const int type = info.payload[0] & 0x1F;
    if (type == 5)
        return true;
    if (type == 28)
        return (info.payload[1] & 0x1F) == 5;
    if (type == 24)
        for (size_t at = 1; at + 2 < info.payloadLength;) {
            const size_t size = size_t(info.payload[at]) << 8 | info.payload[at + 1];
            if ((info.payload[at + 2] & 0x1F) == 5)
                return true;
            at += 2 + size;
        }
    return false;
}

class Sending : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!avcodec_find_encoder_by_name("libvpx") || !avcodec_find_encoder_by_name("libx264"))
            GTEST_SKIP() << "no libvpx or libx264";
    }
    void pushAndWait(VideoSender& sender, Nv12Picture picture, int64_t frames)
    {
        sender.push(std::move(picture));
        ASSERT_TRUE(events.waitFor([&] { return sender.stats().frames >= frames; })) << frames;
    }
    // libx264's frame threads hold a few pictures back: new pictures (a
    // frame apart from `t` on) until `done`.
    template <typename Done>
    void feedUntil(VideoSender& sender, int64_t& t, Done done, int width = 320, int height = 180)
    {
        ASSERT_TRUE(events.waitFor([&] {
            sender.push(colour(width, height, t += kFrameUs));
            return done();
        })) << "fed until " << t;
    }
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::shared_ptr<test::WireSink> sink = std::make_shared<test::WireSink>();
    std::shared_ptr<rtc::Track> track = test::openTrack(sink, "video");
    test::Events events;
};

TEST_F(Sending, FirstFrameIsKeyAndOnlyTheNewestPendingOneIsEncoded)
{
    VideoSender sender(clock);
    EXPECT_EQ(sender.ssrc & 1u, 1u);
    sender.push(colour(320, 180, 1000, 40));
    sender.push(colour(320, 180, 1000 + kFrameUs, 200));  // before the thread runs: the first is lost
    sender.attach(track, 96, false, {});
    ASSERT_TRUE(events.waitFor([&] { return sender.stats().frames == 1; }));
    const VideoSender::Stats stats = sender.stats();
    EXPECT_EQ(stats.encoder, "libvpx VP8");
    EXPECT_EQ(stats.width, 320);
    EXPECT_EQ(stats.kbps, 1500);
    const std::vector<Bytes> packets = sink->rtpPackets();
    ASSERT_FALSE(packets.empty());
    const auto frames = vp8Frames(packets);
    ASSERT_EQ(frames.size(), 1u);  // frames count encoded frames, not packets
    EXPECT_TRUE(frames[0].second);
    RtpInfo info;
    ASSERT_TRUE(parseRtp(packets.back().data(), packets.back().size(), info));
    EXPECT_EQ(info.ssrc, sender.ssrc);
    EXPECT_EQ(info.payloadType, 96);
    EXPECT_TRUE(info.marker);
}

TEST_F(Sending, KeyFramesOnRequestFiveHundredMsApart)
{
    VideoSender sender(clock);
    sender.attach(track, 96, false, {});
    int64_t t = 1000;
    pushAndWait(sender, colour(320, 180, t), 1);  // forced: the first
    clock->advance(100000);
    Bytes pli{0x81, 0xCE, 0x00, 0x02, 0, 0, 0, 1};
    for (int shift = 24; shift >= 0; shift -= 8)
        pli.push_back(uint8_t(sender.ssrc >> shift));
    test::deliverRtcp(*track, pli);
    EXPECT_EQ(sender.stats().plis, 1);
    EXPECT_TRUE(sender.keyframeRequested.load());
    pushAndWait(sender, colour(320, 180, t += kFrameUs), 2);  // 100 ms after: waits
    clock->advance(300000);
    pushAndWait(sender, colour(320, 180, t += kFrameUs), 3);  // 400 ms: still waits
    clock->advance(100000);
    pushAndWait(sender, colour(320, 180, t += kFrameUs), 4);  // 500 ms: key
    // A full intra request (RFC 5104) asks the same.
    Bytes fir{0x84, 0xCE, 0x00, 0x04, 0, 0, 0, 1, 0, 0, 0, 0};
    for (int shift = 24; shift >= 0; shift -= 8)
        fir.push_back(uint8_t(sender.ssrc >> shift));
    fir.insert(fir.end(), {1, 0, 0, 0});
    test::deliverRtcp(*track, fir);
    EXPECT_EQ(sender.stats().plis, 2);
    clock->advance(600000);
    pushAndWait(sender, colour(320, 180, t += kFrameUs), 5);  // 600 ms later: with the next picture
    std::vector<bool> keys;
    for (const auto& [timestamp, key] : vp8Frames(sink->rtpPackets()))
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<bool>{true, false, false, true, true}));
    const auto frames = vp8Frames(sink->rtpPackets());
    EXPECT_EQ(frames[1].first - frames[0].first, uint32_t(kFrameUs * 9 / 100));  // 90 kHz from capture times
}

TEST_F(Sending, TargetChangeReopensWithAKeyFrame)
{
    VideoSender sender(clock);
    sender.attach(track, 102, true, {});
    int64_t t = 1000;
    feedUntil(sender, t, [&] { return sender.stats().frames >= 2; });
    EXPECT_EQ(sender.stats().encoder, "libx264 H.264");
    clock->advance(600000);
    const size_t before = sink->rtpPackets().size();
    sender.targetKbps = 800;
    feedUntil(sender, t, [&] {
        const std::vector<Bytes> after = sink->rtpPackets();
        return std::any_of(after.begin() + long(before), after.end(), h264HasIdr);
    });
    EXPECT_EQ(sender.stats().kbps, 800);
}

TEST_F(Sending, PixelBudgetAndRefusedPictures)
{
    VideoSender sender(clock);
    sender.maxPixels = 230400;
    sender.attach(track, 96, false, {});
    pushAndWait(sender, colour(1280, 720, 1000), 1);
    EXPECT_EQ(sender.stats().width, 640);
    EXPECT_EQ(sender.stats().height, 360);

    sender.keyframeRequested = false;
    sender.push(colour(640, 8, 2000));  // 8 pixels high: never encoded, a key frame asked for
    ASSERT_TRUE(events.waitFor([&] { return sender.keyframeRequested.load(); }));
    sender.keyframeRequested = false;
    sender.sending = false;  // muted: dropped, and the next one sent is a key frame
    sender.push(colour(640, 360, 3000));
    ASSERT_TRUE(events.waitFor([&] { return sender.keyframeRequested.load(); }));
    sender.sending = true;
    Nv12Picture cut = colour(640, 360, 4000);
    cut.pixels.resize(1000);  // short buffer: dropped (or replaced by the next)
    sender.push(std::move(cut));
    clock->advance(600000);  // past the last forced key frame's 500 ms
    pushAndWait(sender, colour(640, 360, 5000), 2);
    EXPECT_EQ(sender.stats().frames, 2);
    const auto frames = vp8Frames(sink->rtpPackets());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1].second);
}

QStringList warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

// Once, in the words of the service the sender serves.
TEST_F(Sending, EncoderThatCannotOpenWarnsOnce)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    {
        VideoSender sender("Teams", clock);
        sender.attach(track, 102, true, {});
        for (int i = 0; i < 3; ++i) {
            sender.push(colour(17, 17, 1000 + i * kFrameUs));  // odd sizes: no H.264 encoder opens
            ASSERT_TRUE(events.waitFor([&] { return warnings.size() >= 1; }));
        }
        int64_t t = 9000000;
        feedUntil(sender, t, [&] { return sender.stats().frames >= 1; });
    }
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.filter(QStringLiteral("Teams: camera encoder: ")).size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.filter(QStringLiteral("Telemost")).isEmpty());
}

TEST_F(Sending, LossReportsCutTheRate)
{
    VideoSender sender(clock);
    sender.attach(track, 96, false, {});
    int64_t t = 1000;
    pushAndWait(sender, colour(320, 180, t), 1);
    Bytes rr{0x81, 0xC9, 0x00, 0x07, 0, 0, 0, 1};
    for (int shift = 24; shift >= 0; shift -= 8)
        rr.push_back(uint8_t(sender.ssrc >> shift));
    rr.push_back(51);  // 19 %
    rr.insert(rr.end(), 19, 0);
    clock->advance(10000);
    test::deliverRtcp(*track, rr);
    pushAndWait(sender, colour(320, 180, t += kFrameUs), 2);
    EXPECT_EQ(sender.stats().loss, 19);
    EXPECT_EQ(sender.stats().kbps, 1500);  // 1275 is too small a step to reopen for
    clock->advance(1100000);
    test::deliverRtcp(*track, rr);
    pushAndWait(sender, colour(320, 180, t += kFrameUs), 3);
    clock->advance(2000000);  // 3 s after the opening: 1083 reopens
    pushAndWait(sender, colour(320, 180, t += kFrameUs), 4);
    EXPECT_EQ(sender.stats().kbps, 1083);
}

TEST_F(Sending, StopIsFinalAndAttachAfterItStartsNothing)
{
    auto sender = std::make_unique<VideoSender>(clock);
    sender->stop();
    sender->stop();
    sender->attach(track, 96, false, {});
    sender->push(colour(320, 180, 1000));
    EXPECT_EQ(track->getMediaHandler(), nullptr);
    sender.reset();  // nothing to join, nothing left running
    EXPECT_TRUE(sink->rtpPackets().empty());
    EXPECT_FALSE(track->isClosed());

    VideoSender attached(clock);
    attached.attach(track, 96, false, {});
    attached.stop();
    EXPECT_TRUE(track->isClosed());
}

}  // namespace
}  // namespace kvn::telemost
