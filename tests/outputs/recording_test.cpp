// Recording, Recording 2 and WAV sessions of a façade over a store of
// the test's own: folders, file names, status flags, splits and reports.
#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "model/api_error.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/capture_host.h"
#include "outputs/encoder/encoder_choice.h"
#include "outputs/outputs.h"
#include "controller_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "platform/held_folder.h"

namespace kvn::test {

class Recording : public testing::Test {
protected:
    Recording() : outputs(OutputsServices{&captures, &taps, &store, {}})
    {
        // The folder is only named, not created. Starting a recording makes it, while tests that
        // place files there first must create it themselves.
        folder = dir.path().toStdString() + "/rec";
        store.settings.display.outputSize = "64x36";
        store.settings.recording.folder = folder;
        store.settings.recording.filenameFormat = "{0}";
        RecorderSettings recorder;
        // A software MJPEG recorder at a tiny size keeps the sessions light and independent of the
        // machine's video hardware.
        recorder.format = "AVI";
        recorder.aviCodec = "MJPEG Encoder DMO";
        recorder.hwEncoder = false;
        recorder.size = "";  // the production's
        store.settings.recording.recorders = {recorder};
    }

    const OutputsStatus& status() const { return store.state.outputsStatus; }
    // The recorder's next MP4 in the recording folder, as a take names it.
    std::string recordingPath(const RecorderSettings& recorder)
    {
        // The name is worked out against an opened folder, so the folder must exist before this is
        // called. The result is a bare name and is joined to the path here.
        const HeldFolderPtr held = HeldFolder::open(QString::fromStdString(folder));
        return folder + "/" + outputs.recordings().recordingName(recorder, "mp4", *held);
    }
    // Keeps the order of the session list, so comparisons also check which session was started
    // first.
    std::vector<OutputKind> kinds() const
    {
        std::vector<OutputKind> out;
        for (const auto& session : outputs.sessions())
            out.push_back(session.kind);
        return out;
    }
    // A substring search over the whole log; it cannot tell how often a text was logged or in what
    // order.
    bool logHas(const QString& text) const
    {
        return std::any_of(outputs.log().lines().begin(), outputs.log().lines().end(),
                           [&](const QString& line) { return line.contains(text); });
    }

    QTemporaryDir dir;
    std::string folder;
    NoCaptures captures;
    Taps taps;
    Store store;
    Outputs outputs;
};

TEST_F(Recording, FoldersThatCannotBeUsedRefuseTheStart)
{
    store.settings.recording.folder = "";
    EXPECT_EQ(errorOf([&] { outputs.startRecording(); }), "Unable to create the recording folder ");
    // A regular file stands where a parent folder would be needed, so creating the path fails
    // whatever rights the test runs with.
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    store.settings.recording.folder = dir.path().toStdString() + "/file/sub";
    EXPECT_EQ(errorOf([&] { outputs.startRecording(); }),
              "Unable to create the recording folder " + store.settings.recording.folder);
    EXPECT_TRUE(outputs.sessions().empty());
    EXPECT_FALSE(status().recording);
}

TEST_F(Recording, FileNames)
{
    QDir().mkpath(QString::fromStdString(folder));
    RecorderSettings r;
    // The stored name is cut to its last part after either kind of slash and loses its extension,
    // so "../../etc/passwd" gives "passwd.mp4" and "dir/" falls back to "capture". The format is
    // filled in next, and slashes or colons left in the result become hyphens. Expected texts are
    // beginnings only, because a date may follow.
    const struct {
        const char* filename;
        const char* format;
        const char* expected;
    } cases[] = {
        {"D:\\takes\\show.final.mov", "{0}", "show.final.mp4"},
        {".hidden", "{0}", ".hidden.mp4"},
        {"", "{0}_{0}", "capture_capture.mp4"},
        {"../../etc/passwd", "{0}", "passwd.mp4"},
        {"dir/", "{0}", "capture.mp4"},
        {"a:b", "{0}/{1:yyyy}/", "a-b-"},  // the date follows
        {"x", "", "x.mp4"},
        {"x", "{1}{1:}", "{1}{1-}.mp4"},
    };
    for (const auto& c : cases) {
        r.filename = c.filename;
        store.settings.recording.filenameFormat = c.format;
        const std::string path = recordingPath(r);
        ASSERT_TRUE(path.starts_with(folder + "/")) << c.filename;
        EXPECT_TRUE(path.substr(folder.size() + 1).starts_with(c.expected)) << c.filename << " gave " << path;
        EXPECT_EQ(path.find('/', folder.size() + 1), std::string::npos) << "no sub-folder: " << path;
    }
    r.filename = "capture.mp4";
    store.settings.recording.filenameFormat = "{0}";
    // Each temporary QFile is closed at the end of its statement and leaves an empty file, which
    // is enough to take the name.
    for (const char* name : {"capture.mp4", "capture 2.mp4"})
        QFile(QString::fromStdString(folder + "/" + name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(recordingPath(r), folder + "/capture 3.mp4");
}

TEST_F(Recording, EveryNumberTakenFailsRatherThanOverwriting)
{
    QDir().mkpath(QString::fromStdString(folder));
    QFile(QString::fromStdString(folder + "/capture.avi")).open(QIODevice::WriteOnly);
    // With the plain name above, this takes all the numbers the search goes through. The files are
    // empty, so a size still at 0 afterwards shows that the first was not written to.
    for (int n = 2; n <= 999; ++n)
        QFile(QString::fromStdString(folder + "/capture " + std::to_string(n) + ".avi")).open(QIODevice::WriteOnly);
    const std::string error = errorOf([&] { outputs.startRecording(); });
    EXPECT_TRUE(error.starts_with("No free file name for " + folder + "/capture.avi")) << error;
    EXPECT_EQ(QFileInfo(QString::fromStdString(folder + "/capture.avi")).size(), 0) << "nothing overwritten";
    EXPECT_TRUE(outputs.sessions().empty());
}

TEST_F(Recording, StartsStopsAndReports)
{
    auto& recorders = store.settings.recording.recorders;
    // The second recorder is a copy of the first that is then switched off, so being disabled is
    // what keeps it from starting.
    recorders.push_back(recorders[0]);
    recorders[1].enabled = false;
    recorders[1].newFileEvery = "10";
    // The recorder's rate differs from the production's on purpose: the start goes ahead but must
    // log the mismatch.
    recorders[0].frameRate = "PAL 25p";
    store.settings.display.frameRate = "PAL 50p";
    store.settings.recording.wavRecord = true;
    store.settings.recording.recorders[0].audio = false;
    outputs.startRecording();
    EXPECT_EQ(kinds(), (std::vector<OutputKind>{OutputKind::Recording, OutputKind::WavRecording}))
        << "Recording 2 is off; WAV needs no recorder sound";
    EXPECT_TRUE(status().recording);
    EXPECT_GT(status().recordingStart, 0);
    EXPECT_TRUE(logHas("Recording at PAL 25p while the production runs at PAL 50p"));
    const auto sessions = outputs.sessions();
    EXPECT_EQ(sessions[0].file, folder + "/capture.avi");
    EXPECT_EQ(sessions[0].resolution, "64x36");
    EXPECT_EQ(sessions[0].audio, "None");
    EXPECT_EQ(sessions[1].file, folder + "/capture.wav");
    EXPECT_EQ(sessions[1].codec, "PCM");

    outputs.startRecording();  // already running: nothing
    EXPECT_EQ(outputs.sessions().size(), 2u);

    // The sessions leave the list and the flag drops at once, while the files are finished in the
    // background. The reports therefore have to be waited for by pumping events.
    outputs.stopRecording();
    EXPECT_TRUE(outputs.sessions().empty());
    EXPECT_FALSE(status().recording);
    EXPECT_TRUE(pumpFor([&] { return logHas("Audio Recording (WAV) finished: ") && logHas("Recording finished: "); }));
    EXPECT_TRUE(logHas(QString::fromStdString("Recording finished: " + folder + "/capture.avi (00:00:00, ")));
    // No capture ever gave a picture: the empty file is reported, not passed off as a recording.
    EXPECT_TRUE(logHas(QString::fromStdString("Recording error: no pictures were recorded in " + folder
                                              + "/capture.avi (stopped before the encoder had started)")));
    EXPECT_FALSE(logHas("Audio Recording (WAV) error")) << "a sound-only recording takes no pictures";
}

TEST_F(Recording, NewFileEverySplitsIntoConsecutiveFiles)
{
    // The setting counts minutes, and the next line shortens a minute to 300 ms, so the first
    // split is due after about 0.3 seconds instead of 60. The wait below allows 5 seconds for it.
    store.settings.recording.recorders[0].newFileEvery = "1";
    outputs.setSplitMinuteMs(300);
    outputs.startRecording();
    ASSERT_TRUE(pumpFor([&] { return logHas("capture 2.avi"); }, 5000));
    EXPECT_EQ(kinds(), std::vector<OutputKind>{OutputKind::Recording})
        << "the old session stopped once the new one ran";
    EXPECT_TRUE(status().recording);
    outputs.stopRecording();
    // Nothing left to split: the timer stops itself.
    outputs.recordings().splitRecordings(0);
    EXPECT_TRUE(outputs.sessions().empty());
}

TEST_F(Recording, EncoderAvailabilityAnswersTheProbeOnceItHasRun)
{
    // Seeding the result makes the answer the same on a machine with or without such an encoder.
    // The probe's result is shared beyond this fixture, so it is cleared again at the end to keep
    // it from reaching later tests.
    enc::seedHardwareProbe(enc::HardwareEncoders{"h264_nvenc", "hevc_nvenc"});
    EXPECT_EQ(outputs.encoderAvailability(), (std::pair<std::string, std::string>{"h264_nvenc", "hevc_nvenc"}));
    enc::seedHardwareProbe(std::nullopt);
}

}  // namespace kvn::test
