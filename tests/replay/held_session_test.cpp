// The recorders write and read only beneath the folder they were handed:
// a link another account puts on the folder's path after it was held, or
// at one of its files' names, leads nowhere.
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/replay_decoder.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <set>

namespace kvn {
namespace {

using test::kStart;
namespace fs = std::filesystem;

constexpr double kHeldStep = 60000;  // a picture a minute
const std::string kVictimText = "not a recording";

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Four minutes of pictures and sound, then a trim by copy (the index
// rewritten, the data through its ".trim" file): every step the recorders
// take on their files.
void recordAndTrim(CameraRecorder& camera, AudioRecorder& audio)
{
    setTrimPunching(false);
    camera.setQueueLimit(8);
    std::vector<float> sound(48 * 200 * 2, 0.25f);
    for (int i = 0; i < 4; ++i) {
        camera.pushDroppingOldest(test::noisePicture(64, 36, kStart + i * kHeldStep, unsigned(i)));
        audio.append(sound.data(), std::int64_t(sound.size() / 2), 2, kStart + i * kHeldStep);
    }
    camera.finish();
    camera.requestTrim(kStart + 2 * kHeldStep);
    audio.requestTrim(kStart + 2 * kHeldStep);
    camera.finish();
    audio.finish();
    setTrimPunching(true);
}

TEST(ReplayHeldSession, ALinkOnTheFolderAfterItWasHeldLeadsNowhere)
{
    const std::string root = test::freshFolder("held-swap");
    const std::string outside = test::freshFolder("held-swap-outside");
    const HeldFolderPtr held = test::held(root + "/session");
    // Another account moves the judged folder away and leaves a link to its own.
    fs::rename(root + "/session", root + "/moved");
    fs::create_directory_symlink(outside, root + "/session");

    CameraRecorder camera(held, 0, 4, 0);
    AudioRecorder audio(held, "master", "", 2, nullptr);
    recordAndTrim(camera, audio);

    EXPECT_TRUE(namesIn(outside).empty());
    const std::set<std::string> expected{"cam1.mjpg", "cam1.idx", "master.pcm", "master.aidx"};
    EXPECT_EQ(namesIn(root + "/moved"), expected) << "no temporary or trim file is left either";
    EXPECT_EQ(test::videoIndexAt(root + "/moved/cam1.idx").size(), 2u);
    // Played back from the held folder too.
    VideoIndexRecord record;
    ASSERT_TRUE(camera.lookup(kStart + 3 * kHeldStep, record));
    std::vector<std::uint8_t> packet;
    ASSERT_TRUE(camera.readPacket(record, packet));
    EXPECT_EQ(ReplayDecoder().decodeRgb(false, 1, packet).size(), QSize(64, 36));
    float out[4] = {};
    audio.readAt(kStart + 3 * kHeldStep, out, 2);
    EXPECT_NEAR(out[0], 0.25f, 0.001f);
}

TEST(ReplayHeldSession, ALinkAtAFilesNameIsNeverWrittenOrReadThrough)
{
    // Each name the recorders write, a link to another account's file.
    for (const std::string name : {"cam1.mjpg", "cam1.idx", "cam1.mjpg.trim", "master.pcm", "master.aidx",
                                   "master.pcm.trim"}) {
        const std::string folder = test::freshFolder("held-link");
        const std::string victim = test::freshFolder("held-link-victim") + "/file";
        std::ofstream(victim) << kVictimText;
        fs::create_symlink(victim, folder + "/" + name);
        {
            const HeldFolderPtr held = test::held(folder);
            CameraRecorder camera(held, 0, 4, 0);
            AudioRecorder audio(held, "master", "", 2, nullptr);
            recordAndTrim(camera, audio);
        }
        EXPECT_EQ(contentOf(victim), kVictimText) << name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(victim))) << name;
    }

    // A recording whose data file was swapped for a link since: playback
    // reads nothing through it.
    const std::string folder = test::freshFolder("held-read");
    const std::string victim = test::freshFolder("held-read-victim") + "/file";
    const HeldFolderPtr held = test::held(folder);
    {
        CameraRecorder camera(held, 0, 4, 0);
        AudioRecorder audio(held, "master", "", 2, nullptr);
        recordAndTrim(camera, audio);
    }
    for (const std::string name : {"cam1.mjpg", "master.pcm"}) {
        fs::copy_file(folder + "/" + name, victim, fs::copy_options::overwrite_existing);
        fs::remove(folder + "/" + name);
        fs::create_symlink(victim, folder + "/" + name);
    }
    CameraRecorder camera(held, 0, 4, 0);
    AudioRecorder audio(held, "master", "", 2, nullptr);
    camera.finish();  // the index is loaded
    VideoIndexRecord record;
    std::vector<std::uint8_t> packet;
    EXPECT_FALSE(camera.lookup(kStart + 3 * kHeldStep, record) && camera.readPacket(record, packet));
    float out[4] = {1, 1, 1, 1};
    audio.readAt(kStart + 3 * kHeldStep, out, 2);
    EXPECT_EQ(out[0], 0.0f) << "silence, not the linked file's bytes";
}

}  // namespace
}  // namespace kvn
