// Opus in, 48 kHz stereo float out, on the pushing thread; the resampler
// that follows a stream whose format changes; an attached track.
#include "meetings/media/audio_receiver.h"
#include "meetings/media/opus_decoder.h"
#include "opus_stream.h"
#include "platform/rtc/impl/track_state.h"
#include "rtp_builder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <thread>

namespace kvn::telemost {
namespace {

using Bytes = std::vector<uint8_t>;

// The callback checks the thread id on each call and the tone is measured from the collected
// samples, so decoding has to finish inside push for the counts below to hold without any waiting.
TEST(AudioReceiver, DecodesOpusOnThePushingThread)
{
    const std::vector<Bytes> packets = test::opusPackets(50, 440, 0.5);
    // The stream helper returns no packets when the libopus encoder is absent or will not open, so
    // the test is skipped rather than failed.
    if (packets.empty())
        GTEST_SKIP() << "no libopus";
    std::vector<float> heard;
    const std::thread::id caller = std::this_thread::get_id();
    auto receiver = std::make_shared<AudioReceiver>("guest", [&](const std::string& name, const float* s, size_t frames) {
        EXPECT_EQ(name, "guest");
        EXPECT_EQ(std::this_thread::get_id(), caller);
        // Samples are interleaved stereo and frames counts left/right pairs, so each call brings 2
        // * frames floats.
        heard.insert(heard.end(), s, s + 2 * frames);
    });
    receiver->configure(PayloadMap{{{111, "opus"}}, {}});
    for (const Bytes& packet : packets)
        receiver->push(packet.data(), packet.size());
    EXPECT_EQ(receiver->packets(), int64_t(packets.size()));
    EXPECT_EQ(heard.size(), 2u * 960 * packets.size());
    // Leaves out the first 4800 frames (100 ms, five packets), where the codec is still settling
    // and could upset the zero-crossing count. Of 50 packets, 45 remain: 43200 frames.
    const std::vector<float> settled(heard.begin() + 2 * 4800, heard.end());
    EXPECT_NEAR(test::toneHz(settled), 440, 5);

    // An empty payload, a foreign type and anything after stop are not counted.
    const Bytes empty = test::rtpPacket({.payloadType = 111, .sequence = 999}, {});
    const Bytes foreign = test::rtpPacket({.payloadType = 0, .sequence = 1000}, {1, 2, 3});
    for (const Bytes* packet : {&empty, &foreign})
        receiver->push(packet->data(), packet->size());
    // The second stop has to be harmless, and the push after it must leave the packet count as it
    // was.
    receiver->stop();
    receiver->stop();
    receiver->push(packets[0].data(), packets[0].size());
    EXPECT_EQ(receiver->packets(), int64_t(packets.size()));
}

// Returns a silent frame that the caller frees with av_frame_free. Format, sample count and
// channel layout must be set before av_frame_get_buffer, which sizes the planes from them.
AVFrame* soundFrame(AVSampleFormat format, int rate, int channels, int samples)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    av_channel_layout_default(&frame->ch_layout, channels);
    av_frame_get_buffer(frame, 0);
    // A planar format has one plane per channel and a packed one a single plane, each linesize[0]
    // bytes long. Stereo FLTP therefore clears two planes, mono S16 one.
    for (int plane = 0; plane < 8 && frame->extended_data[plane]; ++plane)
        std::fill_n(frame->extended_data[plane], frame->linesize[0], uint8_t(0));
    return frame;
}

TEST(SoundConverter, NewResamplerWhenTheStreamChanges)
{
    SoundConverter converter;
    std::vector<float> out;
    AVFrame* stereo = soundFrame(AV_SAMPLE_FMT_FLTP, 48000, 2, 960);
    AVFrame* mono = soundFrame(AV_SAMPLE_FMT_S16, 24000, 1, 480);
    EXPECT_EQ(converter.convert(*stereo, out), 960u);
    EXPECT_EQ(converter.convert(*stereo, out), 960u);
    EXPECT_EQ(converter.resamplers(), 1);
    // 480 frames at 24 kHz last 20 ms, or 960 frames at 48 kHz, but a new resampler may hold some
    // back in its filter, so no exact count is asked for.
    EXPECT_GT(converter.convert(*mono, out), 0u);  // rate and channels changed
    EXPECT_EQ(converter.resamplers(), 2);
    EXPECT_GE(out.size(), 2u * 900);
    av_frame_free(&stereo);
    av_frame_free(&mono);
}

class NullSink : public rtc::detail::PacketSink {
public:
    bool sendPacket(const rtc::message_ptr&) override { return true; }
    void trackChanged() override {}
    size_t mtu() const override { return 1200; }
};

TEST(AudioReceiver, AttachedTrackKeepsOpusAlone)
{
    const std::vector<Bytes> packets = test::opusPackets(5, 440, 0.5);
    if (packets.empty())
        GTEST_SKIP() << "no libopus";
    rtc::Description description(
        "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111 126\r\nc=IN IP4 0.0.0.0\r\n"
        "a=mid:a\r\na=sendrecv\r\na=rtpmap:111 opus/48000/2\r\na=rtpmap:126 telephone-event/8000\r\n",
        rtc::Description::Type::Offer);
    auto sink = std::make_shared<NullSink>();
    // The track runs on a sink that accepts and drops what is sent, so no network is involved.
    auto track = rtc::detail::TrackAccess::make(*std::get<rtc::Description::Media*>(description.media(0)), sink);
    rtc::detail::TrackAccess::open(*track);
    size_t frames = 0;
    auto receiver = std::make_shared<AudioReceiver>("guest", [&](const std::string&, const float*, size_t n) { frames += n; });
    receiver->attach(track);
    EXPECT_EQ(track->description().payloadTypes(), (std::vector<int>{111}));
    // The packets enter through the track, not through push, so the frame count shows that attach
    // connected the two: 5 packets give 4800 frames.
    for (const Bytes& packet : packets)
        rtc::detail::TrackAccess::receive(
            *track, rtc::make_message(reinterpret_cast<const std::byte*>(packet.data()), packet.size()));
    EXPECT_EQ(frames, 960u * packets.size());
    receiver->stop();
}

}  // namespace
}  // namespace kvn::telemost
