// Encoder sessions end to end: generated pictures and sound in, files out,
// judged by ffprobe and ffmpeg.
#include "outputs/encoder/sink.h"
#include "media_probe.h"
#include "outputs/encoder/shared_take.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <regex>
#include <thread>

namespace kvn::test {

namespace {

constexpr std::int64_t kT0 = 1'000'000'000;

enc::SinkSpec fileSink(const QString& path, const std::string& format, int tag = 0)
{
    enc::SinkSpec sink;
    sink.url = path.toStdString();
    enc::holdFileOf(sink, sink.url);
    sink.format = format;
    sink.target = sink.url;
    sink.tag = tag;
    return sink;
}

enc::VideoSpec smallVideo(const std::string& codec, int fpsNum = 30, int fpsDen = 1)
{
    enc::VideoSpec video;
    video.codec = codec;
    video.hardware = false;
    video.width = 64;
    video.height = 36;
    video.fpsNum = fpsNum;
    video.fpsDen = fpsDen;
    video.bitrateKbps = 500;
    video.queueDepth = 400;
    video.threads = 1;  // a frame-threaded encoder would hold packets back
    return video;
}

enc::AudioSpec noAudio()
{
    enc::AudioSpec audio;
    audio.enabled = false;
    return audio;
}

// A sine of `amplitude` from frame `from` to `to`, silence elsewhere.
std::vector<float> toneBurst(int frames, int channels, int from, int to, float amplitude)
{
    std::vector<float> sound(std::size_t(frames) * std::size_t(channels), 0.0f);
    for (int i = from; i < to && i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            sound[std::size_t(i * channels + c)] = amplitude * float(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
    return sound;
}

int firstLoud(const std::vector<float>& samples, float threshold)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) > threshold)
            return int(i);
    return -1;
}

}  // namespace

TEST(SessionTest, CodecsAndContainersOfTheRecordingFormats)
{
    struct Case {
        const char* codec;
        const char* audioCodec;
        const char* format;
        const char* file;
        const char* videoName;  // ffprobe codec_name
        const char* tag;        // ffprobe codec_tag_string, or empty
    };
    const Case cases[] = {
        {"prores", "pcm_s16le", "mov", "a.mov", "prores", ""},
        {"mjpeg", "pcm_s16le", "avi", "a.avi", "mjpeg", ""},
        {"mpeg2", "mp2", "mpegts", "a.ts", "mpeg2video", ""},
        {"hevc", "aac", "mp4", "a.mp4", "hevc", "hvc1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = mediaPath(QString("formats-") + c.codec, c.file);
        enc::VideoSpec video = smallVideo(c.codec, 25);
        video.width = 128;
        video.height = 72;
        enc::AudioSpec audio;
        audio.codec = c.audioCodec;
        auto tap = std::make_shared<AudioTap>("Master", 2);
        SessionRun run(video, audio, tap, {fileSink(path, c.format)});
        run.start();
        ASSERT_TRUE(run.waitStarted()) << (run.reports().empty() ? "" : run.reports().front().message);
        const CaptureFormat format = video.captureFormat();
        for (int i = 0; i < 25; ++i)
            run.session().pushVideo(greyPicture(128, 72, format, 16 + i * 8, kT0 + i * 40'000));
        run.writeSound(toneBurst(4800, 2, 0, 4800, 0.25f));
        const enc::SessionStats stats = run.stopAndJoin();
        EXPECT_EQ(stats.error, "");
        // The pictures came at once: an encoder slower than that on a busy
        // machine leaves some out, and says so. The file holds what it says.
        EXPECT_EQ(stats.takeFrames, 25);
        EXPECT_GE(stats.frames + stats.dropped, 25);
        EXPECT_EQ(std::int64_t(videoPackets(path).size()), stats.frames);
        EXPECT_EQ(probeEntry(path, "v:0", "stream=codec_name"), c.videoName);
        EXPECT_EQ(probeEntry(path, "a:0", "stream=codec_name"), c.audioCodec);
        EXPECT_EQ(probeEntry(path, "a:0", "stream=sample_rate"), "48000");
        if (*c.tag) {
            EXPECT_EQ(probeEntry(path, "v:0", "stream=codec_tag_string"), c.tag);
        }
        if (std::string(c.codec) == "prores") {
            EXPECT_EQ(probeEntry(path, "v:0", "stream=pix_fmt"), "yuv422p10le");
        }
    }
}

TEST(SessionTest, EightTapChannelsMakeStereoTracksOrOneFoldedTrack)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const QString path = mediaPath(QString("channels-%1").arg(mode), "a.mkv");
        enc::AudioSpec audio;
        audio.codec = "pcm_s16le";
        audio.channels = 8;
        audio.channelMode = mode;
        auto tap = std::make_shared<AudioTap>("Master", 8);
        enc::VideoSpec video;
        video.enabled = 0;
        SessionRun run(video, audio, tap, {fileSink(path, "matroska")});
        run.start();
        ASSERT_TRUE(run.waitStarted());
        run.writeSound(std::vector<float>(4800 * 8, 0.01f));
        EXPECT_EQ(run.stopAndJoin().error, "");
        EXPECT_EQ(streamCount(path, "a"), mode == 0 ? 4 : 1);
        EXPECT_EQ(probeEntry(path, "a:0", "stream=channels"), "2");
        EXPECT_EQ(streamCount(path, "v"), 0);
    }
}

TEST(SessionTest, OffsetDelaysOrDropsTheFirstSamples)
{
    FrozenClock clock;
    for (const double offsetMs : {100.0, -50.0}) {
        SCOPED_TRACE(offsetMs);
        const QString path = mediaPath(QString("offset%1").arg(offsetMs), "a.wav");
        enc::AudioSpec audio;
        audio.codec = "pcm_s16le";
        audio.offsetMs = offsetMs;
        auto tap = std::make_shared<AudioTap>("Master", 2);
        enc::VideoSpec video;
        video.enabled = 0;
        SessionRun run(video, audio, tap, {fileSink(path, "wav")});
        run.start();
        ASSERT_TRUE(run.waitStarted());
        // A ramp: each tap frame tells its own position.
        std::vector<float> ramp(9600 * 2);
        for (int i = 0; i < 9600; ++i)
            ramp[std::size_t(2 * i)] = ramp[std::size_t(2 * i + 1)] = float(i + 1) / 20000.0f;
        run.writeSound(ramp);
        run.stopAndJoin();
        const std::vector<float> sound = decodedSound(path);
        ASSERT_GT(sound.size(), 4801u);
        if (offsetMs > 0) {
            EXPECT_EQ(firstLoud(sound, 1e-6f), 4800);
            EXPECT_NEAR(sound[4800] * 20000.0f, 1.0f, 1.0f);
        } else {
            EXPECT_NEAR(sound[0] * 20000.0f, 2401.0f, 1.0f) << "2400 tap frames dropped";
        }
    }
}

TEST(SessionTest, AFlashAndABeepAtOneSecondAlign)
{
    FrozenClock clock(kT0);
    const QString path = mediaPath("flash-beep", "a.mov");
    enc::AudioSpec audio;
    audio.codec = "pcm_s16le";
    auto tap = std::make_shared<AudioTap>("Master", 2);
    SessionRun run(smallVideo("mjpeg"), audio, tap, {fileSink(path, "mov")});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 16, kT0));
    ASSERT_TRUE(run.waitFrames(1)) << "the first picture starts the sound clock";
    run.writeSound(toneBurst(96000, 2, 48000, 52800, 0.5f));
    for (int i = 1; i < 60; ++i)
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, i >= 30 && i < 33 ? 235 : 16,
                                            kT0 + i * 1'000'000 / 30));
    run.stopAndJoin();

    const std::vector<int> brightness = frameBrightness(path);
    const auto flash = std::find_if(brightness.begin(), brightness.end(), [](int luma) { return luma > 128; });
    ASSERT_NE(flash, brightness.end());
    const double pictureAt = double(flash - brightness.begin()) / 30.0;
    const int beep = firstLoud(decodedSound(path), 0.05f);
    ASSERT_GE(beep, 0);
    const double soundAt = beep / 48000.0;
    EXPECT_NEAR(pictureAt, 1.0, 1e-9);
    EXPECT_NEAR(soundAt, pictureAt, 1.0 / 30.0);
}

TEST(SessionTest, PicturesOffTheTakesFrameGridReachTheFileAtTheirOwnTimeBesideTheirSound)
{
    // The renderer's frames fall between the take's (the take began when it
    // was asked for): the take moves onto their grid, its sound with it, so
    // that a flash 16 ms after its beep is 16 ms after it in the file too,
    // neither rounded onto the beep nor a frame past it.
    for (const int offsetMs : {16, 20}) {
        SCOPED_TRACE(offsetMs);
        FrozenClock clock(kT0);
        const QString path = mediaPath(QString("off-grid%1").arg(offsetMs), "a.mov");
        enc::AudioSpec audio;
        audio.codec = "pcm_s16le";
        auto tap = std::make_shared<AudioTap>("Master", 2);
        SessionRun run(smallVideo("mjpeg"), audio, tap, {fileSink(path, "mov")});
        run.start();
        ASSERT_TRUE(run.waitStarted());
        const std::int64_t grid = kT0 + offsetMs * 1000;
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 16, grid));
        ASSERT_TRUE(run.waitFrames(1));
        run.writeSound(toneBurst(96000, 2, 48000, 52800, 0.5f));  // the beep at 1 s of the take as asked for
        for (int i = 1; i < 60; ++i)
            run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, i >= 30 && i < 33 ? 235 : 16,
                                                grid + i * 1'000'000 / 30));
        run.stopAndJoin();

        const std::vector<int> brightness = frameBrightness(path);
        const auto flash = std::find_if(brightness.begin(), brightness.end(), [](int luma) { return luma > 128; });
        ASSERT_NE(flash, brightness.end());
        const int beep = firstLoud(decodedSound(path), 0.05f);
        ASSERT_GE(beep, 0);
        const double flashMinusBeepMs = (double(flash - brightness.begin()) / 30.0 - beep / 48000.0) * 1000.0;
        EXPECT_NEAR(flashMinusBeepMs, offsetMs, 0.5);
    }
}

TEST(SessionTest, ATakeKeepsItsLengthWhenPicturesStopEarly)
{
    // One second of pictures, then none until the stop at 1.5 s: the last
    // picture stands to the end, the 15 unfilled frames count as dropped, and
    // the sound track is as long as the video.
    struct Case {
        const char* codec;
        const char* file;
        int soundFrames;
    };
    for (const Case& c : {Case{"pcm_s16le", "a.mov", 24000}, Case{"aac", "a.mp4", 60000}}) {
        SCOPED_TRACE(c.file);
        FrozenClock clock(kT0);
        const QString path = mediaPath("take-length", c.file);
        enc::AudioSpec audio;
        audio.codec = c.codec;
        auto tap = std::make_shared<AudioTap>("Master", 2);
        SessionRun run(smallVideo("mjpeg"), audio, tap, {fileSink(path, std::string(c.file).ends_with("mp4") ? "mp4" : "mov")});
        run.start();
        ASSERT_TRUE(run.waitStarted());
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 16, kT0));
        ASSERT_TRUE(run.waitFrames(1));
        run.writeSound(toneBurst(c.soundFrames, 2, 0, c.soundFrames, 0.25f));
        clock.set(kT0 + 1'000'000);  // pictures are pushed after their capture
        for (int i = 1; i < 30; ++i)
            run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 16, kT0 + i * 1'000'000 / 30));
        ASSERT_TRUE(run.waitFrames(30));
        clock.set(kT0 + 1'500'000);
        const enc::SessionStats stats = run.stopAndJoin();
        EXPECT_EQ(stats.frames, 45);
        EXPECT_EQ(stats.dropped, 15);
        EXPECT_EQ(frameBrightness(path).size(), 45u);
        EXPECT_NEAR(double(decodedSound(path).size()) / 48000.0, 1.5, 1.0 / 30) << "sound as long as the take";
    }
}

TEST(SessionTest, FilesOfOneTakeStartedApartSpanTheSameFrames)
{
    // The second file opens 25 ms after the first and the pictures come
    // after both: on its own start it would end a frame short (the first
    // picture moves each take onto its frame grid: to 6.7 ms after the
    // shared start, or to 40 ms after it from the second file's own).
    FrozenClock clock(kT0);
    SessionRun first(smallVideo("mjpeg"), noAudio(), nullptr, {});
    SessionRun second(smallVideo("mjpeg"), noAudio(), nullptr, {});
    first.session().start(kT0);
    clock.set(kT0 + 25'000);
    second.session().start(kT0);
    ASSERT_TRUE(first.waitStarted());
    ASSERT_TRUE(second.waitStarted());
    clock.set(kT0 + 1'000'000);
    for (int i = 0; i < 30; ++i)
        for (SessionRun* run : {&first, &second})
            run->session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 16, kT0 + 40'000 + i * 1'000'000 / 30));
    ASSERT_TRUE(first.waitFrames(30));
    ASSERT_TRUE(second.waitFrames(30));
    clock.set(kT0 + 1'600'000);
    for (SessionRun* run : {&first, &second})
        run->session().stop(kT0 + 1'517'000);
    const enc::SessionStats a = first.stopAndJoin();
    const enc::SessionStats b = second.stopAndJoin();
    EXPECT_EQ(a.frames, 45);
    EXPECT_EQ(b.frames, a.frames);
    // The frame before the first picture and those after the last: the
    // take's ends, repeated in every take, lost nothing.
    EXPECT_GT(a.dropped, 0);
    EXPECT_EQ(a.edgeDropped, a.dropped);
}

TEST(SessionTest, APictureDrawnBeforeTheStartStandsForItsFirstFrame)
{
    // A read-back still on its way when the take starts brings a picture
    // drawn 1.6 s before it: the take still begins at its start.
    FrozenClock clock(kT0);
    SessionRun run(smallVideo("mjpeg", 25), noAudio(), nullptr, {});
    run.session().start(kT0);
    ASSERT_TRUE(run.waitStarted());
    clock.set(kT0 + 40'000);
    run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 16, kT0 - 1'600'000));
    for (int i = 1; i < 25; ++i)
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 16 + i, kT0 + i * 40'000));
    ASSERT_TRUE(run.waitFrames(25));
    clock.set(kT0 + 1'000'000);
    const enc::SessionStats stats = run.stopAndJoin();
    EXPECT_EQ(stats.takeFrames, 25) << "1 s at 25p, not 2.6 s";
    EXPECT_EQ(stats.frames, 25);
}

TEST(SessionTest, AnIntraCodecFileHoldsEveryFrameTheEncoderLeftOut)
{
    // 60 ms an encode against 40 ms a frame: about half the pictures are
    // passed over. MXF states no times of its own, so each frame left out
    // is the packet before it again, and the file keeps the take's length.
    FrozenClock clock(kT0);
    const QString path = mediaPath("intra-holes", "v.mxf");
    enc::VideoSpec video = smallVideo("dnxhd", 25);
    video.width = 256;
    video.height = 144;
    SessionRun run(video, noAudio(), nullptr, {fileSink(path, "mxf")});
    run.session().start(kT0);
    ASSERT_TRUE(run.waitStarted());
    enc::setTestEncodeDelayMs(60);
    for (int i = 0; i < 50; ++i) {
        clock.set(kT0 + i * 40'000);
        run.session().pushVideo(greyPicture(256, 144, CaptureFormat::Uyvy, 20 + 4 * i, kT0 + i * 40'000));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    clock.set(kT0 + 2'000'000);
    const enc::SessionStats stats = run.stopAndJoin();
    enc::setTestEncodeDelayMs(0);
    EXPECT_GT(stats.dropped, 10) << "the encoder left pictures out";
    EXPECT_EQ(stats.frames, 50);
    EXPECT_EQ(probeEntry(path, "v:0", "stream=duration").toDouble(), 2.0);
    const std::vector<int> brightness = frameBrightness(path);
    ASSERT_EQ(brightness.size(), 50u);
    for (std::size_t i = 1; i < brightness.size(); ++i)
        EXPECT_GE(brightness[i], brightness[i - 1]) << "frame " << i << " shows a picture of its time or before";
}

TEST(SessionTest, FilesOfOneTakeKeepOneFrameGridWhateverPicturesTheyBeginWith)
{
    // The second file's pictures are stamped 14 ms after the first's (a
    // feed on a clock of its own): aligned each on its own first picture
    // the two would end 0.58 frames apart, and at this stop a frame apart.
    // The first file's first picture aligns the take (6.7 ms after its
    // start); the second's would have moved it 12.7 ms before, and 46
    // frames would be right for both.
    FrozenClock clock(kT0);
    SessionRun first(smallVideo("mjpeg"), noAudio(), nullptr, {});
    SessionRun second(smallVideo("mjpeg"), noAudio(), nullptr, {});
    const auto take = std::make_shared<enc::SharedTake>(kT0, 30.0);
    first.session().start(take);
    second.session().start(take);
    ASSERT_TRUE(first.waitStarted());
    ASSERT_TRUE(second.waitStarted());
    clock.set(kT0 + 1'000'000);
    const auto picture = [](int i, std::int64_t offsetUs) {
        return greyPicture(64, 36, CaptureFormat::Uyvy, 16, kT0 + offsetUs + i * 1'000'000 / 30);
    };
    first.session().pushVideo(picture(0, 40'000));
    ASSERT_TRUE(first.waitFrames(1));
    for (int i = 0; i < 30; ++i) {
        if (i > 0)
            first.session().pushVideo(picture(i, 40'000));
        second.session().pushVideo(picture(i, 54'000));
    }
    ASSERT_TRUE(first.waitFrames(30));
    ASSERT_TRUE(second.waitFrames(30));
    clock.set(kT0 + 1'600'000);
    for (SessionRun* run : {&first, &second})
        run->session().stop(kT0 + 1'510'000);
    const enc::SessionStats a = first.stopAndJoin();
    const enc::SessionStats b = second.stopAndJoin();
    EXPECT_EQ(a.takeFrames, 45);
    EXPECT_EQ(b.takeFrames, a.takeFrames);
    EXPECT_EQ(b.frames, a.frames);
}

TEST(SessionTest, FilesOfOneTakeEndOnOneFrameCountWhicheverRecordedMore)
{
    // 25p on the take's grid, stopped 10 ms into frame 25 (25.25 frames):
    // the stop rounds to 25 frames, a picture of frame 25 may already be in
    // a file. One file that holds it makes the take 26 frames long for all;
    // a file that takes a picture only after the take stopped leaves it out.
    struct Case {
        const char* what;
        int firstPictures;
        int secondPictures;
        std::int64_t lateUs;  // a picture the second file takes after the take stopped, or 0
        std::int64_t frames;
    };
    const Case cases[] = {
        {"a picture of the stop's frame in one file", 26, 25, 0, 26},
        {"a picture after the stop in a file not yet told", 25, 25, 1'200'000, 25},
    };
    constexpr std::int64_t kStopUs = kT0 + 1'010'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrozenClock clock(kT0);
        SessionRun first(smallVideo("mjpeg", 25), noAudio(), nullptr, {});
        SessionRun second(smallVideo("mjpeg", 25), noAudio(), nullptr, {});
        const auto take = std::make_shared<enc::SharedTake>(kT0, 25.0);
        first.session().start(take);
        second.session().start(take);
        ASSERT_TRUE(first.waitStarted());
        ASSERT_TRUE(second.waitStarted());
        clock.set(kStopUs);
        for (const auto& [run, count] : {std::pair{&first, c.firstPictures}, std::pair{&second, c.secondPictures}}) {
            for (int i = 0; i < count; ++i)
                run->session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 16 + i, kT0 + i * 40'000));
            ASSERT_TRUE(run->waitFrames(count));
        }
        EXPECT_EQ(take->stop(kStopUs), c.frames);
        first.session().stop(kStopUs);
        if (c.lateUs != 0) {
            clock.set(kT0 + c.lateUs);
            second.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 200, kT0 + c.lateUs));
        }
        second.session().stop(kStopUs);
        const enc::SessionStats a = first.stopAndJoin();
        const enc::SessionStats b = second.stopAndJoin();
        EXPECT_EQ(a.takeFrames, c.frames);
        EXPECT_EQ(b.takeFrames, c.frames);
        EXPECT_EQ(a.frames, c.frames);
        EXPECT_EQ(b.frames, c.frames);
    }
}

TEST(SessionTest, FasterRenderingDecimatesAndAGapCountsOnce)
{
    {
        SessionRun run(smallVideo("mjpeg"), noAudio(), nullptr, {});
        run.start();
        ASSERT_TRUE(run.waitStarted());
        for (int i = 0; i < 120; ++i)
            run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 100, kT0 + i * 1'000'000 / 60));
        const enc::SessionStats stats = run.stopAndJoin();
        EXPECT_EQ(stats.frames, 60);
        EXPECT_EQ(stats.dropped, 0);
    }
    // A hole on the way is a loss; one before the third picture is the
    // take's start, its capture being set up.
    for (const auto& [missing, edge] : {std::pair{17, 0}, std::pair{1, 1}}) {
        SessionRun run(smallVideo("mjpeg"), noAudio(), nullptr, {});
        run.start();
        ASSERT_TRUE(run.waitStarted());
        for (int i = 0; i < 30; ++i)
            if (i != missing)
                run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 100, kT0 + i * 1'000'000 / 30));
        const enc::SessionStats stats = run.stopAndJoin();
        EXPECT_EQ(stats.frames, 30) << "the hole is filled";
        EXPECT_EQ(stats.dropped, 1);
        EXPECT_EQ(stats.edgeDropped, edge) << missing;
    }
}

TEST(SessionTest, ARenderStallShowsTheNearerPictureAndKeepsTheRate)
{
    // 90 pictures at 30 fps with a hole of 200 ms (pictures 40 to 45), each
    // a little brighter than the one before: the hole's first half shows
    // picture 39, its second half picture 46.
    const QString path = mediaPath("stall", "v.mp4");
    enc::VideoSpec video = smallVideo("h264");
    video.gopSeconds = 1.0;
    SessionRun run(video, noAudio(), nullptr, {fileSink(path, "mp4")});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    const auto luma = [](int i) { return 30 + 2 * i; };
    for (int i = 0; i < 90; ++i)
        if (i < 40 || i > 45)
            run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Nv12, luma(i), kT0 + i * 1'000'000 / 30));
    const enc::SessionStats stats = run.stopAndJoin();
    EXPECT_GT(stats.dropped, 0) << "the hole is counted";
    EXPECT_EQ(stats.frames, 90);

    const std::vector<PacketTime> packets = videoPackets(path);
    ASSERT_EQ(packets.size(), 90u);
    std::vector<std::int64_t> times;
    for (const PacketTime& packet : packets)
        times.push_back(packet.pts);
    std::sort(times.begin(), times.end());
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_EQ(times[i] - times[i - 1], times[1] - times[0]) << "a steady step at frame " << i;
    for (std::size_t i = 0; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].key, i % 30 == 0) << "a keyframe every 30 frames, frame " << i;

    const std::vector<int> brightness = frameBrightness(path);
    ASSERT_EQ(brightness.size(), 90u);
    for (int i = 40; i <= 42; ++i)
        EXPECT_NEAR(brightness[std::size_t(i)], brightness[39], 1) << "frame " << i << " repeats picture 39";
    for (int i = 43; i <= 45; ++i)
        EXPECT_NEAR(brightness[std::size_t(i)], brightness[46], 1) << "frame " << i << " shows picture 46";
    EXPECT_GT(brightness[46], brightness[39] + 8) << "picture 46 in its own place";
}

TEST(SessionTest, BadPicturesAreSkippedWithoutCounting)
{
    SessionRun run(smallVideo("h264"), noAudio(), nullptr, {});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    auto shortNv12 = std::make_shared<enc::CapturedFrame>(*greyPicture(64, 36, CaptureFormat::Nv12, 50, kT0));
    shortNv12->pixels.resize(64 * 36);
    auto shortUyvy = std::make_shared<enc::CapturedFrame>(*greyPicture(64, 36, CaptureFormat::Uyvy, 50, kT0 + 33'333));
    shortUyvy->pixels.resize(64 * 36 * 2 - 1);
    auto bgra = std::make_shared<enc::CapturedFrame>(*greyPicture(64, 36, CaptureFormat::Nv12, 50, kT0 + 66'666));
    bgra->format = CaptureFormat::Bgra;
    auto tiny = greyPicture(2, 2, CaptureFormat::Nv12, 50, kT0 + 100'000);  // scaled up, still encoded
    run.session().pushVideo(shortNv12);
    run.session().pushVideo(shortUyvy);
    run.session().pushVideo(bgra);
    run.session().pushVideo(tiny);
    const enc::SessionStats stats = run.stopAndJoin();
    EXPECT_EQ(stats.frames, 1);
    EXPECT_EQ(stats.dropped, 0);
    EXPECT_EQ(stats.error, "");

    enc::VideoSpec outside = smallVideo("mjpeg");
    outside.cropX = 64;  // nothing of a 64-wide picture is left
    SessionRun cropped(outside, noAudio(), nullptr, {});
    cropped.start();
    ASSERT_TRUE(cropped.waitStarted());
    cropped.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 50, kT0));
    EXPECT_EQ(cropped.stopAndJoin().frames, 0);
}

TEST(SessionTest, TheQueueHoldsAtLeastTwoPictures)
{
    for (const auto& [depth, expected] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{5, 5}}) {
        SCOPED_TRACE(depth);
        enc::VideoSpec video = smallVideo("mjpeg");
        video.queueDepth = depth;
        SessionRun run(video, noAudio(), nullptr, {});
        for (int i = 0; i < 8; ++i)  // before the encode thread runs: a full queue drops
            run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 50, kT0 + i * 33'333));
        run.start();
        const enc::SessionStats stats = run.stopAndJoin();
        EXPECT_EQ(stats.frames, expected);
        EXPECT_EQ(stats.dropped, 0) << "overflow is not counted";
    }
}

TEST(SessionTest, OpeningFailuresEndTheSessionWithTheirMessage)
{
    struct Case {
        std::string codec;
        bool video;
        bool withTap;
        std::string audioCodec;
        std::string message;
    };
    const Case cases[] = {
        {"h263x", true, false, "aac", "No h263x video encoder is available in this FFmpeg build"},
        {"mjpeg", false, false, "aac", "Nothing to encode"},
        {"mjpeg", true, true, "nope", "Audio encoder nope is not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const QString path = mediaPath("failures", "never.mkv");
        enc::VideoSpec video = smallVideo(c.codec);
        video.enabled = c.video;
        enc::AudioSpec audio;
        audio.codec = c.audioCodec;
        SessionRun run(video, audio, c.withTap ? std::make_shared<AudioTap>("Master", 2) : nullptr,
                       {fileSink(path, "matroska")});
        run.start();
        EXPECT_FALSE(run.waitStarted());
        const enc::SessionStats stats = run.stopAndJoin();
        EXPECT_EQ(stats.error, c.message);
        EXPECT_FALSE(stats.running);
        EXPECT_TRUE(run.finishedCalled());
        ASSERT_EQ(run.reports().size(), 1u);
        EXPECT_TRUE(run.reports().front().error);
        EXPECT_EQ(run.reports().front().tag, -1);
        EXPECT_FALSE(QFile::exists(path)) << "no sink starts";
    }

    // An encoder name the build lacks falls back to the built-in list without a word.
    enc::VideoSpec video = smallVideo("mjpeg");
    video.encoders = {"no_such_encoder"};
    SessionRun run(video, noAudio(), nullptr, {});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    EXPECT_EQ(run.stopAndJoin().encoder, "mjpeg");
    EXPECT_TRUE(run.reports().empty());
}

TEST(SessionTest, ASinkThatCannotOpenFailsAloneWithItsTag)
{
    const QString good = mediaPath("sinks", "good.mkv");
    enc::SinkSpec unknown = fileSink(mediaPath("sinks-unknown", "x.nope"), "nope", 7);
    enc::SinkSpec unwritable = fileSink("/nonexistent-folder/x.mkv", "matroska", 8);
    SessionRun run(smallVideo("mjpeg"), noAudio(), nullptr, {fileSink(good, "matroska", 1), unknown, unwritable});
    const int pendingIndex = run.session().addSink(fileSink(mediaPath("sinks-pending", "p.mkv"), "matroska", 9));
    run.session().removeSink(pendingIndex);
    run.start();
    ASSERT_TRUE(run.waitStarted());
    for (int i = 0; i < 10; ++i)
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 80, kT0 + i * 33'333));
    ASSERT_TRUE(run.waitFrames(10));
    const enc::SessionStats running = run.session().stats();
    ASSERT_EQ(running.sinks.size(), 3u);
    EXPECT_EQ(running.sinks[1].status, "Error");
    EXPECT_EQ(running.sinks[1].error, "Unsupported container nope");
    EXPECT_EQ(running.sinks[2].status, "Error");
    EXPECT_EQ(running.sinks[2].error, "Unable to open /nonexistent-folder/x.mkv: No such file or directory");
    const enc::SessionStats stats = run.stopAndJoin();
    EXPECT_EQ(stats.error, "") << "a sink's failure does not end the session";
    EXPECT_EQ(probeEntry(good, "v:0", "stream=codec_name"), "mjpeg");
    EXPECT_FALSE(QFile::exists(mediaPath("sinks-pending", "p.mkv")));
    std::vector<int> tags;
    for (const Report& report : run.reports()) {
        EXPECT_TRUE(report.error) << report.message;
        tags.push_back(report.tag);
    }
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<int>{7, 8}));
}

TEST(SessionTest, SoundArrivingAfterItsSilenceIsDropped)
{
    // The mix is held up for 300 ms: silence fills in, then the late sound
    // arrives, then the next 200 ms with a beep mixed at 0.500 s.
    FrozenClock clock(kT0);
    const QString path = mediaPath("late-sound", "a.wav");
    enc::AudioSpec audio;
    audio.codec = "pcm_s16le";
    enc::VideoSpec video;
    video.enabled = 0;
    auto tap = std::make_shared<AudioTap>("Master", 2);
    SessionRun run(video, audio, tap, {fileSink(path, "wav")});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    // Each step waits for the session to have taken it: the sound out of the
    // tap, the silence into the file (its first 100 ms at least).
    const auto until = [](const auto& done) {
        for (int i = 0; i < 1000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    const auto taken = [&] { return until([&] { return tap->ring.available() == 0; }); };
    clock.set(kT0 + 100'000);
    run.writeSound(std::vector<float>(4800 * 2, 0.0f));
    ASSERT_TRUE(taken());
    clock.set(kT0 + 400'000);  // nothing came for 300 ms
    ASSERT_TRUE(until([&] { return run.session().stats().bytes >= (4800 + 4800) * 4; }));
    run.writeSound(std::vector<float>(14400 * 2, 0.0f));  // the held-up 300 ms
    ASSERT_TRUE(taken());
    // 0.400 to 0.600 s in steps of 100 ms, as the mix hands it on: the clock
    // moved 200 ms ahead of an empty ring would be a hold-up of its own,
    // filled with silence before the sound came.
    const std::vector<float> burst = toneBurst(9600, 2, 4800, 9600, 0.5f);
    for (int half = 0; half < 2; ++half) {
        clock.set(kT0 + 500'000 + half * 100'000);
        run.writeSound(std::vector<float>(burst.begin() + half * 9600, burst.begin() + (half + 1) * 9600));
        ASSERT_TRUE(taken());
    }
    run.stopAndJoin();
    const int beep = firstLoud(decodedSound(path), 0.05f);
    ASSERT_GE(beep, 0);
    EXPECT_NEAR(beep / 48000.0, 0.5, 1.0 / 30.0) << "without the drop it sits 280 ms late";
}

// A sound-only session of a silent tap into the 16-bit WAV file at `path`, started.
std::unique_ptr<SessionRun> silentWav(const QString& path)
{
    enc::AudioSpec audio;
    audio.codec = "pcm_s16le";
    enc::VideoSpec video;
    video.enabled = 0;
    auto run = std::make_unique<SessionRun>(video, audio, std::make_shared<AudioTap>("Master", 2),
                                            std::vector<enc::SinkSpec>{fileSink(path, "wav")});
    run->start();
    return run;
}

// A WAV file states its sizes while it grows, as its trailer does at the
// end: cut before it, its header claims what it holds, not 4 GB.
TEST(SessionTest, AGrowingWavStatesItsLengthBeforeItsEnd)
{
    const QString path = mediaPath("growing-wav", "a.wav");
    const std::unique_ptr<SessionRun> started = silentWav(path);
    SessionRun& run = *started;
    ASSERT_TRUE(run.waitStarted());
    // The sizes the header claims, and the sound the file holds, read at once.
    struct Claims {
        std::int64_t riff = -1, data = -1, dataAt = -1, sound = -1;
    };
    const auto claims = [&path] {
        Claims c;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return c;
        const QByteArray bytes = file.readAll();
        const qsizetype at = bytes.indexOf("data");
        if (bytes.size() < 12 || at < 0 || at + 8 > bytes.size())
            return c;
        const auto word = [&bytes](qsizetype i) {
            return std::int64_t(std::uint8_t(bytes[i])) | std::int64_t(std::uint8_t(bytes[i + 1])) << 8
                   | std::int64_t(std::uint8_t(bytes[i + 2])) << 16 | std::int64_t(std::uint8_t(bytes[i + 3])) << 24;
        };
        c = {word(4), word(at + 4), at, bytes.size() - (at + 8)};
        return c;
    };
    Claims growing;
    for (int i = 0; i < 300 && !(growing.data >= 48000 * 4 && growing.data != 0xFFFFFFFF); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        growing = claims();
    }
    EXPECT_NE(growing.data, 0xFFFFFFFF) << "a size claimed while it grows";
    EXPECT_GE(growing.data, 48000 * 4) << "a second of sound claimed";
    EXPECT_LE(growing.data, growing.sound) << "no more than the file holds";
    EXPECT_EQ(growing.riff - growing.data, growing.dataAt) << "the RIFF around it";
    run.stopAndJoin();
    const Claims ended = claims();
    EXPECT_EQ(ended.data, ended.sound) << "the trailer's sizes";
}

TEST(SessionTest, ASilentTapStillGivesSoundThatKeepsPace)
{
    const QString path = mediaPath("silent", "a.wav");
    const std::unique_ptr<SessionRun> started = silentWav(path);
    SessionRun& run = *started;
    ASSERT_TRUE(run.waitStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    run.stopAndJoin();
    const std::vector<float> sound = decodedSound(path);
    // At most about 100 ms behind the clock, and nothing but silence.
    EXPECT_GT(sound.size(), std::size_t(48000 * 8 / 10));
    EXPECT_EQ(firstLoud(sound, 1e-6f), -1);
}

TEST(SessionTest, FramesTheClockPassesWithoutAPictureShowTheLastOneAsTheyPass)
{
    // Ten pictures at 25 fps, then none for two seconds: the session keeps
    // encoding the last one at the frame rate, a little behind the clock
    // (the pictures' lateness and spacing), before any stop.
    FrozenClock clock(kT0);
    SessionRun run(smallVideo("mjpeg", 25), noAudio(), nullptr, {});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    for (int i = 0; i < 10; ++i) {
        clock.set(kT0 + i * 40'000);
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 100, kT0 + i * 40'000));
        ASSERT_TRUE(run.waitFrames(i + 1));
    }
    clock.set(kT0 + 2'400'000);
    EXPECT_TRUE(run.waitFrames(55)) << "frames up to some 80 ms before the clock";
    const enc::SessionStats running = run.session().stats();
    EXPECT_LE(running.frames, 60) << "never ahead of the clock";
    EXPECT_EQ(running.dropped, running.frames - 10) << "every frame without a picture counts";
    EXPECT_EQ(running.edgeDropped, 0) << "the frames the clock passed were lost";
}

TEST(SessionTest, AnEncoderThatCannotKeepUpIsToldOnce)
{
    // Two pictures fit the queue and each takes 20 ms to encode, while the
    // renderer hands over a picture of the next frame every 5 ms: most are
    // turned away, and the frames they leave show the picture before. The
    // notice comes once, however long it goes on (16 s of frames).
    FrozenClock clock(kT0);
    enc::VideoSpec video = smallVideo("mjpeg", 25);
    video.queueDepth = 2;
    SessionRun run(video, noAudio(), nullptr, {});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    enc::setTestEncodeDelayMs(20);
    const auto told = [&] {
        int notices = 0;
        for (const Report& r : run.reports())
            notices += r.message.find("MJPEG encoding falls behind: ") == 0 && !r.error && r.tag == -1 ? 1 : 0;
        return notices;
    };
    for (int i = 0; i < 400; ++i) {
        clock.set(kT0 + i * 40'000);
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 100, kT0 + i * 40'000));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    enc::setTestEncodeDelayMs(0);
    run.stopAndJoin();
    EXPECT_EQ(told(), 1);
    for (const Report& r : run.reports())
        if (r.message.find("falls behind") != std::string::npos)
            EXPECT_TRUE(std::regex_match(r.message, std::regex(R"(MJPEG encoding falls behind: \d+ of \d+ frames repeated)")))
                << r.message;
}

TEST(SessionTest, WhatWaitsForTheEncoderStaysAFractionOfASecond)
{
    // 200 ms an encode against 40 ms a frame, a picture every frame for 4 s
    // and room for 120 in the queue: encoding a picture every other frame
    // (the usual gap) the encoder would fall 0.6 s behind every second.
    // Past what may wait it takes fewer, and keeps up with the clock.
    enc::VideoSpec video = smallVideo("h264", 25);
    video.queueDepth = 120;
    SessionRun run(video, noAudio(), nullptr, {});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    enc::setTestEncodeDelayMs(200);
    const std::int64_t startUs = nowUs();
    for (int i = 0; i < 100; ++i) {
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Nv12, 20 + i, nowUs()));
        std::this_thread::sleep_for(std::chrono::microseconds(startUs + (i + 1) * 40'000 - nowUs()));
    }
    const enc::SessionStats running = run.session().stats();
    const std::int64_t due = (nowUs() - startUs) / 40'000;
    enc::setTestEncodeDelayMs(0);
    run.stopAndJoin();
    EXPECT_GE(running.takeFrames, due - 20) << "within 300 ms and a few encodes of the clock, not " << due - running.takeFrames
                                            << " frames behind";
}

// The frame numbers at `fps` of a file's pictures, in time order.
std::vector<std::int64_t> pictureFrames(const QString& path, double fps)
{
    const QStringList timeBase = probeEntry(path, "v:0", "stream=time_base").split('/');
    const double ticksPerFrame = timeBase.size() == 2 ? timeBase[1].toDouble() / timeBase[0].toDouble() / fps : 1.0;
    std::vector<std::int64_t> frames;
    for (const PacketTime& packet : videoPackets(path))
        frames.push_back(std::llround(double(packet.pts) / ticksPerFrame));
    std::sort(frames.begin(), frames.end());
    return frames;
}

// The pictures of a file of shades each brighter than the one before that
// are not the one before written again: the first, and every change.
std::int64_t newShades(const QString& path)
{
    const std::vector<int> shades = frameBrightness(path, true);
    std::int64_t pictures = shades.empty() ? 0 : 1;
    for (std::size_t i = 1; i < shades.size(); ++i)
        pictures += std::abs(shades[i] - shades[i - 1]) >= 2 ? 1 : 0;
    return pictures;
}

// The spells of a session's reports ("... from <a> s to <b> s of the take
// ...", "... gaps of up to <n> frames ...") as frame numbers at `fps`.
struct ToldSpell {
    std::int64_t first, last;
    int widest;
};
std::vector<ToldSpell> toldSpells(const std::vector<Report>& reports, double fps)
{
    static const std::regex span(R"(from ([\d.]+) s to ([\d.]+) s of the take)");
    static const std::regex widest(R"(gaps of up to (\d+) frames)");
    std::vector<ToldSpell> spells;
    for (const Report& r : reports)
        if (std::smatch m, w; std::regex_search(r.message, m, span) && std::regex_search(r.message, w, widest))
            spells.push_back({std::llround(std::stod(m[1]) * fps), std::llround(std::stod(m[2]) * fps), std::stoi(w[1])});
    return spells;
}

TEST(SessionTest, AFileHoldsWhatItsCountsSayAndItsWideGapsAreTold)
{
    // 200 ms an encode against 40 ms a frame: fewer than one frame in three,
    // so the encoder falls behind and leaves wider gaps, and says where;
    // where pictures come seldom it also writes the last one again.
    // Every picture is a shade brighter than the one before, so that the
    // file tells its pictures from the ones written again. Judged by
    // ffprobe and ffmpeg: the pictures it holds are the session's frames,
    // its gaps the frames left out, its new shades the frames less those
    // repeated, and a gap of more than three frames lies in a told spell.
    const double fps = 25;
    const QString path = mediaPath("counted", "v.mp4");
    enc::VideoSpec video = smallVideo("h264", 25);
    video.gopSeconds = 1.0;
    SessionRun run(video, noAudio(), nullptr, {fileSink(path, "mp4")});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    enc::setTestEncodeDelayMs(200);
    // A picture every frame for 2 s, then one every ten frames for 2 s.
    const std::int64_t startUs = nowUs();
    for (int i = 0; i < 100; ++i) {
        if (i < 50 || i % 10 == 0)
            run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Nv12, 20 + 2 * i, nowUs()));
        std::this_thread::sleep_for(std::chrono::microseconds(std::max<std::int64_t>(0, startUs + (i + 1) * 40'000 - nowUs())));
    }
    const enc::SessionStats stats = run.stopAndJoin();
    enc::setTestEncodeDelayMs(0);

    std::vector<std::int64_t> times = pictureFrames(path, fps);
    EXPECT_EQ(std::int64_t(times.size()), stats.frames) << "the pictures written";
    ASSERT_FALSE(times.empty());
    std::int64_t leftOut = 0;
    const std::vector<ToldSpell> spells = toldSpells(run.reports(), fps);
    EXPECT_FALSE(spells.empty()) << "a spell behind was told";
    // The gaps between the pictures, and after the last one to the take's
    // end (frames the encoder held at the stop, should its flush be cut).
    times.push_back(stats.takeFrames);
    for (std::size_t i = 1; i < times.size(); ++i) {
        const std::int64_t gap = times[i] - times[i - 1];
        leftOut += gap - 1;
        if (gap <= 3)
            continue;
        const bool told = std::any_of(spells.begin(), spells.end(), [&](const ToldSpell& s) {
            return times[i - 1] + 3 >= s.first && times[i - 1] + 3 <= s.last + 1 && gap <= s.widest;
        });
        EXPECT_TRUE(told) << "a gap of " << gap << " frames after frame " << times[i - 1] << " in no told spell";
    }
    EXPECT_NEAR(probeEntry(path, "v:0", "stream=duration").toDouble() * fps, double(stats.takeFrames), 0.5)
        << "the take's frames";
    EXPECT_EQ(leftOut, stats.takeFrames - stats.frames) << "the frames left out";
    EXPECT_EQ(stats.dropped - stats.repeated, leftOut) << "dropped: repeated or left out";

    EXPECT_EQ(newShades(path), stats.frames - stats.repeated) << "the pictures not written again";
    EXPECT_GT(stats.repeated, 0);
}

// An H.264 take at 25p into the MP4 at `path`: `pictures` shades, each
// brighter than the one before, one a frame, every encode held up
// `delayMs`; then the stop. The session's reports into `reports`.
enc::SessionStats slowH264Take(const QString& path, int delayMs, int pictures, std::vector<Report>* reports = nullptr)
{
    SessionRun run(smallVideo("h264", 25), noAudio(), nullptr, {fileSink(path, "mp4")});
    run.start();
    if (!run.waitStarted()) {
        ADD_FAILURE() << "the session did not start";
        return {};
    }
    enc::setTestEncodeDelayMs(delayMs);
    const std::int64_t startUs = nowUs();
    for (int i = 0; i < pictures; ++i) {
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Nv12, 20 + 4 * i, nowUs()));
        std::this_thread::sleep_for(std::chrono::microseconds(std::max<std::int64_t>(0, startUs + (i + 1) * 40'000 - nowUs())));
    }
    const enc::SessionStats stats = run.stopAndJoin();
    enc::setTestEncodeDelayMs(0);
    if (reports)
        *reports = run.reports();
    return stats;
}

TEST(SessionTest, WhatTheEncoderCannotFinishWithinASecondOfTheStopIsLeftOutAndTold)
{
    // 200 ms an encode, also for each frame the encoder holds at the stop
    // (six, as a hardware encoder's queue holds them), so that its flush
    // would end more than a second after the stop: what it has not
    // finished by then is left out, the counts are still the file's, its
    // last picture stands to the take's end and the gap is a spell told.
    const double fps = 25;
    const QString path = mediaPath("flush-cut", "v.mp4");
    std::vector<Report> reports;
    enc::setTestEncoderHeldFrames(6);
    const enc::SessionStats stats = slowH264Take(path, 200, 25, &reports);
    enc::setTestEncoderHeldFrames(0);

    const std::vector<std::int64_t> times = pictureFrames(path, fps);
    EXPECT_EQ(std::int64_t(times.size()), stats.frames) << "the pictures written";
    EXPECT_NEAR(probeEntry(path, "v:0", "stream=duration").toDouble() * fps, double(stats.takeFrames), 0.5)
        << "the last picture stands to the take's end";
    EXPECT_EQ(newShades(path), stats.frames - stats.repeated) << "the frames left out no longer count";
    EXPECT_EQ(stats.takeFrames - stats.frames, stats.dropped - stats.repeated) << "dropped: repeated or left out";
    ASSERT_FALSE(times.empty());
    const std::int64_t last = times.back();
    ASSERT_GT(stats.takeFrames - last, 4) << "frames left out at the end";
    const std::vector<ToldSpell> spells = toldSpells(reports, fps);
    EXPECT_TRUE(std::any_of(spells.begin(), spells.end(), [&](const ToldSpell& s) {
        return s.first <= last + 3 && s.last + 1 >= stats.takeFrames - 1 && s.widest >= stats.takeFrames - last;
    })) << "the gap after frame " << last << " is told";
}

TEST(SessionTest, AnEncoderSlowerThanTheStopsSecondStillGivesTheTakeItsFirstPicture)
{
    // A second an encode, the stop asked 0.2 s into the take: the flush's
    // deadline passes before the encoder has finished its first picture.
    // The file still holds it, standing for the whole take.
    const double fps = 25;
    const QString path = mediaPath("first-picture", "v.mp4");
    const enc::SessionStats stats = slowH264Take(path, 1000, 5);

    const std::vector<std::int64_t> times = pictureFrames(path, fps);
    ASSERT_FALSE(times.empty()) << "no picture in the file";
    EXPECT_EQ(std::int64_t(times.size()), stats.frames) << "the pictures written";
    EXPECT_NEAR(probeEntry(path, "v:0", "stream=duration").toDouble() * fps, double(stats.takeFrames), 0.5)
        << "the first picture stands to the take's end";
}

TEST(SessionTest, AStopEncodesWhatMayWaitOfALongBacklog)
{
    // 40 ms a picture and a queue of 200: a stop would wait 8 s for it. The
    // pictures come in two bursts, so that the encoder is still on the first
    // when the rest queue behind it: the stop thins them as one backlog.
    enc::VideoSpec video = smallVideo("mjpeg", 25);
    SessionRun run(video, noAudio(), nullptr, {});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    enc::setTestEncodeDelayMs(40);
    for (int i = 0; i < 20; ++i)
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 100, kT0 + i * 40'000));
    ASSERT_TRUE(run.waitFrames(1));
    for (int i = 20; i < 200; ++i)
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 100, kT0 + i * 40'000));
    ASSERT_TRUE(run.waitFrames(3));
    // Counted in pictures, not seconds: a loaded machine stretches each
    // 40 ms encode, never the number of pictures the stop still encodes.
    const enc::SessionStats running = run.session().stats();
    const enc::SessionStats stats = run.stopAndJoin();
    enc::setTestEncodeDelayMs(0);
    const auto encoded = [](const enc::SessionStats& s) { return s.frames - s.dropped; };
    EXPECT_LE(encoded(stats) - encoded(running), 12) << "300 ms (8 pictures) encoded after the stop";
    EXPECT_GT(stats.dropped, 100) << "the pictures left out show the ones before them";
    EXPECT_EQ(stats.frames, 200) << "MJPEG frames left out repeat the packet before";
}

}  // namespace kvn::test

namespace kvn::test {
namespace {

TEST(SessionTest, AStartTimecodeSurvivesTheRewriteIntoARegularFile)
{
    // The MP4 and MOV files grow as fragments and are rewritten at the stop;
    // their timecode track is written anew from the start timecode.
    for (const char* file : {"tc.mp4", "tc.mov"}) {
        SCOPED_TRACE(file);
        const QString path = mediaPath("start-timecode", file);
        enc::SinkSpec sink = fileSink(path, std::string(file).ends_with("mp4") ? "mp4" : "mov");
        sink.timecode = "10:00:00:00";
        SessionRun run(smallVideo("mjpeg", 25), noAudio(), nullptr, {sink});
        run.start();
        ASSERT_TRUE(run.waitStarted());
        for (int i = 0; i < 10; ++i)
            run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Uyvy, 100, kT0 + i * 40'000));
        run.stopAndJoin();
        for (const Report& report : run.reports())
            EXPECT_EQ(report.message.find("crash-safe"), std::string::npos) << report.message;
        EXPECT_EQ(probeEntry(path, "d:0", "stream=codec_tag_string"), "tmcd");
        EXPECT_EQ(probeEntry(path, "d:0", "stream_tags=timecode"), "10:00:00:00");
        EXPECT_EQ(frameBrightness(path).size(), 10u);
    }
    // An encoder that leaves frames out (60 ms an encode, 33 ms a frame):
    // the pictures' rate, not what they average, goes into the regular
    // file, where a drop-frame timecode needs 30000/1001.
    const QString path = mediaPath("start-timecode", "gaps.mp4");
    enc::SinkSpec sink = fileSink(path, "mp4");
    sink.timecode = "10:00:00;00";
    SessionRun run(smallVideo("h264", 30000, 1001), noAudio(), nullptr, {sink});
    run.start();
    ASSERT_TRUE(run.waitStarted());
    enc::setTestEncodeDelayMs(60);
    for (int i = 0; i < 30; ++i)
        run.session().pushVideo(greyPicture(64, 36, CaptureFormat::Nv12, 100, kT0 + i * 1'001'000 / 30));
    const enc::SessionStats stats = run.stopAndJoin();
    enc::setTestEncodeDelayMs(0);
    EXPECT_LT(stats.frames, stats.takeFrames) << "frames left out";
    EXPECT_EQ(probeEntry(path, "d:0", "stream_tags=timecode"), "10:00:00;00");
}

}  // namespace
}  // namespace kvn::test
