/*
 * Records sound into fresh folders and reads it back by time, checking that samples, spans and the
 * index on disk agree. Sound comes in by pump, which empties a fake tap, or by append with its
 * start time given. A span is a run of sound under one index record, and a gap opens the next.
 * Times are in milliseconds and 480 frames last 10 ms, so the expected positions follow from the
 * frame counts.
 */
#include "fake_taps.h"
#include "replay/audio_recorder.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvn {
namespace {

using test::kStart;


std::vector<float> readBack(AudioRecorder& audio, double at, int frames)
{
    // The 9.0 fill is a value no recording here holds, so a frame that readAt leaves unwritten
    // counts as sound instead of passing for silence.
    std::vector<float> out(std::size_t(frames) * 2, 9.0f);
    audio.readAt(at, out.data(), frames);
    return out;
}

int soundFrames(const std::vector<float>& stereo)
{
    int n = 0;
    // Only the left sample of each pair is looked at, which is enough here as both sides carry the
    // same level.
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        n += stereo[i] != 0.0f ? 1 : 0;
    return n;
}

TEST(ReplayAudioRecorder, PumpsSpansAndMixesChannelsToStereo)
{
    const std::string folder = test::freshFolder("audio-pump");
    test::FakeTaps taps;
    AudioRecorder audio(test::held(folder), "master", "MABC", 8, &taps);
    const auto tap = taps.find("MABC");
    ASSERT_TRUE(tap);
    ASSERT_EQ(tap->channels, 8);
    test::feed(*tap, 480, 0.2f);
    audio.pump(kStart + 10);
    test::feed(*tap, 480, 0.2f);
    audio.pump(kStart + 20);  // on time: the span goes on
    audio.finish();
    EXPECT_EQ(audio.recordCount(), 1u);
    test::feed(*tap, 480, 0.3f);
    audio.pump(kStart + 130);  // 100 ms late: a new span
    audio.finish();
    EXPECT_EQ(audio.recordCount(), 2u);
    EXPECT_EQ(audio.framesWritten(), 1440);

    const std::vector<AudioIndexRecord> index = test::audioIndexAt(audio.indexPath());
    ASSERT_EQ(index.size(), 2u);
    EXPECT_DOUBLE_EQ(index[0].time, kStart);
    EXPECT_EQ(index[1].frameIndex, 960);
    // Four channels of 0.2 on each side: 0.8; of 0.3: 1.2, clipped.
    const std::vector<float> first = readBack(audio, kStart, 1);
    EXPECT_NEAR(first[0], 0.8f, 1e-3);
    EXPECT_NEAR(first[1], 0.8f, 1e-3);
    const std::vector<float> clipped = readBack(audio, kStart + 120, 1);
    EXPECT_NEAR(clipped[0], 32767.0f / 32768.0f, 1e-6);
}

TEST(ReplayAudioRecorder, ReadsStopAtTheEndOfASpan)
{
    const std::string folder = test::freshFolder("audio-read");
    AudioRecorder audio(test::held(folder), "cam1", "", 2, nullptr);
    std::vector<float> tone(4800 * 2, 0.5f);
    audio.append(tone.data(), 4800, 2, kStart);          // 100 ms
    // This span starts 141.5 ms in, inside the 100 ms window read from 90 ms below, so that read
    // shows silence is given instead of running on into the next span.
    audio.append(tone.data(), 4800, 2, kStart + 100.5 + 41);  // the next span right after a jump
    ASSERT_EQ(audio.recordCount(), 2u);
    // 10 ms before the first span's end: 480 frames of sound, then silence.
    EXPECT_EQ(soundFrames(readBack(audio, kStart + 90, 4800)), 480);
    // The window reaches 50 ms into the first span, yet a read that starts before the recording
    // gives silence throughout.
    EXPECT_EQ(soundFrames(readBack(audio, kStart - 50, 4800)), 0) << "before the recording";
    EXPECT_EQ(soundFrames(readBack(audio, kStart + 150, 480)), 480);
    EXPECT_EQ(soundFrames(readBack(audio, kStart + 1e6, 480)), 0);
}

TEST(ReplayAudioRecorder, ClockSteppingBackKeepsTheIndexInOrder)
{
    const std::string folder = test::freshFolder("audio-clock");
    AudioRecorder audio(test::held(folder), "cam1", "", 2, nullptr);
    std::vector<float> tone(480 * 2, 0.5f);
    audio.append(tone.data(), 480, 2, kStart);
    // A minute back in time: the 480 frames are written and counted but get no record of their
    // own, as one would break the rising order of times in the index.
    audio.append(tone.data(), 480, 2, kStart - 60000);
    audio.append(tone.data(), 480, 2, kStart + 5000);
    const std::vector<AudioIndexRecord> index = test::audioIndexAt(audio.indexPath());
    ASSERT_EQ(index.size(), 2u);
    EXPECT_LT(index[0].time, index[1].time);
    EXPECT_EQ(audio.framesWritten(), 1440);
}

TEST(ReplayAudioRecorder, TrimsKeepTheLaterSoundPlaying)
{
    for (const bool punch : {true, false}) {
        setTrimPunching(punch);
        const std::string folder = test::freshFolder(punch ? "audio-punch" : "audio-copy");
        AudioRecorder audio(test::held(folder), "master", "", 2, nullptr);
        std::vector<float> second(48000 * 2);
        for (int s = 0; s < 30; ++s) {
            // Each second has its own level, 0.01 to 0.30, so a read after the trim tells which
            // second it got: second 20 gives 0.21.
            std::fill(second.begin(), second.end(), 0.01f * float(s + 1));
            audio.append(second.data(), 48000, 2, kStart + s * 60000.0);  // a second each minute
        }
        ASSERT_EQ(audio.recordCount(), 30u);
        audio.trimBefore(kStart - 1000);  // before the recording: nothing
        EXPECT_EQ(audio.recordCount(), 30u);
        // Blocks on disk are compared, not the file's length, which punching holes does not
        // shorten; a third of the sound stays, well under half.
        const std::int64_t allocated = test::allocatedAt(audio.pcmPath());
        const double cut = kStart + 20 * 60000.0;
        audio.trimBefore(cut);
        EXPECT_EQ(audio.recordCount(), 10u);
        EXPECT_LT(test::allocatedAt(audio.pcmPath()), allocated / 2) << (punch ? "punched" : "copied");
        EXPECT_EQ(test::audioIndexAt(audio.indexPath()).size(), 10u);
        EXPECT_NEAR(readBack(audio, cut + 500, 1)[0], 0.21f, 1e-3);
        EXPECT_EQ(soundFrames(readBack(audio, kStart + 500, 10)), 0) << "cut sound is gone";
        // A second recorder knows only what is on disk, so this shows that the trimmed index and
        // sound match there too.
        AudioRecorder reopened(test::held(folder), "master", "", 2, nullptr);
        EXPECT_EQ(reopened.recordCount(), 10u);
        EXPECT_NEAR(readBack(reopened, kStart + 29 * 60000.0 + 10, 1)[0], 0.30f, 1e-3);
    }
    setTrimPunching(true);
}

}  // namespace
}  // namespace kvn
