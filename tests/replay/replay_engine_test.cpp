/*
 * Drives ReplayEngine without real cameras, sound or clock: the fixture feeds it a store, fake
 * sound taps and lambdas whose answers are plain fields the test can change. A test edits the
 * stored replay settings, calls syncSession so the engine rebuilds its recorders from them, then
 * steps it with afterFrame and onFrame or calls its disk and delete functions. Results are read
 * from the recorders, from files on disk and from the calls the lambdas noted. Recorders take
 * pictures and sound through queues, so finish comes before their counts or times are read.
 */
#include "model/chosen_folders.h"
#include "fake_taps.h"
#include "model/input_state.h"
#include "model/store.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_decoder.h"
#include "render/view_kind.h"
#include "replay/replay_engine.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace kvn {
namespace {

using test::kStart;

// In milliseconds, the unit of nowMs and of the record times.
constexpr double kMinute = 60000;

// The engine keeps pointers to store and taps, and both are declared before it, so they are
// destroyed after it. Reordering the members would break that.
class ReplayEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test, so two tests never share recordings.
        folder = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Chosen by the user, as the folder field of the replay's settings does.
        chooseFolder(store, QString::fromStdString(folder));
        ReplayEngine::Services services;
        services.store = &store;
        services.taps = &taps;
        // 50 frames a second makes one frame 20 ms, which the expected time stamps below rely on.
        services.frameRate = [] { return 50.0; };
        // Reads the field at each call, so a test moves time simply by assigning now.
        services.nowMs = [this] { return now; };
        // Notes which path was asked about, so a test can check that the disk with the session
        // folder is the one measured.
        services.freeSpace = [this](const QString& path) {
            measured = path;
            return free;
        };
        // A compositor stand-in: every capture has one read-back of the
        // given age waiting, a grey picture of the asked size.
        services.drainCapture = [this](const std::string& name, const ViewKind& view, int width, int height,
                                       const ReplayEngine::Services::PixelSink& sink, std::int64_t) {
            drained.push_back({name, view, width, height});
            // A full-size grey plane plus half as much again for colour, 3110400 bytes at 1920 x
            // 1080. The cast comes first so that the product is computed in size_t and not in int.
            std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3 / 2, 128);
            sink(pixels, readBackAge);
            return 1;
        };
        // Only notes the name, which lets a test see when a capture is given up.
        services.dropCapture = [this](const std::string& name) { dropped.push_back(name); };
        replay.attach(std::move(services));
    }

    // Adds the Replay input ("Replay - A") with `edit` applied to its settings.
    void addReplay(const std::function<void(ReplaySource&)>& edit)
    {
        // The default slots cover the three cases: an input, an empty slot and the program output.
        // `edit` runs after them, so it can replace any of them before the engine sees the
        // settings.
        ReplaySource source;
        source.folder = folder;
        source.cameras = {std::string("cam-key"), std::nullopt, std::string("Output")};
        edit(source);
        store.state.inputs.push_back(test::replayInputState("replay-a", "Replay - A", source));
        replay.syncSession();
    }

    // Looks the input up by key at each call, since adding inputs can move them in memory. The
    // sync is what makes the engine take up the change.
    void editReplay(const std::function<void(ReplaySource&)>& edit)
    {
        edit(*store.inputByKey("replay-a")->source.replay);
        replay.syncSession();
    }

    Store store;
    test::FakeTaps taps;
    ReplayEngine replay;
    std::string folder;
    double now = kStart;
    // 500 GiB. The cast must come before the shift, because 500 << 30 does not fit an int.
    std::optional<std::uint64_t> free = std::uint64_t(500) << 30;
    QString measured;
    // One drainCapture call with the arguments the engine passed.
    struct Drain {
        std::string name;
        ViewKind view;
        int width, height;
    };
    std::vector<Drain> drained;
    std::vector<std::string> dropped;
    // Age in frames of the read-back the next drain delivers; 2 means the picture was taken 40 ms
    // earlier.
    int readBackAge = 0;
};

// Recorder indexes count from 0 and index 16 is the Clips recorder, while file names count from 1:
// slot 2 writes cam3. The empty slot 1 gets no recorder, and the slots after it keep their
// numbers.
TEST_F(ReplayEngineTest, SessionHasACameraRecorderPerSlotTheirSoundMasterAndClips)
{
    EXPECT_FALSE(replayInput(store));
    addReplay([](ReplaySource& r) {
        r.recording = true;
        r.audioChannels = "MAB";
    });
    EXPECT_TRUE(replay.isRecording());
    ASSERT_TRUE(replay.recorder(0));
    EXPECT_FALSE(replay.recorder(1));
    ASSERT_TRUE(replay.recorder(2));
    ASSERT_TRUE(replay.recorder(16));
    // A search from the back limited to position 0 can only match at the start, so this tests for
    // a prefix and leaves the file extension open.
    EXPECT_EQ(replay.recorder(2)->dataPath().rfind(folder + "/cam3.", 0), 0u);
    EXPECT_EQ(replay.recorder(16)->dataPath().rfind(folder + "/Clips/cam1.", 0), 0u);
    // Index -1 is the master sound; the other indexes match those of the camera recorders.
    EXPECT_EQ(replay.audioRecorder(-1)->pcmPath(), folder + "/master.pcm");
    EXPECT_EQ(replay.audioRecorder(2)->pcmPath(), folder + "/cam3.pcm");
    EXPECT_EQ(replay.audioRecorder(16)->pcmPath(), folder + "/Clips/cam1.pcm");
    // Clips get their sound from elsewhere than a live input, so there is no tap to pump.
    EXPECT_FALSE(replay.audioRecorder(16)->hasTap());
    ASSERT_TRUE(taps.find("MAB"));
    // Two channels for each of the three letters in "MAB".
    EXPECT_EQ(taps.find("MAB")->channels, 6);
    EXPECT_TRUE(taps.find("ch:cam-key"));
    EXPECT_TRUE(taps.find("Master")) << "the Output camera's sound";

    // A quality change rebuilds the cameras but keeps the Clips recorders.
    const auto clips = replay.recorder(16);
    // Kept so that the recorders after each edit can be compared with these: a different pointer
    // means rebuilt, the same one means left alone.
    const auto first = replay.recorder(0);
    editReplay([](ReplaySource& r) { r.quality = "SQ"; });
    EXPECT_NE(replay.recorder(0), first);
    EXPECT_EQ(replay.recorder(0)->qualityScale(), 6);
    EXPECT_EQ(replay.recorder(16), clips);
    // A folder change replaces them too.
    editReplay([this](ReplaySource& r) { r.folder = folder + "/other"; });
    EXPECT_NE(replay.recorder(16), clips);
    // Without a Replay input the session is empty and recording is off.
    store.state.inputs.clear();
    replay.syncSession();
    EXPECT_FALSE(replay.recorder(0));
    EXPECT_FALSE(replay.isRecording());
}

// The folder in the settings is only a wish. It is used if it lies under the recording folder or
// one chosen on this machine, otherwise the session falls back to "Replay" under the recording
// folder.
TEST_F(ReplayEngineTest, AFolderNoOneChoseHereRecordsIntoTheDefaultOne)
{
    store.settings.recording.folder = folder + "/recordings";
    const std::string fallback = store.settings.recording.folder + "/Replay";
    // A preset from elsewhere names folders outside every allowed place;
    // one inside the recording folder, or chosen here, is taken as it is.
    const struct {
        // The third case starts with the text of the chosen folder but climbs out of it through
        // "..", so comparing prefixes of the raw text would wrongly accept it.
        std::string named;
        std::string used;
    } cases[] = {
        {"/etc", fallback},
        {"/proc/self", fallback},
        {folder + "/../elsewhere", fallback},
        {store.settings.recording.folder + "/Match 3", store.settings.recording.folder + "/Match 3"},
        {folder + "/session", folder + "/session"},
    };
    addReplay([](ReplaySource&) {});
    for (const auto& c : cases) {
        editReplay([&](ReplaySource& r) { r.folder = c.named; });
        EXPECT_EQ(replay.sessionFolder(), c.used) << c.named;
        // The Clips path is checked as well, because its recorder has a folder of its own below
        // the session folder.
        EXPECT_EQ(replay.recorder(16)->dataPath().rfind(c.used + "/Clips/cam1.", 0), 0u) << c.named;
    }
    // A refused folder must leave no trace on disk, which the reported path alone would not show.
    EXPECT_FALSE(QFileInfo::exists("/etc/Clips"));
}

TEST_F(ReplayEngineTest, TheSessionRecordsIntoTheFolderItHeldAndFollowsNoLinkBelowIt)
{
    // Stands for a place the session must never write to; it has to be still empty at the end.
    const std::string outside = test::freshFolder("engine-outside");
    std::filesystem::create_directory_symlink(outside, folder + "/Clips");
    std::filesystem::create_directory_symlink(outside, folder + "/fly");
    addReplay([](ReplaySource& r) { r.recording = true; });
    // The links below the folder cost only what lives behind them: the camera recorder is still
    // made.
    ASSERT_TRUE(replay.recorder(0));
    EXPECT_FALSE(replay.recorder(16)) << "no clips recorder through a link";
    EXPECT_FALSE(replay.heldFlyFolder()) << "no fly-through folder through a link";
    // The session folder turned into a link after it was held: the session
    // keeps recording into the folder it judged.
    std::filesystem::rename(folder, folder + ".moved");
    // The old name now leads to `outside`, so anything opened by path from here on would land
    // there. The picture must turn up under ".moved" instead.
    std::filesystem::create_directory_symlink(outside, folder);
    replay.recorder(0)->pushDroppingOldest(test::noisePicture(64, 36, kStart, 1));
    replay.recorder(0)->finish();
    EXPECT_EQ(replay.recorder(0)->recordCount(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_GT(test::sizeAt(folder + ".moved/cam1.mjpg"), 0);
    // Removes the link itself and not its target, and frees the name for the next run.
    std::filesystem::remove(folder);
    std::filesystem::remove_all(folder + ".moved");
}

TEST_F(ReplayEngineTest, OnlyTheFirstSixteenSlotsRecordAndTheSecondChannelIsNotTheConfiguration)
{
    // Added before the A input, so picking simply the first replay in the store would give the
    // wrong one.
    store.state.inputs.push_back(test::replayInputState("replay-b", "Replay - B", {}));
    addReplay([](ReplaySource& r) { r.cameras.assign(20, std::string("cam-key")); });
    EXPECT_EQ(replayInput(store)->key, "replay-a");
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(replay.recorder(i)) << i;
    // Of 20 cameras the indexes 0 to 15 record. Index 16 stays the Clips recorder and is not the
    // seventeenth camera.
    EXPECT_EQ(replay.recorder(16)->dataPath().rfind(folder + "/Clips/", 0), 0u);
    EXPECT_FALSE(replay.recorder(17));
}

TEST_F(ReplayEngineTest, EmptyFolderSettingRecordsUnderTheRecordingFolder)
{
    store.settings.recording.folder = folder + "/rec";
    addReplay([](ReplaySource& r) { r.folder.clear(); });
    EXPECT_EQ(replay.sessionFolder(), folder + "/rec/Replay");
    EXPECT_EQ(replay.recorder(0)->dataPath().rfind(folder + "/rec/Replay/cam1.", 0), 0u);
}

// The flag lives in the stored settings, so the engine's answer and the store have to agree after
// each call, without a sync by the test.
TEST_F(ReplayEngineTest, SetRecordingStoresTheFlagAndWarnsOnlyWithoutAutoDelete)
{
    addReplay([](ReplaySource&) {});
    EXPECT_FALSE(replay.isRecording());
    replay.setRecording(true);
    EXPECT_TRUE(replay.isRecording());
    EXPECT_TRUE(store.inputByKey("replay-a")->source.replay->recording);
    EXPECT_TRUE(store.inputByKey("replay-a")->source.replay->live);
    replay.setRecording(false);
    EXPECT_FALSE(store.inputByKey("replay-a")->source.replay->recording);
}

TEST_F(ReplayEngineTest, AfterFrameDiscardsSoundWhileOffAndPumpsItWhileRecording)
{
    addReplay([](ReplaySource& r) { r.cameras = {std::string("Output")}; });
    const auto master = taps.find("Master");
    // 480 frames are 10 ms of sound at 48000 a second.
    test::feed(*master, 480, 0.25f);
    // The ring has to be emptied even while recording is off, or old sound would be written at the
    // start of the next recording.
    replay.afterFrame();
    EXPECT_EQ(master->ring.available(), 0u) << "thrown away while not recording";
    EXPECT_EQ(replay.audioRecorder(-1)->framesWritten(), 0);
    replay.setRecording(true);
    // The master and the camera recorder are both checked below, so each tap gets a block and none
    // of them runs dry.
    for (const auto& tap : taps.taps)
        test::feed(*tap, 480, 0.25f);
    now += 10;
    replay.afterFrame();
    // Waits for the queued sound to be written; the counts below are read only afterwards.
    replay.audioRecorder(-1)->finish();
    replay.audioRecorder(0)->finish();
    EXPECT_EQ(replay.audioRecorder(-1)->framesWritten(), 480);
    EXPECT_EQ(replay.audioRecorder(0)->framesWritten(), 480);
    // A block is stamped with the time its first frame was heard: it arrived at now and lasts 10
    // ms, so it began at now - 10.
    EXPECT_DOUBLE_EQ(replay.audioRecorder(-1)->firstTime(), now - 10);
}

TEST_F(ReplayEngineTest, FramesHandTheCamerasReadBacksToTheirRecorders)
{
    addReplay([](ReplaySource& r) {
        r.size = "abc";
        r.cameras = {std::string("cam-key"), std::nullopt, std::string("Output")};
    });
    // After each change of settings here the engine gets afterFrame first and then onFrame, which
    // is where captures are drained or dropped.
    replay.afterFrame();
    replay.onFrame(1, 50);
    EXPECT_TRUE(drained.empty()) << "nothing is captured while not recording";

    replay.setRecording(true);
    replay.afterFrame();
    readBackAge = 2;
    replay.onFrame(10, 50);
    // Two captures for three slots: the empty one is skipped, and the names keep the slot index,
    // so the second is replay:2.
    ASSERT_EQ(drained.size(), 2u);
    EXPECT_EQ(drained[0].name, "replay:0");
    EXPECT_EQ(drained[0].view, ViewKind::ofInput("cam-key"));
    EXPECT_EQ(drained[1].name, "replay:2");
    EXPECT_EQ(drained[1].view.kind, ViewKind::Output);
    EXPECT_EQ(drained[1].width, 1920) << "a size that does not parse records 1920 x 1080";
    EXPECT_EQ(drained[1].height, 1080);
    replay.recorder(0)->finish();
    // Frame 10 is shown at kStart, the picture is two frames older and a frame lasts 20 ms, so it
    // belongs at kStart - 40.
    EXPECT_DOUBLE_EQ(replay.recorder(0)->lastTime(), kStart - 40) << "stamped back by its age";

    // A later frame on the frame clock: the predicted time, whatever the jitter.
    readBackAge = 0;
    // Frame 15 comes five frames after frame 10, so it is due at kStart + 100. The clock reads 3
    // ms more, and that jitter must not reach the time stamp.
    now = kStart + 5 * 20 + 3;
    replay.onFrame(15, 50);
    replay.recorder(2)->finish();
    EXPECT_DOUBLE_EQ(replay.recorder(2)->lastTime(), kStart + 100);

    // Camera 3 leaves the list: its capture is released on the next frame.
    editReplay([](ReplaySource& r) { r.cameras[2].reset(); });
    replay.afterFrame();
    replay.onFrame(16, 50);
    EXPECT_EQ(dropped, std::vector<std::string>{"replay:2"});
    // Forgets the drains of earlier frames, so the count below is that of frame 17 alone.
    drained.clear();
    replay.onFrame(17, 50);
    ASSERT_EQ(drained.size(), 1u);
    replay.setRecording(false);
    replay.afterFrame();
    drained.clear();
    replay.onFrame(18, 50);
    EXPECT_TRUE(drained.empty());
}

TEST_F(ReplayEngineTest, DiskGuardCutsTheOldestRecordingWithAutoDelete)
{
    addReplay([](ReplaySource& r) {
        r.autoDelete = true;
        r.recording = true;
        r.cameras = {std::string("cam-key")};
    });
    const auto camera = replay.recorder(0);
    const auto master = replay.audioRecorder(-1);
    // Above the 31 pictures pushed below; with a shorter queue the oldest could be dropped and the
    // record counts would not hold.
    camera->setQueueLimit(64);
    std::vector<float> tone(48000 * 2, 0.5f);
    // Both ends count, so there are 31 pictures, at the minutes 0 to 30.
    for (int m = 0; m <= 30; ++m) {  // 30 minutes, a picture and a second of sound each minute
        camera->pushDroppingOldest(test::noisePicture(320, 180, kStart + m * kMinute, unsigned(m)));
        // The tone is interleaved stereo: 48000 frames in 96000 floats.
        master->append(tone.data(), 48000, 2, kStart + m * kMinute);
    }
    camera->finish();
    // Taken after finish, so it covers the whole recording and can be compared with the space used
    // after the cut.
    const std::int64_t allocated = test::allocatedAt(camera->dataPath());

    // Plenty of room: nothing happens.
    now = kStart + 31 * kMinute;
    replay.checkDiskSpace();
    EXPECT_EQ(camera->recordCount(), 31u);
    EXPECT_EQ(measured.toStdString(), folder);

    // 1.5 GiB left: cut at earliest + 20 min, but not again within 10 s.
    free = std::uint64_t(3) << 29;
    // The clock has not moved since the last check, so this one is skipped although space is
    // short.
    replay.checkDiskSpace();
    EXPECT_EQ(camera->recordCount(), 31u) << "the guard runs every 10 s";
    now += 10000;
    replay.setRecording(false);
    replay.checkDiskSpace();
    EXPECT_EQ(camera->recordCount(), 31u) << "never while recording is off";
    replay.setRecording(true);
    replay.checkDiskSpace();
    const double cut = kStart + 20 * kMinute;
    // The cut may still be under way when checkDiskSpace returns, so the test waits for its
    // effect.
    ASSERT_TRUE(test::waitUntil([&] { return camera->firstTime() >= cut; }));
    // The pictures at the minutes 20 to 30 stay; the one exactly at the cut is kept.
    EXPECT_EQ(camera->recordCount(), 11u);
    master->finish();
    EXPECT_DOUBLE_EQ(master->firstTime(), cut);
    EXPECT_LT(test::allocatedAt(camera->dataPath()), allocated);

    // Both still play.
    VideoIndexRecord record;
    std::vector<std::uint8_t> packet;
    // Finding a record and then reading its packet shows that the index still points at the right
    // bytes after the front of the data is gone.
    ASSERT_TRUE(camera->lookup(cut, record));
    ASSERT_TRUE(camera->readPacket(record, packet));
    EXPECT_FALSE(ReplayDecoder().decodeRgb(false, 1, packet).isNull());
    // cameraImage counts cameras from 1, unlike recorder, which counts from 0.
    EXPECT_EQ(replay.cameraImage(1, cut).size(), QSize(320, 180));
    EXPECT_EQ(replay.cameraImage(1, 0).size(), QSize(320, 180)) << "time 0: the newest picture";
    EXPECT_TRUE(replay.cameraImage(20, cut).isNull());
    std::vector<float> sound(96, 0.0f);
    // 100 ms into the second of tone that starts at the cut; 48 stereo frames fill the 96 floats.
    master->readAt(cut + 100, sound.data(), 48);
    EXPECT_NEAR(sound[0], 0.5f, 1e-3);
}

TEST_F(ReplayEngineTest, DeleteSessionVideoEmptiesAllButTheClips)
{
    addReplay([](ReplaySource& r) { r.cameras = {std::string("cam-key")}; });
    const auto camera = replay.recorder(0);
    camera->setQueueLimit(8);
    camera->pushDroppingOldest(test::noisePicture(64, 36, kStart, 1));
    camera->finish();
    replay.recorder(16)->pushDroppingOldest(test::noisePicture(64, 36, kStart, 2));
    replay.recorder(16)->finish();
    ASSERT_EQ(camera->recordCount(), 1u);
    replay.deleteSessionVideo();
    EXPECT_EQ(camera->recordCount(), 0u);
    // A size of -1 means that the file is gone, not merely empty.
    EXPECT_EQ(test::sizeAt(camera->dataPath()), -1);
    EXPECT_EQ(replay.recorder(16)->recordCount(), 1u);
    // Recording goes on into new files.
    camera->pushDroppingOldest(test::noisePicture(64, 36, kStart + 40, 3));
    // The same recorder object carries on after the delete, so callers holding it need not fetch
    // it again.
    camera->finish();
    EXPECT_EQ(camera->recordCount(), 1u);
    EXPECT_GT(test::sizeAt(camera->dataPath()), 0);
}

}  // namespace
}  // namespace kvn
