// The Audio Recorder: stored tracks, file and tap names, and takes recorded
// from taps a test fills itself.
#include "audio/audio_tap.h"
#include "audio/recorder_tracks.h"
#include "audio/track_recorder.h"
#include "platform/held_folder.h"
#include "audio/virtual_cables.h"
#include "model/api_error.h"
#include "model/app_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace kvn {
namespace {

// Checks how stored settings become tracks, folders and names, and how a recorder turns those
// tracks into WAV files. FakeTaps takes the place of the audio engine: the recorder asks it for
// taps, the test writes frames into their rings, and the recorder's writer thread carries them to
// disk. It keeps the taps in the order they were added and given back, so comparing the two lists
// shows that each one was returned. The fixture's recorder runs on a fixed clock, which makes file
// names predictable and lets two takes fall in the same second.
class FakeTaps final : public AudioTapHost {
public:
    std::shared_ptr<AudioTap> addTap(const std::string& name, int channels) override
    {
        added.push_back(std::make_shared<AudioTap>(name, channels));
        return added.back();
    }
    void removeTap(const std::shared_ptr<AudioTap>& tap) override { removed.push_back(tap); }

    std::vector<std::shared_ptr<AudioTap>> added;
    std::vector<std::shared_ptr<AudioTap>> removed;
};

// The value is stored as it is, whatever its JSON type, so tests can hand the readers damaged
// settings.
AppSettings withRecorder(const Json& recorder)
{
    AppSettings settings;
    settings.ext.editObject()["audioRecorder"] = recorder;
    return settings;
}

TEST(RecorderTracks, StoredEntriesOfTheWrongTypeAreSkipped)
{
    const Json tracks = Json::parse(R"([
        {"name": "Mic", "source": "Inputs", "inputs": ["k1", 7, "k2"], "enabled": false},
        "not an object", 3, null,
        {"name": 5, "source": "Master"},
        {"source": ["Master"]},
        {"enabled": "yes"},
        {"source": "Bus C", "inputs": "k9"}
    ])");
    // A wrong type for name, source or enabled drops the whole entry. Inside inputs the damage
    // stays local: the 7 is left out of the first list, and the plain string "k9" gives an empty
    // list. Missing fields take defaults, an empty name and enabled.
    const std::vector<Track> read = loadTracks(withRecorder({{"tracks", tracks}}));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], (Track{"Mic", "Inputs", {"k1", "k2"}, false}));
    EXPECT_EQ(read[1], (Track{"", "Bus C", {}, true}));

    const Track fallback{"Track 1", "Inputs", {}, true};
    // None of these yields a usable entry: no settings, settings or a track list of the wrong
    // type, an empty list, and a list without objects. Each gives the one default track, so the
    // result is never empty.
    for (const Json& stored : {Json(), Json("x"), Json{{"tracks", "x"}}, Json{{"tracks", Json::array()}},
                               Json{{"tracks", Json::array({1, "two"})}}}) {
        const std::vector<Track> none = loadTracks(withRecorder(stored));
        ASSERT_EQ(none.size(), 1u) << stored.dump();
        EXPECT_EQ(none[0], fallback) << stored.dump();
    }
}

TEST(RecorderTracks, FolderFallsBackToRecordingsThenDocuments)
{
    // The recorder's own folder comes first, then the general recording folder, then one under the
    // home directory. An empty string counts as not set.
    AppSettings settings = withRecorder({{"folder", ""}});
    EXPECT_EQ(recordingFolder(settings), (QDir::homePath() + "/Documents/Kavren").toStdString());
    settings.recording.folder = "/rec";
    EXPECT_EQ(recordingFolder(settings), "/rec");
    settings.ext.editObject()["audioRecorder"]["folder"] = "/sound";
    EXPECT_EQ(recordingFolder(settings), "/sound");
    // With the whole section replaced by a string, the general folder applies again and the
    // section reads as an empty object.
    settings.ext.editObject()["audioRecorder"] = "broken";
    EXPECT_EQ(recordingFolder(settings), "/rec");
    EXPECT_EQ(recorderSettings(settings), Json::object());
}

TEST(RecorderTracks, TapAndFileNames)
{
    // A bus source names its tap without the space and ignores the inputs, while other sources
    // become a sum of the ticked keys. In file names each of the nine reserved characters turns
    // into one underscore, outer spaces stay, and an empty name is replaced by the track's
    // position.
    const struct {
        Track track;
        int position;
        std::string tap, file;
    } cases[] = {
        {{"Mic: A/B", "Inputs", {"k1", "k2"}}, 1, "sum:k1,k2", "Mic_ A_B"},
        {{R"(\/:*?"<>|)", "Inputs", {}}, 1, "sum:", "_________"},
        {{"", "Master", {"k1"}}, 3, "Master", "Track 3"},
        {{" Bus ", "Bus C", {}}, 2, "BusC", " Bus "},
        {{"x", "Bus A ", {"k"}}, 1, "sum:k", "x"},  // not a bus entry
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trackTapSource(c.track), c.tap) << c.track.source;
        EXPECT_EQ(trackFileName(c.track, c.position), c.file) << c.track.name;
    }
}

class TrackRecorderTest : public ::testing::Test {
protected:
    TrackRecorderTest()
    {
        recorder.now = [] { return QDateTime(QDate(2024, 5, 1), QTime(14, 3, 7)); };
    }
    // Stopping here ends a take that a failed assertion left running, while the taps and the
    // temporary folder still exist.
    ~TrackRecorderTest() override { recorder.stop(); }

    AppSettings settings(const Json& tracks) const
    {
        return withRecorder({{"tracks", tracks}, {"folder", folder()}});
    }
    // Neither level of this path exists at first, so a start has to create both.
    std::string folder() const { return dir.filePath("takes/new").toStdString(); }
    QString file(const char* name) const { return QString::fromStdString(folder()) + "/" + name; }

    QTemporaryDir dir;
    FakeTaps taps;
    // Declared last, the recorder is destroyed before the taps and the folder it works with.
    TrackRecorder recorder;
};

TEST_F(TrackRecorderTest, ATakeWritesOneFilePerTrackFromItsTap)
{
    const Json tracks = Json::parse(R"([
        {"name": "", "source": "Master", "inputs": ["ignored"]},
        {"name": "Off", "source": "Master", "enabled": false},
        {"name": "Nothing ticked", "source": "Inputs"},
        {"name": "Mic", "source": "Bus C"},
        {"name": "Mic", "source": "Inputs", "inputs": ["k1", "k2"]}
    ])");
    recorder.start(&taps, settings(tracks));
    ASSERT_TRUE(recorder.recording());
    const std::vector<std::string> paths = recorder.filePaths();
    // Three of the five tracks are recorded: the disabled one and the one with no inputs ticked
    // are passed over without an error.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], file("2024-05-01 14-03-07 - Track 1.wav").toStdString());
    EXPECT_EQ(paths[1], file("2024-05-01 14-03-07 - Mic.wav").toStdString());
    EXPECT_EQ(paths[2], file("2024-05-01 14-03-07 - Mic (2).wav").toStdString());  // names alike, files apart
    ASSERT_EQ(taps.added.size(), 3u);
    EXPECT_EQ(taps.added[0]->source, "Master");
    EXPECT_EQ(taps.added[1]->source, "BusC");
    EXPECT_EQ(taps.added[2]->source, "sum:k1,k2");

    recorder.start(&taps, settings(tracks));  // while recording: nothing changes
    EXPECT_EQ(taps.added.size(), 3u);

    // 1 s of a level per tap, written while the writer thread runs.
    for (int block = 0; block < 100; ++block) {
        for (std::size_t t = 0; t < taps.added.size(); ++t) {
            const std::vector<float> frames(480 * 2, 0.1f * float(t + 1));
            taps.added[t]->ring.write(frames.data(), 480);
        }
        // The pauses let the writer thread empty the rings during the take. No pause follows the
        // last 19 blocks, so stop() has to write whatever is still waiting, which the exact file
        // size below confirms.
        if (block % 20 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    recorder.stop();
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(taps.removed, taps.added);
    EXPECT_EQ(recorder.filePaths(), paths);  // kept after the stop
    for (std::size_t t = 0; t < paths.size(); ++t) {
        QFile wav(QString::fromStdString(paths[t]));
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
        const QByteArray bytes = wav.readAll();
        // 100 blocks of 480 frames are 48000 frames; at 2 channels of 3 bytes each that makes
        // 288000 bytes after the 44-byte header.
        ASSERT_EQ(bytes.size(), 44 + 288000) << paths[t];
        std::uint32_t dataSize = 0;
        // The length of the sound data is the last header field, at byte 40. It must match what
        // was written, so the header has to be completed once the length is known.
        std::memcpy(&dataSize, bytes.constData() + 40, 4);
        EXPECT_EQ(dataSize, 288000u);
        const auto* last = reinterpret_cast<const unsigned char*>(bytes.constData() + bytes.size() - 3);
        // The last sample is put together from three bytes, lowest first. For the first track it
        // is 0.1 × 8388607, rounded to 838861; the levels are positive, so no sign has to be
        // extended.
        EXPECT_EQ(last[0] | (last[1] << 8) | (last[2] << 16), int(std::lrint(0.1f * float(t + 1) * 8388607.0f)));
    }
    recorder.stop();  // while idle: nothing
}

TEST_F(TrackRecorderTest, ASecondTakeInTheSameSecondKeepsTheFirstFiles)
{
    const Json tracks = Json::parse(R"([{"name": "Mic", "source": "Master"}])");
    recorder.start(&taps, settings(tracks));
    // No frames were written, yet the take leaves its file behind, and that file takes the name
    // from the next one.
    recorder.stop();
    recorder.start(&taps, settings(tracks));
    recorder.stop();
    EXPECT_TRUE(QFileInfo::exists(file("2024-05-01 14-03-07 - Mic.wav")));
    // The list holds the paths of the latest take and does not add up over several.
    EXPECT_EQ(recorder.filePaths(), std::vector{file("2024-05-01 14-03-07 - Mic (2).wav").toStdString()});
}

TEST_F(TrackRecorderTest, FailedStartsLeaveTheRecorderIdle)
{
    // Nothing to record: the folder is made all the same.
    try {
        // Without stored tracks the default one applies, and it has no inputs ticked, so there is
        // nothing to record.
        recorder.start(&taps, withRecorder({{"folder", folder()}}));
        FAIL() << "started";
    } catch (const ApiError& error) {
        EXPECT_STREQ(error.what(), "No track to record: tick inputs for a track (Audio Recorder)");
    }
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder())).isDir());

    // A folder that cannot be made (a file stands in its way).
    QFile blocker(dir.filePath("plain"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A directory cannot be created below a plain file, so this fails whatever the account's
    // permissions.
    const std::string blocked = dir.filePath("plain/sub").toStdString();
    const Json master = Json::parse(R"([{"name": "A", "source": "Master"}, {"name": "B", "source": "Master"}])");
    try {
        recorder.start(&taps, withRecorder({{"tracks", master}, {"folder", blocked}}));
        FAIL() << "started";
    } catch (const ApiError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to create the folder " + blocked);
    }

    // A link standing at a track's name (another account's) is passed over,
    // never written through: the track's file goes beside it.
    ASSERT_TRUE(QFile::link(dir.filePath("missing/B.wav"), file("2024-05-01 14-03-07 - B.wav")));
    recorder.start(&taps, settings(master));
    // The link's target does not exist, so a test that follows links would take the name for free.
    // The recorder must notice the link itself and move on to the next number.
    EXPECT_EQ(recorder.filePaths(), (std::vector{file("2024-05-01 14-03-07 - A.wav").toStdString(),
                                                 file("2024-05-01 14-03-07 - B (2).wav").toStdString()}));
    recorder.stop();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));

    // The held folder gone before its files are made: nothing is left
    // recording, every tap is given back.
    const std::size_t tapsBefore = taps.added.size();
    ASSERT_TRUE(QDir().mkpath(dir.filePath("gone")));
    const HeldFolderPtr held = HeldFolder::open(dir.filePath("gone"));
    // The folder is removed after it was opened, so the recorder receives a valid handle to a
    // directory that can take no new files.
    ASSERT_TRUE(held && QDir(dir.filePath("gone")).removeRecursively());
    try {
        recorder.start(&taps, settings(master), held);
        FAIL() << "started";
    } catch (const ApiError& error) {
        // The settings' folder exists and has taken files before, so the failure comes from the
        // held one. The message still names the path under the settings' folder.
        EXPECT_EQ(std::string(error.what()), "Unable to write " + file("2024-05-01 14-03-07 - A.wav").toStdString());
    }
    EXPECT_EQ(taps.removed, taps.added);
    // The count has not moved: the failed start did not get as far as asking for a tap.
    EXPECT_EQ(taps.added.size(), tapsBefore);
    EXPECT_FALSE(recorder.recording());

    // No audio engine.
    try {
        recorder.start(nullptr, settings(master));
        FAIL() << "started";
    } catch (const ApiError&) {
    }
    EXPECT_FALSE(recorder.recording());
}

}  // namespace
}  // namespace kvn
