// Media sources on generated files: what they report, the pictures and the
// sound they give, seeks, tracks and bad input.
#include "media_test_support.h"
#include "support/held_cores.h"
#include "support/logged_lines.h"
#include "sources/frame_feed.h"
#include "sources/media_reader.h"
#include "sources/media_state.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace kvn::test {
namespace {

double probedDurationMs(const std::string& path)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                            QString::fromStdString(path)});
    probe.waitForFinished();
    return probe.readAllStandardOutput().trimmed().toDouble() * 1000;
}

TEST(MediaFile, AVideoReportsItsSignalAndShowsItsFirstPictureBeforePlay)
{
    PlayedMedia m("Video", mediaFile("red_green.mp4"));
    ASSERT_TRUE(m.opened());
    const SourceInfo info = m.reported().front();
    EXPECT_FALSE(info.error);
    EXPECT_TRUE(info.clearError);
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 720);
    EXPECT_DOUBLE_EQ(info.fps, 25);
    ASSERT_TRUE(info.duration);
    EXPECT_NEAR(*info.duration, probedDurationMs(mediaFile("red_green.mp4")), 40);
    EXPECT_EQ(info.hasAudio, true);
    EXPECT_EQ(info.audioChannels, 2);
    ASSERT_TRUE(m.tickUntil([&] { return m.centre() != 0; }));
    EXPECT_TRUE(near(m.centre(), 255, 0, 0, 8)) << std::hex << m.centre();
    EXPECT_FALSE(m.source->isPlaying());
    EXPECT_DOUBLE_EQ(m.source->position(), 0);
}

// Held to one core (as under taskset or in a container), a picture larger
// than 1080p decodes on one thread, not the eight it gets on a large machine.
TEST(MediaFile, ALargePictureDecodesOnTheCoresThisProcessMayUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.mp4");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "color=blue:s=2560x1440:r=25:d=0.2",
                            "-c:v", "libx264", "-preset", "ultrafast", path});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    const LoggedLines logged;
    std::optional<PlayedMedia> m;
    {
        const HeldCores one(1);
        ASSERT_TRUE(one.held());
        m.emplace("Video", path.toStdString());  // its thread keeps the one core
    }
    EXPECT_TRUE(m->tickUntil([&] { return !logged.first("software (").isEmpty(); }));
    EXPECT_TRUE(logged.first("software (").contains("software (1 threads")) << logged.first("software (").toStdString();
}

TEST(MediaFile, PlaysTheToneThenAfterASeekGreenAndSilence)
{
    PlayedMedia m("Video", mediaFile("red_green.mp4"));
    ASSERT_TRUE(m.opened());
    m.source->play();
    const std::vector<float> tone = m.soundPeaks(600);
    ASSERT_EQ(tone.size(), 2u);
    EXPECT_NEAR(tone[0], 0.1, 0.015);
    EXPECT_NEAR(tone[1], 0.1, 0.015);
    EXPECT_GT(m.source->position(), 100) << "the clock runs";

    m.source->seek(6000);
    ASSERT_TRUE(m.tickUntil([&] { return near(m.centre(), 0, 128, 0, 12); }));
    EXPECT_GE(m.source->position(), 6000);
    const std::vector<float> quiet = m.soundPeaks(400);
    EXPECT_LT(quiet[0], 0.002);
}

TEST(MediaFile, SeeksInQuickSuccessionEndAtTheLastTarget)
{
    PlayedMedia m("Video", mediaFile("red_green.mp4"));
    ASSERT_TRUE(m.opened());
    for (const double ms : {1000.0, 7000.0, 2000.0, 8000.0})
        m.source->seek(ms);
    ASSERT_TRUE(m.tickUntil([&] { return near(m.centre(), 0, 128, 0, 12); }));
    m.tickFor(200);
    EXPECT_DOUBLE_EQ(m.source->position(), 8000);
}

TEST(MediaFile, AtTheEndItReportsOnceAndPlayStartsItAgain)
{
    PlayedMedia m("Video", mediaFile("red_green.mp4"));
    ASSERT_TRUE(m.opened());
    m.source->seek(9500);
    m.source->play();
    ASSERT_TRUE(m.tickUntil([&] { return m.completed > 0; }));
    m.tickFor(200);
    EXPECT_EQ(m.completed, 1);
    EXPECT_FALSE(m.source->isPlaying());
    m.source->play();
    ASSERT_TRUE(m.tickUntil([&] { return near(m.centre(), 255, 0, 0, 8); }));
    EXPECT_LT(m.source->position(), 2000);
}

TEST(MediaFile, SoundFilesPlayTheTone)
{
    for (const char* file : {"tone.wav", "tone.mp3"}) {
        PlayedMedia m("AudioFile", mediaFile(file));
        ASSERT_TRUE(m.opened()) << file;
        const SourceInfo info = m.reported().front();
        EXPECT_EQ(info.width, 0) << file;
        EXPECT_EQ(info.hasAudio, true) << file;
        m.source->play();
        const std::vector<float> peaks = m.soundPeaks(600);
        EXPECT_NEAR(peaks[0], 0.1, 0.015) << file;
        EXPECT_GT(m.source->position(), 100) << file;
    }
}

TEST(MediaFile, SoundThatChangesOnTheWayPlaysOn)
{
    // Stereo at 48 kHz, then mono at 44.1 kHz: the resampler made for the
    // first read the second's missing plane and ended the program.
    PlayedMedia m("AudioFile", mediaFile("sound_changes.ts"));
    ASSERT_TRUE(m.opened());
    m.source->play();
    m.soundPeaks(400);  // the stereo part
    ASSERT_TRUE(m.tickUntil([&] { return m.source->position() > 1200; }));
    const std::vector<float> peaks = m.soundPeaks(300);  // the mono part, in both channels
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_GT(peaks[0], 0.05);
    EXPECT_GT(peaks[1], 0.05);
}

TEST(MediaFile, CoverArtIsNoPicture)
{
    PlayedMedia m("Video", mediaFile("cover.mp3"));
    ASSERT_TRUE(m.opened());
    const SourceInfo info = m.reported().front();
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.hasAudio, true);
    m.source->play();
    EXPECT_NEAR(m.soundPeaks(500)[0], 0.1, 0.015);
    EXPECT_EQ(m.source->feed->latestFrame(), nullptr);
}

TEST(MediaFile, AdditionalTracksFollowTheMainOneInOneRing)
{
    PlayedMedia m("AudioFile", mediaFile("tracks.mkv"));
    ASSERT_TRUE(m.opened());
    EXPECT_EQ(m.reported().front().audioChannels, 8);
    ASSERT_EQ(m.ring()->channels(), 8);
    m.source->play();
    const std::vector<float> peaks = m.soundPeaks(600);
    EXPECT_NEAR(peaks[0], 0.1, 0.01);
    EXPECT_NEAR(peaks[1], 0.1, 0.01);
    for (int k = 1; k <= 6; ++k)
        EXPECT_NEAR(peaks[std::size_t(k + 1)], 0.05 * k, 0.01) << "channel " << k + 2;
}

TEST(MediaFile, AnAudioTrackBeyondTheLastPlaysTheBestOneAlone)
{
    PlayedMedia m("AudioFile", mediaFile("tracks.mkv"), [](MediaOptions& o) { o.audioTrack = 9; });
    ASSERT_TRUE(m.opened());
    EXPECT_EQ(m.reported().front().audioChannels, 2) << "no additional tracks when a track is chosen";
}

TEST(MediaFile, BadFilesReportOnceAndAreNotRetried)
{
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {mediaFile("missing.mp4"), "Unable to open: no file at " + mediaFile("missing.mp4") +
                                       ". Put it back and press Play, or choose another file in Input Settings"},
        {mediaFile("empty.mp4"), "Unable to open: "},
        {mediaFile("text.mp4"), "Unable to open: "},
        {mediaFile("subtitles_only.mkv"), "No playable audio or video stream"},
        {mediaFile("huge.y4m"), "Unable to open: frame size 100000x100000 is past the limit"},
        {mediaFile("wide.y4m"), "Unable to open: frame size 17000x16 is past the limit"},
        {mediaFile("bomb.png"), "Unable to open: the picture is 16000x16000 (977 MB decoded); Kavren decodes at "
                                "most 256 MB of a picture"},
        {"", "No media selected"},
    };
    for (const auto& c : cases) {
        PlayedMedia m("Video", c.path);
        ASSERT_TRUE(m.opened()) << c.path;
        m.tickFor(600);
        // One report says why, one that a file plays no more until asked.
        const std::vector<SourceInfo> reports = m.reported();
        ASSERT_EQ(reports.size(), c.path.empty() ? 1u : 2u) << c.path;
        ASSERT_TRUE(reports[0].error) << c.path;
        EXPECT_EQ(reports[0].error->rfind(c.error, 0), 0u) << *reports[0].error;
        if (!c.path.empty())
            EXPECT_TRUE(reports[1].stopped && !reports[1].error) << c.path;
    }
}

// A file missing at the start is not tried again by itself; once it is back,
// Play or Restart opens it, and a second Play does not open it again.
TEST(MediaFile, AFileThatComesBackOpensOnPlayOrRestart)
{
    const struct {
        const char* what;
        void (MediaSource::*operation)();
    } cases[] = {{"Play", &MediaSource::play}, {"Restart", &MediaSource::restart}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("clip.mp4");
        PlayedMedia m("Video", path.toStdString());
        ASSERT_TRUE(m.opened()) << c.what;
        m.tickFor(300);
        ASSERT_EQ(m.reported().size(), 2u) << c.what << ": why, and that it stopped";
        ASSERT_TRUE(QFile::copy(QString::fromStdString(mediaFile("red_green.mp4")), path));
        m.tickFor(300);
        EXPECT_EQ(m.reported().size(), 2u) << c.what << ": tried again unasked";
        (*m.source.*c.operation)();
        ASSERT_TRUE(m.tickUntil([&] { return near(m.centre(), 255, 0, 0, 8); })) << c.what;
        const std::vector<SourceInfo> reports = m.reported();
        ASSERT_EQ(reports.size(), 3u) << c.what;
        EXPECT_TRUE(reports[2].clearError && !reports[2].error) << c.what;
        m.source->play();
        m.tickFor(300);
        EXPECT_EQ(m.reported().size(), 3u) << c.what << ": an open file opened again";
    }
}

TEST(MediaFile, ATruncatedFileEndsWithoutHarm)
{
    PlayedMedia m("Video", mediaFile("truncated.mp4"));
    ASSERT_TRUE(m.opened());
    m.source->play();
    m.tickFor(500);
    m.source->seek(5000);
    m.tickFor(200);
}

TEST(MediaFile, AFileOverwrittenWhilePlayingDoesNoHarm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(mediaFile("red_green.mp4")), path));
    PlayedMedia m("Video", path.toStdString());
    ASSERT_TRUE(m.opened());
    m.source->play();
    m.tickFor(300);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    m.source->seek(3000);
    m.tickFor(500);
    m.source->restart();
    m.tickFor(300);
}

TEST(MediaFile, AnAddressWithAPasswordIsNeverShown)
{
    PlayedMedia m("Video", "http://user:secret@127.0.0.1:9/clip.mp4");
    ASSERT_TRUE(m.opened());
    const SourceInfo info = m.reported().front();
    ASSERT_TRUE(info.error);
    EXPECT_EQ(info.error->find("secret"), std::string::npos);
}

TEST(MediaSeek, ANewSeekWaitsWhileTheEarlierOneIsStillWorkedTowards)
{
    const SeekProgress working{.targetPending = true,
                               .hasVideo = true,
                               .heldPicture = true,
                               .reachedTarget = false,
                               .endOfInput = false,
                               .packetsSinceSeek = 10};
    EXPECT_TRUE(seekDeferred(working));
    const std::vector<std::pair<const char*, std::function<void(SeekProgress&)>>> goAhead = {
        {"no earlier target", [](SeekProgress& p) { p.targetPending = false; }},
        {"no video", [](SeekProgress& p) { p.hasVideo = false; }},
        {"nothing decoded towards it yet", [](SeekProgress& p) { p.heldPicture = false; }},
        {"the earlier target reached", [](SeekProgress& p) { p.reachedTarget = true; }},
        {"the input ended", [](SeekProgress& p) { p.endOfInput = true; }},
        {"600 packets read", [](SeekProgress& p) { p.packetsSinceSeek = 600; }},
    };
    for (const auto& [what, change] : goAhead) {
        SeekProgress p = working;
        change(p);
        EXPECT_FALSE(seekDeferred(p)) << what;
    }
}


TEST(MediaFile, LoopingPastTheEndStartsAgain)
{
    PlayedMedia m("Video", mediaFile("red_green.mp4"));
    ASSERT_TRUE(m.opened());
    m.input.loop = true;
    m.source->seek(9400);
    m.source->play();
    ASSERT_TRUE(m.tickUntil([&] { return m.source->position() > 200 && m.source->position() < 4000; }));
    m.tickFor(300);
    EXPECT_TRUE(near(m.centre(), 255, 0, 0, 8)) << std::hex << m.centre() << " at " << std::dec << m.source->position();
    EXPECT_EQ(m.completed, 0);
    EXPECT_EQ(m.source->state().adoptedGeneration, m.source->state().generation)
        << "the pass read ahead of the end was taken over, no seek waited for";
}

TEST(MediaFile, ASeekPastTheEndShowsTheLastPictureAndPlayStartsAgain)
{
    PlayedMedia m("Video", mediaFile("red_green.mp4"));
    ASSERT_TRUE(m.opened());
    m.source->seek(60000);
    ASSERT_TRUE(m.tickUntil([&] { return near(m.centre(), 0, 128, 0, 12) && m.source->state().ended; }));
    m.source->play();
    ASSERT_TRUE(m.tickUntil([&] { return near(m.centre(), 255, 0, 0, 8); }));
    EXPECT_LT(m.source->position(), 2000);
    EXPECT_EQ(m.completed, 0);
}
}  // namespace
}  // namespace kvn::test
