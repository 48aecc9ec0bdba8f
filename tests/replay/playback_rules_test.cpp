/*
 * Checks the decisions playback takes, mostly as tables whose rows are a situation and the outcome
 * it must give. Each row builds a fresh ReplaySource, and for the sound also a ReplayChannel, so
 * nothing carries over from one row to the next. The tables cover which sound is heard, which
 * camera's audio is used and how long a dissolve lasts. The last test works on pixels instead: it
 * blends two small pictures and looks at each byte of the result.
 */
#include "model/replay_source.h"
#include "replay/playback_rules.h"
#include "replay/replay_events.h"
#include "sources/video_frame.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(ReplayPlaybackRules, SoundFollowsSpeedDirectionLiveAndMusic)
{
    // Near normal speed the recorded sound is kept: 1.02 still plays, 0.97 and 1.03 are silent.
    // Live comes first, as it gives sound even at speed 0.5 and with playing off.
    const struct {
        const char* what;
        double speed;
        int direction;
        bool playing, live, reverse, item, music;
        ReplaySound sound;
    } cases[] = {
        {"speed 1", 1.0, 1, true, false, false, false, false, ReplaySound::Recorded},
        {"speed 1.02", 1.02, 1, true, false, false, false, false, ReplaySound::Recorded},
        {"speed 0.97", 0.97, 1, true, false, false, false, false, ReplaySound::Silence},
        {"speed 1.03", 1.03, 1, true, false, false, false, false, ReplaySound::Silence},
        {"backwards", 1.0, -1, true, false, false, false, false, ReplaySound::Silence},
        {"paused", 1.0, 1, false, false, false, false, false, ReplaySound::Silence},
        {"live", 0.5, 1, false, true, false, false, false, ReplaySound::Recorded},
        {"reverse setting, free play", 1.0, 1, true, false, true, false, false, ReplaySound::Silence},
        {"reverse setting, event item", 1.0, 1, true, false, true, true, false, ReplaySound::Recorded},
        {"music during a sequence", 1.0, 1, true, false, false, true, true, ReplaySound::Music},
        {"music wanted, no sequence", 1.0, 1, true, false, false, false, true, ReplaySound::Recorded},
    };
    for (const auto& c : cases) {
        ReplaySource replay;
        replay.speed = c.speed;
        replay.live = c.live;
        replay.reverse = c.reverse;
        replay.music = c.music;
        // Set in every row, so the music flag and the running sequence alone decide between Music
        // and the rest.
        replay.musicFile = "music.mp3";
        ReplayChannel channel;
        channel.playing = c.playing;
        channel.direction = c.direction;
        // An event item counts only as part of a running sequence, so the current item and the
        // active flag are set together.
        if (c.item) {
            channel.current = ReplayPlayItem{.speed = c.speed};
            channel.sequenceActive = true;
        }
        EXPECT_EQ(replaySound(channel, replay), c.sound) << c.what;
    }
}

TEST(ReplayPlaybackRules, AudioKeyOfTheSourceAndTheCameraShown)
{
    // Names count cameras from 1 and keys from 0, so "Camera3" is 2. Numbers outside the range go
    // to the nearest end: "Camera0" gives 0 and "Camera17" gives 15. "Master" is -1 except while
    // clips are shown, which bring their own sound.
    const struct {
        const char* source;
        int shown;
        int key;
    } cases[] = {
        {"Camera1", 5, 0}, {"Camera3", 0, 2}, {"Camera17", 0, 15}, {"Camera0", 3, 0}, {"Follow", 4, 4},
        {"Follow", kClipsCamera, kClipsCamera}, {"Master", kClipsCamera, kClipsCamera}, {"Master", 2, -1},
        {"", 2, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replayAudioKey(c.source, c.shown), c.key) << c.source << " showing " << c.shown;
}

TEST(ReplayPlaybackRules, DissolveLength)
{
    // With matchSpeed the duration is divided by the speed: 500 at 0.5 gives 1000, and at 2.0
    // gives 250. At 0.01 the division would give 50000, but the result is held at 10000.
    const struct {
        const char* effect;
        double duration;
        bool matchSpeed;
        double speed;
        double length;
    } cases[] = {
        {"Fade", 500, false, 0.5, 500},  {"Fade", 500, true, 0.5, 1000}, {"Fade", 500, true, 0.01, 10000},
        {"Fade", 500, true, 2.0, 250},   {"Cut", 500, true, 0.5, 0},     {"Fade", 0, false, 1.0, 0},
    };
    for (const auto& c : cases) {
        ReplaySource replay;
        replay.eventTransition = {.effect = c.effect, .duration = c.duration};
        replay.matchSpeed = c.matchSpeed;
        EXPECT_DOUBLE_EQ(replayDissolveMs(replay, c.speed), c.length) << c.effect << " at " << c.speed;
    }
}

TEST(ReplayPlaybackRules, BlendCoversEveryPlaneRowAndChromaByteOfAnOddSize)
{
    for (const PixFmt format : {Nv12, I420}) {
        auto fresh = VideoFrame::allocate(format, 5, 3);
        auto old = VideoFrame::allocate(format, 5, 3);
        const int planes = format == Nv12 ? 2 : 3;
        const int rows[3] = {3, 2, 2};
        // Chroma sizes round up: a width of 5 has 3 samples and a height of 3 has 2 rows. NV12
        // keeps both chroma values in one plane, hence 6 bytes a row.
        const int bytes[3] = {5, format == Nv12 ? 6 : 3, 3};
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < rows[p]; ++y)
                for (int x = 0; x < bytes[p]; ++x) {
                    fresh->planes[p][y * fresh->strides[p] + x] = 200;
                    old->planes[p][y * old->strides[p] + x] = 100;
                }
        replayBlend(*fresh, *old, 0.25);  // G = 64: (64 x 200 + 192 x 100) >> 8 = 125
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < rows[p]; ++y)
                for (int x = 0; x < bytes[p]; ++x)
                    ASSERT_EQ(fresh->planes[p][y * fresh->strides[p] + x], 125)
                        << "format " << format << " plane " << p << " at " << x << "," << y;
        // The fresh picture already holds 125 here. Unclamped, 1.7 would weigh it with 435 and the
        // old one with -179, giving 142.
        replayBlend(*fresh, *old, 1.7);  // clamped to G = 256: the fresh picture
        EXPECT_EQ(fresh->planes[0][0], 125);
    }
}

}  // namespace
}  // namespace kvn
