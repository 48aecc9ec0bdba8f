// Clip export from a real Motion JPEG recording: the frames a stretch
// collects, stretches back to back, strictly increasing time stamps, the
// copy's packets and the H.264 file as ffprobe reads them, the failures and
// the progress.
#include "replay/camera_recorder.h"
#include "replay/clip_export.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <fstream>
#include <sstream>

namespace kvn {
namespace {

using test::kStart;

// ffprobe's answer for the file's first video stream, as text.
std::string probe(const QString& path, const QStringList& show)
{
    QProcess ffprobe;
    ffprobe.start("ffprobe", QStringList{"-v", "error", "-select_streams", "v:0"} + show +
                                 QStringList{"-of", "default=nw=1:nk=1", path});
    ffprobe.waitForFinished(30000);
    return ffprobe.readAllStandardOutput().trimmed().toStdString();
}

std::vector<double> packetTimes(const QString& path)
{
    std::vector<double> times;
    std::istringstream lines(probe(path, {"-show_entries", "packet=pts_time"}));
    for (std::string line; std::getline(lines, line);)
        times.push_back(std::stod(line));
    return times;
}

class ClipExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        camera = std::make_shared<CameraRecorder>(test::held(folder + "/session"), 0, 4, 0.0);
        camera->setQueueLimit(200);
        // 50 pictures 40 ms apart, then two 0.3 ms after the last: the same millisecond.
        for (int i = 0; i < 50; ++i)
            camera->pushDroppingOldest(test::noisePicture(64, 36, kStart + 40.0 * i, unsigned(i)));
        for (int i = 1; i <= 2; ++i)
            camera->pushDroppingOldest(test::noisePicture(64, 36, kStart + 40.0 * 49 + 0.3 * i, unsigned(60 + i)));
        camera->finish();
        ASSERT_EQ(camera->recordCount(), 52u);
    }
    void TearDown() override { replayH264Encoders() = saved; }
    QString file(const char* name) const { return QString::fromStdString(folder) + "/" + name; }

    std::string folder;
    std::shared_ptr<CameraRecorder> camera;
    std::vector<std::string> saved = replayH264Encoders();
};

TEST_F(ClipExport, CollectedFramesOfStretches)
{
    const struct {
        const char* what;
        double in, out;
        std::vector<ReplayExportSegment> segments;
        std::vector<double> times;  // offsets from kStart
    } cases[] = {
        {"in and out between two frames", 50, 70, {}, {40}},
        {"before the recording: from the first", -500, 80, {}, {0, 40, 80}},
        {"two stretches", 0, 40, {{nullptr, 0, 0}, {camera, 400, 440}}, {0, 40, 400, 440}},
    };
    for (const auto& c : cases) {
        std::vector<double> times;
        ReplayExportJob job{.recorder = camera, .in = kStart + c.in, .out = kStart + c.out,
                            .path = file("stretch.mov"), .segments = c.segments, .times = &times, .cancel = nullptr};
        for (ReplayExportSegment& segment : job.segments) {
            segment.in += kStart;
            segment.out += kStart;
        }
        QString error;
        ASSERT_TRUE(job.run(ReplayExportMode::Copy, {}, &error)) << c.what << ": " << error.toStdString();
        std::vector<double> offsets;
        for (double t : times)
            offsets.push_back(t - kStart);
        EXPECT_EQ(offsets, c.times) << c.what;
    }
    // The second stretch begins a thirtieth of a second after the first one's last frame.
    const std::vector<double> written = packetTimes(file("stretch.mov"));
    ASSERT_EQ(written.size(), 4u);
    EXPECT_NEAR(written[2] - written[1], 1.0 / 30, 0.002);
}

TEST_F(ClipExport, AHoleInTheRecordingBeforeTheInPointDoesNotLengthenTheStretch)
{
    // Frames 40 ms apart with none from +80 to +280, and an in point at
    // +270: the frame of +80 stands for a frame's time before +280, not
    // for the whole hole.
    auto holed = std::make_shared<CameraRecorder>(test::held(folder + "/holed"), 0, 4, 0.0);
    holed->setQueueLimit(20);
    unsigned seed = 0;
    for (double t : {0.0, 40.0, 80.0, 280.0, 320.0, 360.0, 400.0})
        holed->pushDroppingOldest(test::noisePicture(64, 36, kStart + t, seed++));
    holed->finish();
    ReplayExportJob job{.recorder = holed, .in = kStart + 270, .out = kStart + 400, .path = file("holed.mov"),
                        .segments = {}, .times = nullptr, .cancel = nullptr};
    QString error;
    ASSERT_TRUE(job.run(ReplayExportMode::Copy, {}, &error)) << error.toStdString();
    const std::vector<double> written = packetTimes(file("holed.mov"));
    const std::vector<double> wanted{0, 0.050, 0.090, 0.130, 0.170};
    ASSERT_EQ(written.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        EXPECT_NEAR(written[i], wanted[i], 0.001) << "packet " << i;
}

TEST_F(ClipExport, AHoleInTheRecordingBeforeTheOutPointDoesNotShortenTheStretch)
{
    // No frame from +80 to +400 and an out point at +370: the frame of +80
    // stands until the out point, in one file and before a further stretch.
    auto holed = std::make_shared<CameraRecorder>(test::held(folder + "/holed"), 0, 4, 0.0);
    holed->setQueueLimit(20);
    unsigned seed = 0;
    for (double t : {0.0, 40.0, 80.0, 400.0, 440.0})
        holed->pushDroppingOldest(test::noisePicture(64, 36, kStart + t, seed++));
    holed->finish();
    const struct {
        const char* what;
        std::vector<ReplayExportSegment> segments;
        const char* probed;  // the stream's end, or the second stretch's start
        double seconds;
    } cases[] = {
        {"alone", {}, "stream=duration", 0.370},
        {"before a further stretch", {{holed, kStart + 400, kStart + 440}}, "packet=pts_time", 0.370},
        {"at the recording's end: a frame", {}, "stream=duration", 0.033},
    };
    for (const auto& c : cases) {
        const bool atEnd = c.seconds < 0.1;
        ReplayExportJob job{.recorder = holed, .in = kStart + (atEnd ? 440 : 0), .out = kStart + (atEnd ? 900 : 370),
                            .path = file("held.mov"), .segments = c.segments, .times = nullptr, .cancel = nullptr};
        QString error;
        ASSERT_TRUE(job.run(ReplayExportMode::Copy, {}, &error)) << c.what << ": " << error.toStdString();
        std::istringstream lines(probe(file("held.mov"), {"-show_entries", c.probed}));
        std::vector<double> values;
        for (std::string line; std::getline(lines, line);)
            values.push_back(std::stod(line));
        ASSERT_FALSE(values.empty()) << c.what;
        EXPECT_NEAR(c.segments.empty() ? values.back() : values.at(3), c.seconds, 0.002) << c.what;
    }
}

TEST_F(ClipExport, CopiedPacketsKeepTheirBytesAndTimeStampsAlwaysIncrease)
{
    ReplayExportJob job{.recorder = camera, .in = kStart + 40.0 * 45, .out = kStart + 90000, .path = file("copy.mov"),
                        .segments = {}, .times = nullptr, .cancel = nullptr};
    std::vector<double> progress;
    ASSERT_TRUE(job.run(ReplayExportMode::Copy, [&](double p) { progress.push_back(p); }, nullptr));
    EXPECT_EQ(probe(file("copy.mov"), {"-show_entries", "stream=codec_name"}), "mjpeg");
    const std::vector<double> times = packetTimes(file("copy.mov"));
    ASSERT_EQ(times.size(), 7u);  // pictures 45 to 49 and the two in the same millisecond
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GT(times[i], times[i - 1]) << "packet " << i;
    EXPECT_EQ(progress, (std::vector<double>{0.0, 1.0}));

    // The first packet of the file is the recorded one, byte for byte.
    QProcess extract;
    extract.start("ffmpeg", {"-v", "error", "-y", "-i", file("copy.mov"), "-c", "copy", "-frames:v", "1", "-f",
                             "mjpeg", file("first.mjpg")});
    ASSERT_TRUE(extract.waitForFinished(30000));
    VideoIndexRecord record;
    std::vector<std::uint8_t> recorded;
    ASSERT_TRUE(camera->lookup(kStart + 40.0 * 45, record) && camera->readPacket(record, recorded));
    std::ifstream in(file("first.mjpg").toStdString(), std::ios::binary);
    const std::vector<std::uint8_t> exported((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(exported, recorded);
}

TEST_F(ClipExport, H264AtTheModesRateWithoutBFrames)
{
    ReplayExportJob job{.recorder = camera, .in = kStart, .out = kStart + 40.0 * 49, .path = file("event.mp4"),
                        .segments = {}, .times = nullptr, .cancel = nullptr};
    std::vector<double> progress;
    QString error;
    ASSERT_TRUE(job.run(ReplayExportMode::MediumQuality, [&](double p) { progress.push_back(p); }, &error))
        << error.toStdString();
    EXPECT_EQ(probe(file("event.mp4"), {"-show_entries", "stream=codec_name,has_b_frames,width,height"}),
              "h264\n64\n36\n0");
    EXPECT_EQ(packetTimes(file("event.mp4")).size(), 50u);
    EXPECT_EQ(progress, (std::vector<double>{0.0, 0.2, 0.4, 0.6, 0.8, 1.0}));
}

TEST_F(ClipExport, Failures)
{
    QString error;
    const ReplayExportJob none{.recorder = nullptr, .in = kStart, .out = kStart + 1000, .path = file("none.mp4"),
                               .segments = {}, .times = nullptr, .cancel = nullptr};
    EXPECT_FALSE(none.run(ReplayExportMode::MediumQuality, {}, &error));
    EXPECT_EQ(error, "No recorded video for " + file("none.mp4"));

    const ReplayExportJob unwritable{.recorder = camera, .in = kStart, .out = kStart + 100,
                                     .path = file("no-such-folder/event.mp4"), .segments = {}, .times = nullptr,
                                     .cancel = nullptr};
    EXPECT_FALSE(unwritable.run(ReplayExportMode::MediumQuality, {}, &error));
    EXPECT_EQ(error, "Export failed: " + file("no-such-folder/event.mp4"));

    replayH264Encoders() = {};  // no H.264 encoder: the MP4 modes fail, the copy still works
    ReplayExportJob job{.recorder = camera, .in = kStart, .out = kStart + 100, .path = file("event.mp4"),
                        .segments = {}, .times = nullptr, .cancel = nullptr};
    std::vector<double> progress;
    EXPECT_FALSE(job.run(ReplayExportMode::HighQuality, [&](double p) { progress.push_back(p); }, &error));
    EXPECT_EQ(error, "Export failed: " + file("event.mp4"));
    EXPECT_EQ(progress, std::vector<double>{1.0}) << "the end is reported after the output was set up";
    job.path = file("event.mov");
    EXPECT_TRUE(job.run(ReplayExportMode::Copy, {}, nullptr));
}

}  // namespace
}  // namespace kvn
