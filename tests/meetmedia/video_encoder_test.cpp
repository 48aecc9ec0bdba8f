// The sender's encoders: what each opener sets, the H.264 order, the
// NV12 copy into planar frames, and a live VP8 rate change taking hold.
#include "meetings/media/video_encoder.h"
#include "platform/cpu_times.h"
#include "support/held_cores.h"

#include <gtest/gtest.h>

#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace kvn::telemost {
namespace {

TEST(VideoEncoderSettings, TablesAndRules)
{
    EXPECT_EQ(vp8Options(1280, 720).at("cpu-used"), "8");
    EXPECT_EQ(vp8Options(960, 540).at("cpu-used"), "6");
    EXPECT_EQ(vp8Options(640, 360).at("deadline"), "realtime");
    EXPECT_EQ(rateBufferBits(100), 64000);
    EXPECT_EQ(rateBufferBits(1500), 750000);
    std::vector<std::string> order;
    for (const H264Candidate& candidate : h264Candidates())
        order.push_back(candidate.encoder);
    EXPECT_EQ(order, (std::vector<std::string>{"libx264", "h264_videotoolbox", "h264_nvenc", "h264_qsv", "h264_amf",
                                               "h264_mf", "libopenh264"}));
}

TEST(VideoEncoder, OpenersNameWhatOpened)
{
    VideoEncoder encoder;
    std::string error;
    if (!avcodec_find_encoder_by_name("libvpx") || !avcodec_find_encoder_by_name("libx264"))
        GTEST_SKIP() << "no libvpx or libx264";
    ASSERT_TRUE(openVp8Encoder(encoder, 640, 360, 30, 800, error)) << error;
    EXPECT_EQ(encoder.name, "libvpx VP8");
    EXPECT_TRUE(encoder.fixedRate);  // see LibvpxKeepsItsRate
    EXPECT_EQ(encoder.context->gop_size, 3000);
    EXPECT_EQ(encoder.context->rc_min_rate, 800000);
    EXPECT_EQ(encoder.context->thread_count, 1);  // its threads spin for each other
    EXPECT_EQ(encoder.context->time_base.den, 90000);
    ASSERT_TRUE(openH264Encoder(encoder, 640, 360, 30, 800, error)) << error;  // libx264 comes first
    EXPECT_EQ(encoder.name, "libx264 H.264");
    EXPECT_FALSE(encoder.nv12Input);
    EXPECT_TRUE(encoder.fixedRate);
    EXPECT_EQ(encoder.lastPts, -1);
    encoder.close();
    EXPECT_FALSE(encoder.isOpen());
    // An odd size libvpx refuses: the error names it, the record stays closed.
    EXPECT_FALSE(openVp8Encoder(encoder, 0, 0, 30, 800, error));
    EXPECT_EQ(error.rfind("libvpx: ", 0), 0u) << error;
    EXPECT_FALSE(encoder.isOpen());
}

// Held to two cores (as in a container or under taskset), the H.264
// encoder slices each picture among two threads, and never among more
// than kMostSliceThreads however many the machine has.
TEST(VideoEncoder, ThreadsFollowTheCoresThisProcessMayUse)
{
    if (!avcodec_find_encoder_by_name("libx264"))
        GTEST_SKIP() << "no libx264";
    const auto threadsOpened = [] {
        VideoEncoder encoder;
        std::string error;
        EXPECT_TRUE(openH264Encoder(encoder, 640, 360, 30, 800, error)) << error;
        return encoder.isOpen() ? encoder.context->thread_count : -1;
    };
    EXPECT_EQ(threadsOpened(), std::min(usableThreads(), kMostSliceThreads));
    int before = 0;
    {
        kvn::test::HeldCores two(2);
        ASSERT_TRUE(two.held());
        before = two.coresBefore();
        EXPECT_EQ(usableThreads(), two.cores());
        EXPECT_EQ(threadsOpened(), 2);
    }
    EXPECT_EQ(usableThreads(), before);
}

// The latency setting is libx264's: frame threads hold pictures back
// (throughput), sliced threads give each picture's frame at once; the
// meetings' x264-params follow it, and their encoder, like the calls', is
// the sliced one.
TEST(VideoEncoder, LatencyDecidesWhatWaitsInTheEncoder)
{
    if (!avcodec_find_encoder_by_name("libx264"))
        GTEST_SKIP() << "no libx264";
    EXPECT_EQ(x264Params("repeat-headers=1:sliced-threads=0:nal-hrd=none", EncoderLatency::Sliced),
              "repeat-headers=1:sliced-threads=1:nal-hrd=none");
    EXPECT_EQ(x264Params("repeat-headers=1", EncoderLatency::FrameThreads), "repeat-headers=1:sliced-threads=0");
    EXPECT_EQ(x264Params("", EncoderLatency::Sliced), "sliced-threads=1");
    // Pictures sent before the first frame comes out.
    const auto held = [](EncoderLatency latency) {
        VideoEncoder encoder;
        std::string error;
        const EncoderSettings settings{.gopSeconds = 10, .minKeySeconds = 0, .threads = 4, .latency = latency};
        std::vector<H264Candidate> x264;
        for (const H264Candidate& candidate : h264Candidates())
            if (std::string(candidate.encoder) == "libx264")
                x264.push_back(candidate);
        EXPECT_EQ(openFirstEncoder(encoder, x264, settings, 640, 360, 30, 800, error), OpenOutcome::Opened) << error;
        if (!encoder.isOpen())
            return -1;
        EXPECT_EQ(encoder.context->thread_count, 4);
        Nv12Picture picture{std::vector<uint8_t>(640 * 360 * 3 / 2, 100), 640, 360, 0};
        for (int n = 0; n < 20; ++n) {
            fillEncoderFrame(encoder, picture);
            encoder.frame->pts = n * 3000;
            avcodec_send_frame(encoder.context, encoder.frame);
            if (avcodec_receive_packet(encoder.context, encoder.packet) == 0)
                return n;
        }
        return 20;
    };
    EXPECT_EQ(held(EncoderLatency::Sliced), 0);
    EXPECT_GE(held(EncoderLatency::FrameThreads), 2);
    EXPECT_EQ(meetingEncoderSettings().latency, EncoderLatency::Sliced);
}

TEST(VideoEncoder, Nv12IntoPlanarFrame)
{
    VideoEncoder encoder;
    std::string error;
    if (!openVp8Encoder(encoder, 32, 32, 30, 300, error))
        GTEST_SKIP() << error;
    Nv12Picture picture{std::vector<uint8_t>(32 * 32 * 3 / 2, 16), 32, 32, 0};
    uint8_t* chroma = picture.pixels.data() + 32 * 32;
    for (int x = 0; x < 32; x += 2) {
        chroma[x] = uint8_t(100 + x);     // U
        chroma[x + 1] = uint8_t(200 - x);  // V
    }
    ASSERT_TRUE(fillEncoderFrame(encoder, picture));
    EXPECT_EQ(encoder.frame->data[1][0], 100);  // U0
    EXPECT_EQ(encoder.frame->data[1][1], 102);  // U1
    EXPECT_EQ(encoder.frame->data[2][0], 200);  // V0
    EXPECT_EQ(encoder.frame->data[2][1], 198);  // V1
    EXPECT_EQ(encoder.frame->data[0][31], 16);
    picture.pixels.resize(32 * 32);  // short: no chroma
    EXPECT_FALSE(fillEncoderFrame(encoder, picture));
}

// Bytes of `count` encoded frames of a moving picture with some grain.
int64_t encodedBytes(VideoEncoder& encoder, int count, int64_t& pts)
{
    int64_t bytes = 0;
    std::mt19937 noise(uint32_t(pts + 1));
    Nv12Picture picture{std::vector<uint8_t>(size_t(encoder.width) * encoder.height * 3 / 2), encoder.width,
                        encoder.height, 0};
    for (int i = 0; i < count; ++i, ++pts) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                picture.pixels[size_t(y * picture.width + x)] =
                    uint8_t(((x + 3 * pts) ^ (y + 2 * pts)) * 2 + int64_t(noise() % 4));
        fillEncoderFrame(encoder, picture);
        encoder.frame->pts = pts * 3000;
        avcodec_send_frame(encoder.context, encoder.frame);
        while (avcodec_receive_packet(encoder.context, encoder.packet) == 0) {
            bytes += encoder.packet->size;
            av_packet_unref(encoder.packet);
        }
    }
    return bytes;
}

// Why VP8 reopens on a new rate here: FFmpeg's libvpx wrapper ignores a
// bit rate changed on the open encoder. Should a new FFmpeg take it, this
// fails, and VP8 can change its rate live again (kLibvpxTakesLiveRate).
TEST(VideoEncoder, LibvpxKeepsItsRate)
{
    VideoEncoder encoder;
    std::string error;
    if (!openVp8Encoder(encoder, 320, 180, 30, 1500, error))
        GTEST_SKIP() << error;
    int64_t pts = 0;
    encodedBytes(encoder, 30, pts);
    const int64_t high = encodedBytes(encoder, 60, pts);
    setLiveRate(encoder, 150);
    encodedBytes(encoder, 30, pts);
    const int64_t low = encodedBytes(encoder, 60, pts);
    EXPECT_EQ(encoder.kbps, 150);
    EXPECT_GT(low * 2, high) << "1500 kbit/s: " << high << " bytes, then 150 kbit/s: " << low;
    // Reopened at 150 kbit/s it does keep the new rate.
    ASSERT_TRUE(openVp8Encoder(encoder, 320, 180, 30, 150, error));
    encodedBytes(encoder, 30, pts);
    EXPECT_LT(encodedBytes(encoder, 60, pts) * 3, high);
}

}  // namespace
}  // namespace kvn::telemost
