// The Teams input's source: its first card, the measured rate, the sound
// ring's pre-fill, and the conversion of decoded pictures.
#include "audio/audio_ring.h"
#include "meetings/teams/teams_module.h"
#include "model/input_state.h"
#include "sources/video_frame.h"

#include <QImage>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace kvn::teams {
namespace {

// onInfo is set before start(), because the start itself sends a report that the tests count. The
// callback keeps the raw `reports` pointer, so the vector must outlive the source; the tests
// declare it first.
std::unique_ptr<TeamsSource> source(const char* key, std::vector<SourceInfo>* reports)
{
    InputState input;
    input.key = key;
    input.type = "Teams";
    auto made = std::make_unique<TeamsSource>(input);
    made->onInfo = [reports](const SourceInfo& info) { reports->push_back(info); };
    made->start();
    return made;
}

FramePtr picture(int width, int height)
{
    auto frame = VideoFrame::create();
    frame->width = width;
    frame->height = height;
    return frame;
}

TEST(TeamsSourcePictures, ReportsSizeThenTheMeasuredRate)
{
    const struct {
        double interval;  // ms between pictures
        double reported;
    } cases[] = {{1000.0 / 29.97, 29.97}, {1000.0 / 27, 27}};
    for (const auto& c : cases) {
        std::vector<SourceInfo> reports;
        auto input = source("rate", &reports);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].fps, 30) << "the start: 1280 x 720 at 30";
        double now = 10000;
        input->showFrame(picture(640, 360), std::int64_t(now));
        ASSERT_EQ(reports.size(), 2u) << "a new size at once";
        EXPECT_EQ(reports[1].width, 640);
        EXPECT_EQ(reports[1].fps, 30) << "no rate measured yet";
        // `now` keeps its fraction and the argument alone is cut to whole milliseconds, so at
        // 29.97 a second the source sees gaps of 33 and 34 ms without the error adding up.
        for (int i = 1; i < 19; ++i)
            input->showFrame(picture(640, 360), std::int64_t(now += c.interval));
        EXPECT_EQ(reports.size(), 2u) << "19 arrivals measure nothing";
        // Stops at the third report, so `now` is then the time of the picture that caused it; the
        // bound of 60 ends the loop if none comes. At 29.97 a second the 30th gap is the first
        // past the full second: 30 x 33.37 = 1001 ms.
        for (int i = 0; i < 60 && reports.size() == 2; ++i)
            input->showFrame(picture(640, 360), std::int64_t(now += c.interval));
        ASSERT_EQ(reports.size(), 3u);
        // An exact comparison although the arrivals are whole milliseconds: the source has to
        // settle on the nominal rate, not pass on a raw average.
        EXPECT_EQ(reports[2].fps, c.reported);
        EXPECT_GT(now - 10000, 1000) << "not before a second after the last report";
    }
}

TEST(TeamsSourceSound, TopsUpToFortyMilliseconds)
{
    std::vector<SourceInfo> reports;
    auto input = source("sound", &reports);
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&input->audio);
    ASSERT_TRUE(ring);
    // 480 frames of two interleaved channels, 10 ms of sound; the ring counts frames, not floats.
    const std::vector<float> block(480 * 2, 0.5f);
    input->pushMeetingAudio(block.data(), 480);
    EXPECT_EQ(ring->available(), 1920u + 480u) << "an empty ring: 40 ms of silence first";
    input->pushMeetingAudio(block.data(), 480);
    EXPECT_EQ(ring->available(), 1920u + 960u) << "more than 10 ms waiting: no silence";
    std::vector<float> out(2500 * 2);
    ring->read(out.data(), 2500);  // 380 frames left: below 10 ms
    // 380 frames are waiting, so 1540 of silence bring them to 1920 and the block makes 2400;
    // without the top-up it would be 860.
    input->pushMeetingAudio(block.data(), 480);
    EXPECT_EQ(ring->available(), 1920u + 480u) << "topped up to 40 ms before the block";
}

// The caller owns the frame and frees it with av_frame_free. Format and size must be set before
// av_frame_get_buffer, which lays out the planes from them. EXPECT is used because ASSERT cannot
// stand in a function that returns a value.
AVFrame* decoded(AVPixelFormat format, int width, int height)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
    return frame;
}

TEST(TeamsSourcePictures, DecodedPicturesAsFrames)
{
    AVFrame* planar = decoded(AV_PIX_FMT_YUV420P, 64, 32);
    const FramePtr wrapped = meeting::toFrame(planar);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->format, I420);
    EXPECT_EQ(wrapped->planes[0], planar->data[0]) << "4:2:0 planar without a copy";

    // Layouts the compositor takes stay the decoder's; a picture stored
    // bottom up is copied.
    const struct {
        AVPixelFormat format;
        bool flipped;
        PixFmt expected;
    } converted[] = {{AV_PIX_FMT_YUV420P10LE, false, YuvPlanar},
                     {AV_PIX_FMT_YUV422P, false, YuvPlanar},
                     {AV_PIX_FMT_RGB24, false, Nv12},
                     {AV_PIX_FMT_YUV420P, true, Nv12}};
    for (const auto& c : converted) {
        AVFrame* frame = decoded(c.format, 64, 32);
        if (c.flipped)
            for (int p = 0; p < 3; ++p) {
                const int rows = p == 0 ? frame->height : frame->height / 2;
                // Points the plane at its last row and makes the stride negative, which is how a
                // bottom-up picture is described: with 32 rows luma moves 31 strides, and chroma
                // with its 16 rows moves 15.
                frame->data[p] += frame->linesize[p] * (rows - 1);
                frame->linesize[p] = -frame->linesize[p];
            }
        const FramePtr out = meeting::toFrame(frame);
        ASSERT_TRUE(out) << c.format;
        EXPECT_EQ(out->format, c.expected) << c.format;
        EXPECT_EQ(out->width, 64);
        if (c.flipped)
            for (int p = 0; p < 3; ++p) {
                const int rows = p == 0 ? frame->height : frame->height / 2;
                // The stride turns positive first, so that subtracting the same offset leads back
                // to the first row.
                frame->linesize[p] = -frame->linesize[p];
                frame->data[p] -= frame->linesize[p] * (rows - 1);
            }
        av_frame_free(&frame);
    }
    av_frame_free(&planar);
}

}  // namespace
}  // namespace kvn::teams
