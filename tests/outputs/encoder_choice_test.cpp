// Which encoders a config tries and how each is configured.
#include "outputs/encoder/audio_tracks.h"
#include "outputs/encoder/encoder_choice.h"
#include "outputs/encoder/encoder_options.h"
#include "outputs/encoder/frame_timeline.h"
#include "outputs/encoder/encoder_params.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvn::test {

using enc::VideoSpec;

namespace {

std::string option(const enc::EncoderOptions& options, const std::string& key)
{
    for (const auto& [k, v] : options.entries)
        if (k == key)
            return v;
    return "<unset>";
}

}  // namespace

TEST(EncoderChoiceTest, SoftwareFirstUnlessHardwareIsPreferred)
{
    const std::vector<std::string> software = enc::defaultEncoders("h264", false);
    ASSERT_FALSE(software.empty());
    EXPECT_EQ(software.front(), "libx264");
    const std::vector<std::string> hardware = enc::defaultEncoders("h264", true);
    ASSERT_FALSE(hardware.empty());
    EXPECT_TRUE(enc::isHardwareEncoder(hardware.front())) << hardware.front();
    // Only names this FFmpeg build has, and nothing for an unknown family.
    EXPECT_EQ(std::count(hardware.begin(), hardware.end(), "h264_amf"), 0);
    EXPECT_TRUE(enc::defaultEncoders("h263", true).empty());
    EXPECT_EQ(enc::defaultEncoders("wmv2", false).front(), "wmv2");
}

TEST(EncoderChoiceTest, HardwareNamesAreKnownBySuffix)
{
    for (const char* name : {"h264_nvenc", "hevc_qsv", "h264_amf", "h264_mf", "prores_videotoolbox", "av1_vaapi",
                             "h264_v4l2m2m"})
        EXPECT_TRUE(enc::isHardwareEncoder(name)) << name;
    for (const char* name : {"libx264", "mjpeg", "nvenc_h264x"})
        EXPECT_FALSE(enc::isHardwareEncoder(name)) << name;
    EXPECT_FALSE(enc::canOpenEncoder("h264_vaapi"));
    EXPECT_FALSE(enc::canOpenEncoder("no_such_encoder"));
    EXPECT_TRUE(enc::canOpenEncoder("libx264"));
}

TEST(EncoderChoiceTest, CaptureFormatFollowsTheCodecFamily)
{
    const std::pair<const char*, CaptureFormat> cases[] = {
        {"prores", CaptureFormat::Uyvy}, {"dnxhd", CaptureFormat::Uyvy}, {"mjpeg", CaptureFormat::Uyvy},
        {"rawvideo", CaptureFormat::Uyvy}, {"h264", CaptureFormat::Nv12}, {"mpeg2", CaptureFormat::Nv12},
        {"dvvideo", CaptureFormat::Nv12}};
    for (const auto& [codec, format] : cases) {
        VideoSpec config;
        config.codec = codec;
        EXPECT_EQ(config.captureFormat(), format) << codec;
    }
}

TEST(EncoderChoiceTest, GpuPicturesOnlyForNvencAtTheCapturedSize)
{
    enc::seedHardwareProbe(enc::HardwareEncoders{"h264_nvenc", "hevc_qsv"});
    VideoSpec config;
    EXPECT_TRUE(config.wantsGpuFrames());
    config.codec = "hevc";
    EXPECT_FALSE(config.wantsGpuFrames()) << "the probed HEVC encoder is not NVENC";
    config.encoders = {"no_such_encoder", "hevc_nvenc"};
    EXPECT_TRUE(config.wantsGpuFrames()) << "the first existing named encoder decides";
    config.codec = "h264";
    config.encoders = {"libx264"};
    EXPECT_FALSE(config.wantsGpuFrames());
    config.encoders.clear();
    VideoSpec cropped;
    cropped.cropX = 2;
    EXPECT_FALSE(cropped.wantsGpuFrames());
    VideoSpec scaled;
    scaled.captureWidth = 1280;
    EXPECT_FALSE(scaled.wantsGpuFrames());
    VideoSpec software;
    software.hardware = false;
    EXPECT_FALSE(software.wantsGpuFrames());
    enc::seedHardwareProbe(std::nullopt);
}

TEST(EncoderOptionsTest, GopFromSecondsAndRate)
{
    VideoSpec config;
    config.gopSeconds = 0;
    EXPECT_EQ(enc::gopFrames(config), 60);  // 2 s of 29.97
    config.fpsNum = 1;
    config.fpsDen = 1;
    config.gopSeconds = 0.4;
    EXPECT_EQ(enc::gopFrames(config), 1);
    config.fpsNum = 50;
    config.gopSeconds = 1;
    EXPECT_EQ(enc::gopFrames(config), 50);
}

TEST(EncoderOptionsTest, X264ParamsCombineConstantRateAndSceneCuts)
{
    struct Case {
        bool cbr, noSceneCut;
        const char* params;
    };
    const Case cases[] = {{true, true, "nal-hrd=cbr:force-cfr=1:scenecut=0"},
                          {false, true, "scenecut=0"},
                          {true, false, "nal-hrd=cbr:force-cfr=1"},
                          {false, false, "<unset>"}};
    for (const Case& c : cases) {
        VideoSpec config;
        config.noSceneCut = c.noSceneCut;
        EXPECT_EQ(option(enc::encoderOptions(config, "libx264", c.cbr), "x264-params"), c.params);
    }
    VideoSpec config;
    config.preset.clear();
    config.lowLatency = true;
    config.profile = "High";
    const enc::EncoderOptions options = enc::encoderOptions(config, "libx264", false);
    EXPECT_EQ(option(options, "preset"), "veryfast");
    EXPECT_EQ(option(options, "tune"), "zerolatency");
    EXPECT_EQ(option(options, "profile"), "high");
    EXPECT_EQ(option(options, "x264-params"), "cabac=1") << "the profile asked for, whatever the preset";
    config.profile = "baseline";
    config.noSceneCut = true;
    EXPECT_EQ(option(enc::encoderOptions(config, "libx264", false), "x264-params"), "scenecut=0");
}

TEST(EncoderOptionsTest, EachEncoderGetsItsOwnRow)
{
    VideoSpec prores;
    prores.codec = "prores";
    prores.proresProfile = "4444xq";
    EXPECT_EQ(enc::encoderOptions(prores, "prores_aw", false).profileNumber, 5);
    EXPECT_EQ(option(enc::encoderOptions(prores, "prores_videotoolbox", false), "profile"), "xq");
    prores.proresProfile = "unheard-of";
    EXPECT_EQ(enc::encoderOptions(prores, "prores", false).profileNumber, 2);
    EXPECT_EQ(option(enc::encoderOptions(prores, "prores_ks", false), "vendor"), "apl0");

    VideoSpec config;
    config.cbr = true;
    const enc::EncoderOptions nvenc = enc::encoderOptions(config, "h264_nvenc", true);
    EXPECT_EQ(option(nvenc, "rc"), "cbr");
    EXPECT_EQ(option(nvenc, "multipass"), "qres");
    EXPECT_EQ(option(nvenc, "spatial-aq"), "1");
    config.profile = "Baseline";
    EXPECT_EQ(option(enc::encoderOptions(config, "h264_amf", false), "profile"), "constrained_baseline");
    EXPECT_EQ(option(enc::encoderOptions(config, "hevc_videotoolbox", true), "constant_bit_rate"), "1");
    EXPECT_EQ(option(enc::encoderOptions(config, "libx265", false, enc::EncoderCpus{4, false}), "x265-params"),
              "log-level=error");
    EXPECT_TRUE(enc::encoderOptions(config, "h264_vaapi", false).vaapi);
    EXPECT_TRUE(enc::encoderOptions(config, "mpeg2video", false).mpeg2);
    EXPECT_TRUE(enc::encoderOptions(config, "unknown", false).entries.empty());
}

// Threads come from the processors the program may use; x265, whose pools
// would pin themselves to the whole machine, runs frame threads alone when
// that set is narrowed.
TEST(EncoderOptionsTest, ThreadsAndPoolsFollowTheCpuSet)
{
    struct Case {
        const char* encoder;
        int asked;  // the threads the video settings ask (0: automatic)
        bool lowLatency;
        enc::EncoderCpus cpus;
        int threads;
        const char* x265Params;
    };
    const Case cases[] = {
        {"libx264", 0, false, {2, true}, 3, "<unset>"},
        {"libx264", 0, false, {1, true}, 1, "<unset>"},
        {"libx264", 5, false, {2, true}, 5, "<unset>"},
        {"libx265", 0, false, {2, true}, 2, "log-level=error:pools=none"},
        {"libx265", 0, false, {12, true}, 12, "log-level=error:pools=none"},
        {"libx265", 0, true, {2, true}, 2, "log-level=error:pools=none"},
        {"libx265", 0, false, {15, false}, 15, "log-level=error"},
        {"mpeg2video", 0, false, {2, true}, 2, "<unset>"},
    };
    for (const Case& c : cases) {
        VideoSpec config;
        config.threads = c.asked;
        config.lowLatency = c.lowLatency;
        const enc::EncoderOptions options = enc::encoderOptions(config, c.encoder, false, c.cpus);
        EXPECT_EQ(options.threads, c.threads) << c.encoder << " on " << c.cpus.threads;
        EXPECT_EQ(option(options, "x265-params"), c.x265Params) << c.encoder << " on " << c.cpus.threads;
    }
}

// What x264 and x265 hold before they give a frame's packet (a lookahead,
// B-frames, a frame each frame thread) is what a killed take loses, times
// the spacing of the frames an encoder that falls behind takes: takes and
// streams alike hold none, whatever the rate, the preset and the threads.
TEST(EncoderOptionsTest, SoftwareEncodersHoldNoFrames)
{
    struct Case {
        int fps;
        const char* preset;
        int asked;
        bool lowLatency;
        int threads;  // x264's: slices
    };
    const Case cases[] = {
        {25, "veryfast", 0, false, 22}, {50, "medium", 0, false, 22}, {60, "ultrafast", 16, false, 16},
        {10, "veryfast", 0, true, 22},
    };
    for (const Case& c : cases) {
        VideoSpec config;
        config.fpsNum = c.fps;
        config.fpsDen = 1;
        config.preset = c.preset;
        config.threads = c.asked;
        config.lowLatency = c.lowLatency;
        const enc::EncoderCpus cpus{15, false};
        const enc::EncoderOptions x264 = enc::encoderOptions(config, "libx264", false, cpus);
        EXPECT_EQ(option(x264, "tune"), "zerolatency") << c.fps << " " << c.preset;
        EXPECT_EQ(x264.threads, c.threads) << c.fps << " " << c.preset;
        EXPECT_EQ(option(x264, "x264-params"), "<unset>") << c.fps << " " << c.preset;
        const enc::EncoderOptions x265 = enc::encoderOptions(config, "libx265", false, cpus);
        EXPECT_EQ(option(x265, "tune"), "zerolatency") << c.fps << " " << c.preset;
        EXPECT_EQ(option(x265, "x265-params"), "log-level=error") << c.fps << " " << c.preset;
    }
}

TEST(FrameTimelineTest, RenderCadencesBecomeSteadyFrameNumbers)
{
    // 60 pictures a second into 30 frames: every other one skipped, every number filled.
    enc::FrameTimeline fast;
    std::int64_t encoded = 0;
    for (int i = 0; i < 120; ++i) {
        const auto placement = fast.place(i * 0.5);
        if (placement.encode)
            fast.commit(placement.frame);
        encoded += placement.encode;
    }
    EXPECT_EQ(encoded, 61);  // numbers 0 to 60 for pictures at 0 to 59.5
    EXPECT_EQ(fast.lastFrame() + 1, encoded);
    EXPECT_NEAR(fast.averageStep(), 0.5, 0.01);

    // One missing picture at the output rate: the next takes n + 2, one number unfilled.
    enc::FrameTimeline gap;
    encoded = 0;
    for (int i = 0; i < 30; ++i) {
        if (i == 12)
            continue;
        const auto placement = gap.place(i);
        if (placement.encode)
            gap.commit(placement.frame);
        encoded += placement.encode;
    }
    EXPECT_EQ(gap.lastFrame(), 29);
    EXPECT_EQ(gap.lastFrame() + 1 - encoded, 1);

    // Jitter of 0.4 frames re-phases instead of making a duplicate or a gap.
    enc::FrameTimeline jitter;
    std::vector<std::int64_t> frames;
    for (int i = 0; i < 10; ++i) {
        const auto placement = jitter.place(i + (i >= 5 ? 0.45 : 0.0));
        ASSERT_TRUE(placement.encode) << i;
        jitter.commit(placement.frame);
        frames.push_back(placement.frame);
    }
    EXPECT_EQ(frames.back(), 9);
}

TEST(AudioTracksTest, ChannelModesLayTheTapOutAsTracks)
{
    EXPECT_EQ(enc::trackLayouts(8, 0).size(), 4u);
    EXPECT_EQ(enc::trackLayouts(8, 0)[3].firstChannel, 6);
    EXPECT_EQ(enc::trackLayouts(1, 0).size(), 1u);
    EXPECT_EQ(enc::trackLayouts(8, 1).size(), 1u);
    EXPECT_EQ(enc::trackLayouts(6, 2).front().channels, 6);

    const float eight[8] = {1, 2, 4, 8, 16, 32, 64, 128};
    const enc::TrackLayout folded{0, 2};
    EXPECT_EQ(enc::trackSample(eight, 8, 1, folded, 0), 1 + 4 + 16 + 64);
    EXPECT_EQ(enc::trackSample(eight, 8, 1, folded, 1), 2 + 8 + 32 + 128);
    const float one[1] = {0.25f};
    EXPECT_EQ(enc::trackSample(one, 1, 1, folded, 0), 0.25f);
    EXPECT_EQ(enc::trackSample(one, 1, 1, folded, 1), 0.25f) << "past the last channel reads the last";
    EXPECT_EQ(enc::trackSample(one, 1, 0, enc::TrackLayout{0, 2}, 1), 0.0f) << "a missing channel is silent";
}

TEST(AudioTracksTest, OffsetAndLatenessPlaceTheFirstSample)
{
    EXPECT_EQ(enc::audioStartOffset(100, 0, 0), 4800);
    EXPECT_EQ(enc::audioStartOffset(-50, 0, 0), -2400);
    EXPECT_EQ(enc::audioStartOffset(0, 20'000, 0), 960) << "the clock started 20 ms after the first picture";
    EXPECT_EQ(enc::audioStartOffset(-50, 20'000, 0), -1440);
    EXPECT_EQ(enc::audioStartOffset(0, 3'600'000'000, 0), 480000) << "an hour late is held to 10 s";
}

}  // namespace kvn::test
