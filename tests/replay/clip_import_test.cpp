// Clip import: the placement and size rules by table, one file decoded into
// real Clips recorders (letterboxed pictures, sound, the time axis), the
// refusals (text, sound only, playlists pulling in other files or the
// network), and the engine's queue with its events, errors and stop.
#include "fake_taps.h"
#include "model/chosen_folders.h"
#include "model/api_error.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/clip_import.h"
#include "replay/replay_decoder.h"
#include "replay/replay_engine.h"
#include "replay/replay_files.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <chrono>

namespace kvn {
namespace {

using test::kStart;

// Writes a test clip with ffmpeg; false when it could not.
bool makeClip(const std::string& path, const QStringList& args)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args +
                                               QStringList{QString::fromStdString(path)});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

bool makePattern(const std::string& path, const QString& size, double seconds, bool sound = true)
{
    QStringList args{"-f", "lavfi", "-i",
                     QStringLiteral("testsrc2=s=%1:r=25:d=%2").arg(size).arg(seconds)};
    if (sound)
        args += QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=frequency=1000:duration=%1").arg(seconds)};
    args += QStringList{"-c:v", "mjpeg", "-q:v", "5", "-pix_fmt", "yuvj420p", "-c:a", "pcm_s16le"};
    return makeClip(path, args);
}

void writeText(const std::string& path, const QByteArray& text)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(ClipImportRules, PictureSize)
{
    const struct {
        const char* text;
        ImportSize size;
    } cases[] = {{"1920x1080", {1920, 1080}}, {"1281x721", {1280, 720}}, {"10000x10000", {7680, 4320}},
                 {"8x8", {16, 16}},           {"wide", {1920, 1080}},    {"640x360x2", {1920, 1080}}};
    for (const auto& c : cases)
        EXPECT_EQ(replayImportSize(c.text), c.size) << c.text;
}

TEST(ClipImportRules, LetterboxedPlacement)
{
    const struct {
        const char* what;
        int width, height, sarNum, sarDen;
        ImportSize target;
        ImportPlacement at;
    } cases[] = {
        {"4:3 into 16:9", 640, 480, 1, 1, {1920, 1080}, {1440, 1080, 240, 0}},
        {"anamorphic 720x576", 720, 576, 4, 3, {1920, 1080}, {1800, 1080, 60, 0}},
        {"no aspect ratio", 640, 480, 0, 1, {1920, 1080}, {1440, 1080, 240, 0}},
        {"16:9 exactly", 1280, 720, 1, 1, {1920, 1080}, {1920, 1080, 0, 0}},
        {"tall into wide", 720, 1280, 1, 1, {1920, 1080}, {608, 1080, 656, 0}},
        {"wide into tall", 1920, 1080, 1, 1, {640, 960}, {640, 360, 0, 300}},
        {"odd offsets kept even", 640, 480, 1, 1, {1282, 720}, {960, 720, 160, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replayImportPlacement(c.width, c.height, c.sarNum, c.sarDen, c.target), c.at) << c.what;
}

TEST(ClipImportRules, ImportPathsOfAValue)
{
    EXPECT_EQ(replayImportPaths(R"(  "/a/one.mp4"  || "/b/two words.mov" )"),
              (std::vector<std::string>{"/a/one.mp4", "/b/two words.mov"}));
    EXPECT_EQ(replayImportPaths("/one.mp4"), (std::vector<std::string>{"/one.mp4"}));
    EXPECT_TRUE(replayImportPaths("").empty());
    EXPECT_TRUE(replayImportPaths(R"( | "" |)").empty());
}

class ClipImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        camera = std::make_unique<CameraRecorder>(test::held(folder + "/Clips"), 0, 4, 0.0);
        audio = std::make_unique<AudioRecorder>(test::held(folder + "/Clips"), "cam1", "", 2, nullptr);
    }
    ImportResult import(const std::string& path, int width = 320, int height = 180)
    {
        return importClipFile(path, *camera, audio.get(), width, height, kStart, cancel, {});
    }

    std::string folder;
    std::unique_ptr<CameraRecorder> camera;
    std::unique_ptr<AudioRecorder> audio;
    std::atomic<bool> cancel{false};
};

TEST_F(ClipImport, A4By3ClipIsLetterboxedWithItsSoundOnTheTimeAxis)
{
    const std::string clip = folder + "/four-three.mkv";
    ASSERT_TRUE(makePattern(clip, "640x480", 1.0));
    const ImportResult result = import(clip);
    ASSERT_EQ(result.error, "");
    EXPECT_DOUBLE_EQ(result.start, kStart);
    EXPECT_NEAR(result.end - result.start, 1000, 1);
    EXPECT_EQ(camera->recordCount(), 25u);
    EXPECT_DOUBLE_EQ(camera->firstTime(), kStart);
    EXPECT_NEAR(camera->lastTime(), kStart + 960, 1);

    VideoIndexRecord record;
    std::vector<std::uint8_t> packet;
    ASSERT_TRUE(camera->lookup(kStart, record) && camera->readPacket(record, packet));
    ReplayDecoder decoder;
    const QImage picture = decoder.decodeRgb(camera->proRes(), 1, packet);
    ASSERT_EQ(picture.size(), QSize(320, 180));
    // 240 x 180 at x = 40: black bars left and right, the pattern between.
    for (int x : {5, 35, 285, 315})
        EXPECT_LT(qGray(picture.pixel(x, 90)), 24) << "bar at x " << x;
    int bright = 0;
    for (int x = 44; x < 276; x += 4)
        bright += qGray(picture.pixel(x, 90)) > 40;
    EXPECT_GT(bright, 40) << "the pattern inside";

    EXPECT_NEAR(audio->firstTime(), kStart, 1);
    EXPECT_NEAR(double(audio->framesWritten()), 48000, 1200) << "one second of sound";
}

TEST_F(ClipImport, SoundThatChangesOnTheWayIsImportedWhole)
{
    // MPEG-TS: a second of stereo at 48 kHz, then one of mono at 44.1 kHz.
    const std::string first = folder + "/a.ts", second = folder + "/b.ts";
    ASSERT_TRUE(makeClip(first, {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=1", "-f", "lavfi", "-i",
                                 "aevalsrc=0.1*sin(2*PI*1000*t)|0.1*sin(2*PI*1000*t):s=48000:d=1", "-c:v",
                                 "mpeg2video", "-c:a", "mp2", "-f", "mpegts"}));
    ASSERT_TRUE(makeClip(second, {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=1", "-f", "lavfi", "-i",
                                  "aevalsrc=0.1*sin(2*PI*1000*t):s=44100:d=1", "-c:v", "mpeg2video", "-c:a", "mp2",
                                  "-output_ts_offset", "1", "-f", "mpegts"}));
    QFile a(QString::fromStdString(first)), b(QString::fromStdString(second));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    writeText(folder + "/changes.ts", a.readAll() + b.readAll());
    const ImportResult result = import(folder + "/changes.ts");
    ASSERT_EQ(result.error, "");
    EXPECT_NEAR(double(audio->framesWritten()), 2 * 48000, 4800) << "both seconds of sound";
}

TEST_F(ClipImport, FilesThatAreNoVideoClipsFailWithTheirText)
{
    writeText(folder + "/clip.mp4", "this is a text file, not a clip\n");
    ASSERT_TRUE(makeClip(folder + "/tone.wav", {"-f", "lavfi", "-i", "sine=duration=1"}));
    // A playlist naming a local file and a web address, and a concatenation list.
    writeText(folder + "/list.m3u8",
              "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n/etc/passwd\n#EXTINF:10,\nhttp://127.0.0.1:9/x.ts\n"
              "#EXT-X-ENDLIST\n");
    writeText(folder + "/list.ffconcat", "ffconcat version 1.0\nfile '/etc/passwd'\n");
    const struct {
        const char* file;
        std::string error;
    } cases[] = {
        {"clip.mp4", "Unable to open clip.mp4"},
        {"tone.wav", "tone.wav has no video"},
        {"list.m3u8", "Unable to open list.m3u8"},
        {"list.ffconcat", "Unable to open list.ffconcat"},
        {"missing.mp4", "Unable to open missing.mp4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(import(folder + "/" + c.file).error, c.error) << c.file;
    EXPECT_EQ(camera->recordCount(), 0u);
}

// The engine with a Replay input on a store of its own.
class ImportQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ReplaySource settings;
        settings.folder = folder + "/session";
        chooseFolder(store, QString::fromStdString(settings.folder));  // as the replay's folder field does
        settings.size = "320x180";
        settings.selectedList = 3;
        store.state.inputs.push_back(test::replayInputState("replay-a", "Replay", settings));
        ReplayEngine::Services services;
        services.store = &store;
        services.taps = &taps;
        services.nowMs = [] { return kStart; };
        replay.attach(std::move(services));
        replay.syncSession();
    }
    const std::vector<ReplayEvent>& events() { return store.inputByKey("replay-a")->source.replay->events; }
    // Runs the event loop until the import thread is done and its results are in.
    bool settle(int ms = 30000)
    {
        return test::waitUntil(
            [this] {
                QCoreApplication::processEvents();
                return !replay.importing();
            },
            ms);
    }
    std::string apiError(const std::vector<std::string>& paths)
    {
        try {
            replay.importFiles(paths);
        } catch (const ApiError& e) {
            return e.what();
        }
        return "";
    }

    Store store;
    test::FakeTaps taps;
    ReplayEngine replay;
    std::string folder;
};

TEST_F(ImportQueue, EachFileBecomesAClipEventAndABadOneInTheMiddleFailsAlone)
{
    const std::string first = folder + "/first clip.mkv", text = folder + "/clip.mp4", last = folder + "/last.mkv";
    ASSERT_TRUE(makePattern(first, "640x480", 0.6));
    writeText(text, "not a clip");
    ASSERT_TRUE(makePattern(last, "1280x720", 0.6));
    EXPECT_EQ(apiError({first, text, last}), "");
    ASSERT_TRUE(settle());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(events().size(), 2u);
    const ReplayEvent& a = events()[0];
    const ReplayEvent& b = events()[1];
    EXPECT_EQ(a.text, "first clip");
    EXPECT_EQ(a.clip, first);
    EXPECT_EQ(a.camera, 17);
    EXPECT_EQ(a.cameras, std::vector<int>{17});
    EXPECT_EQ(a.list, 3);
    EXPECT_DOUBLE_EQ(a.speed, 1.0);
    EXPECT_DOUBLE_EQ(a.inPoint, kStart);
    EXPECT_DOUBLE_EQ(a.clipStart, a.inPoint);
    EXPECT_EQ(b.clip, last) << "the clip is its own, not the one before it";
    EXPECT_GE(b.inPoint - (a.outPoint - 40), 1000) << "a second after the first clip's last picture";
    EXPECT_EQ(replay.lastAddedId(), b.id);
    EXPECT_EQ(replay.importStatus(), "Unable to open clip.mp4") << "the failure stays as the last message";
}

TEST_F(ImportQueue, RefusalsOfTheCall)
{
    EXPECT_EQ(apiError({}), "No file to import");
    const std::string clip = folder + "/clip.mkv";
    ASSERT_TRUE(makePattern(clip, "320x180", 0.4, false));
    // A missing path is named, and the files that exist still import.
    EXPECT_EQ(apiError({folder + "/gone.mp4", clip}), "File not found: " + folder + "/gone.mp4");
    ASSERT_TRUE(settle());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(events().size(), 1u);

    store.state.inputs.clear();
    replay.syncSession();
    EXPECT_EQ(apiError({clip}), "No Instant Replay input");
}

TEST_F(ImportQueue, StoppingDuringAnImportEndsSoonAndLeavesTheClipsFilesInAgreement)
{
    const std::string clip = folder + "/long.mkv";
    ASSERT_TRUE(makePattern(clip, "640x480", 40));
    replay.importFiles({clip});
    ASSERT_TRUE(test::waitUntil([this] { return replay.recorder(16)->recordCount() > 10; }, 20000));
    const auto before = std::chrono::steady_clock::now();
    replay.stopImports();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_FALSE(replay.importing());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(events().empty()) << "a cancelled import is not reported";

    auto camera = replay.recorder(16);
    const std::vector<VideoIndexRecord> records = test::videoIndexAt(camera->indexPath());
    ASSERT_FALSE(records.empty());
    EXPECT_LT(records.size(), 1000u) << "the import stopped";
    std::int64_t end = 0;
    for (const VideoIndexRecord& r : records) {
        EXPECT_EQ(r.offset, end) << "packets back to back";
        end = r.offset + r.length;
    }
    EXPECT_EQ(test::sizeAt(camera->dataPath()), end) << "the data ends with the last indexed packet";
}

}  // namespace
}  // namespace kvn
