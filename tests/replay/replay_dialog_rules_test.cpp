// The decisions of the replay dialogs as tables: the export's files and
// their names, the recording-time estimate, the Fly-throughs page's camera
// lists, fields of view and table height.
#include "model/replay_source.h"
#include "model/replay_storage_estimate.h"
#include "replay/replay_events.h"
#include "replay/ui/export_plan.h"
#include "replay/ui/fly_page.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace kvn {
namespace {

// Formats in local time, so the expected names are right in whatever time zone the test runs.
QString hms(double ms) { return QDateTime::fromMSecsSinceEpoch(qint64(ms)).toString("HH-mm-ss"); }

constexpr double kIn = 1.75e12;

ReplayEvent event(int id, double in, double out, std::vector<int> cameras)
{
    ReplayEvent e;
    e.id = id;
    e.inPoint = in;
    e.outPoint = out;
    // Reads the list before the next line moves it away. An event without cameras falls back to
    // camera 1.
    e.camera = cameras.empty() ? 1 : cameras.front();
    e.cameras = std::move(cameras);
    return e;
}

TEST(ReplayExportNames, LabelsStayInsideTheFolder)
{
    // The leading number of a camera's name is dropped, and a name that is nothing else becomes
    // "Camera" and the number counted from 1. A colon turns into "-" in camera names but into "_"
    // in clip names, which also lose their folder and last extension. The other characters a file
    // name cannot hold become "_" one for one, so six of them give six underscores.
    struct Case {
        int camera;
        std::string name;
        std::string clip;
        QString label;
    } cases[] = {
        {0, "1 Wide", "", "Wide"},
        {1, "2 Cam: Left", "", "Cam- Left"},
        {2, "3 A/B", "", "A_B"},
        {3, "4 ../x", "", ".._x"},
        {4, "5 back\\slash *?\"<>|", "", "back_slash ______"},
        {5, "6", "", "Camera6"},
        {kClipsCamera, "", "/clips/what?now:later.final.mov", "what_now_later.final"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportCameraLabel(c.camera, c.name, c.clip), c.label) << c.name << c.clip;
    EXPECT_EQ(exportSafeName("../x:y"), ".._x-y");
}

class ReplayExportPlanTest : public ::testing::Test {
protected:
    ReplayExportPlanTest()
    {
        // Events 1 and 2 can be exported and share camera 2. Event 3 has no length and event 4
        // ends before it starts.
        replay.events = {event(1, kIn, kIn + 4000, {1, 2}), event(2, kIn + 10000, kIn + 13000, {2, 3}),
                         event(3, kIn + 20000, kIn + 20000, {1}), event(4, kIn + 30000, kIn + 29000, {1})};
    }
    std::vector<ExportFile> plan(ExportRequest request)
    {
        // Both callbacks take camera indexes from 0, while events number cameras from 1: camera 2
        // of an event is index 1, "2 Tight". The set is looked up on each call, so a test may
        // change it before planning.
        return planReplayExport(
            replay, request, [this](int camera) { return recorded.count(camera) > 0; },
            [](int camera) { return camera == 0 ? "1 Wide" : camera == 1 ? "2 Tight" : "3 Cam: Left"; });
    }
    ReplaySource replay;
    std::set<int> recorded{0, 1, 2};
};

TEST_F(ReplayExportPlanTest, EachEventAndAngleSeparately)
{
    // The number after the name chooses the container (1 gives .mp4, 0 gives .mov in the next
    // test), and the last flag asks for a file per event and angle.
    const std::vector<ExportFile> files = plan({{1, 2}, "out", "replay", 1, true});
    std::vector<QString> paths;
    for (const ExportFile& file : files)
        paths.push_back(file.path);
    const QString first = "[" + hms(kIn) + "][" + hms(kIn + 4000) + "].mp4";
    const QString second = "[" + hms(kIn + 10000) + "][" + hms(kIn + 13000) + "].mp4";
    EXPECT_EQ(paths, (std::vector<QString>{"out/replay - 1 - Wide - " + first, "out/replay - 1 - Tight - " + first,
                                           "out/replay - 2 - Tight - " + second,
                                           "out/replay - 2 - Cam- Left - " + second}));
    // The fourth file is event 2 seen by its second camera, number 3, so index 2.
    EXPECT_EQ(files[3].stretches.front().camera, 2);
    EXPECT_EQ(files[3].stretches.front().in, kIn + 10000);
}

TEST_F(ReplayExportPlanTest, JoinedIntoTheFirstInOrder)
{
    const std::vector<ExportFile> files = plan({{2, 1}, "D:/clips", "game:1", 0, false});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "D:/clips/game-1.mov");  // the folder keeps its colon
    std::vector<int> cameras;
    for (const ExportStretch& stretch : files[0].stretches)
        cameras.push_back(stretch.camera);
    // Events follow the order of the request, not of their ids: event 2 gives indexes 1 and 2,
    // then event 1 gives 0 and 1.
    EXPECT_EQ(cameras, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(ReplayExportPlanTest, SkipsWhatCannotBeWritten)
{
    // Index 1 was the second angle of event 1, so only its "Wide" angle is left to write.
    recorded.erase(1);
    // 3: in = out; 4: in after out; 9: no such event; camera 1 (index) has no recorder.
    const std::vector<ExportFile> files = plan({{3, 4, 9, 1}, "out", "replay", 2, true});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].path.startsWith("out/replay - 1 - Wide - ")) << files[0].path.toStdString();
    // A single file stays named after its event even when joining.
    EXPECT_EQ(plan({{1}, "out", "replay", 2, false}).front().path, files[0].path);
}

TEST(ReplayStorageEstimate, Table)
{
    // The rate shown is the total of all cameras with its fraction cut off, so 94.8 reads 94.
    // Custom takes the given rate per camera whatever the picture size: two at 80 make 160. Hours
    // run on past a day, as 200000 seconds become 55:33:20.
    struct Case {
        StorageEstimate estimate;
        QString text;
    } cases[] = {
        // 64 x (1280 x 720 x 25) / (1920 x 1080 x 30) = 23.7 Mbit/s a camera, 94.8 for four.
        {{4, 0, "1280x720", 25, "SQ", 10}, "00:00:00 recording time available for 4 cameras @ 94 Mbps"},
        {{1, 0, "3840x2160", 50, "HQ", 10}, "00:00:00 recording time available for 1 cameras @ 640 Mbps"},
        {{2, 0, "3840x2160", 50, "Custom", 80}, "00:00:00 recording time available for 2 cameras @ 160 Mbps"},
        // 1e12 bytes at 96 Mbit/s: 83333 s.
        {{1, 1000000000000ull, "1920x1080", 30, "HQ", 0}, "23:08:53 recording time available for 1 cameras @ 96 Mbps"},
        // Unreadable sizes keep 1920x1080; any other quality is "LQ".
        {{1, 1000000000000ull, "big", 30, "LQ", 0}, "55:33:20 recording time available for 1 cameras @ 40 Mbps"},
        {{1, 1000000000000ull, "1920", 30, "Other", 0}, "55:33:20 recording time available for 1 cameras @ 40 Mbps"},
        // Custom at 0 counts as 1 Mbit/s; a frame rate below 1 as 1.
        {{1, 1000000ull, "1920x1080", 30, "Custom", 0}, "00:00:08 recording time available for 1 cameras @ 1 Mbps"},
        {{1, 0, "1920x1080", 0, "HQ", 0}, "00:00:00 recording time available for 1 cameras @ 3 Mbps"},
        {{0, 1000000000000ull, "1920x1080", 30, "HQ", 0}, kNoReplayCameraText},  // nothing to estimate
    };
    for (const Case& c : cases)
        EXPECT_EQ(replayCapacityText(c.estimate), c.text) << c.text.toStdString();
    // A gigabyte is 10^9 bytes here; counted as 2^30 the same number would read 1.1.
    EXPECT_EQ(replaySessionUseText(1234567890), "1.2 GB disk space used by this session");
    EXPECT_EQ(replaySessionUseText(0), "0.0 GB disk space used by this session");
}

TEST(ReplayFlyPage, CameraLists)
{
    struct Case {
        QString text;
        // Each run of digits is one camera, whatever separates them, so "3-5" means 3 and 5 and
        // not a range. Numbers outside 1 to 16 are dropped, while order and repeats stay as typed.
        std::vector<int> cameras;
    } cases[] = {{"1-2-3-5", {1, 2, 3, 5}}, {"1, 2 ,3-5", {1, 2, 3, 5}}, {"5-5-2", {5, 5, 2}},
                 {"17-3", {3}},         {"0-17", {}},               {"x9y10", {9, 10}},
                 {"", {}},              {"016", {16}}};
    for (const Case& c : cases)
        EXPECT_EQ(parseFlyCameras(c.text), c.cameras) << c.text.toStdString();
}

TEST(ReplayFlyPage, CalibrationTextsAndTableHeight)
{
    FlyCalibration camera;
    camera.width = 1920;
    // Nine numbers row by row, the focal length in pixels first. The width of view is 2 x atan(960
    // / 1662.77) = 60 degrees.
    camera.K = {1662.77, 0, 960, 0, 1662.77, 540, 0, 0, 1};
    camera.error = 1.234;
    EXPECT_NEAR(flyFieldOfView(camera), 60, 0.01);
    EXPECT_EQ(flyCalibrationText(camera), "1.2 px · 60° wide");
    camera.width = 0;
    EXPECT_EQ(flyFieldOfView(camera), 0);
    // Eight numbers no longer make a 3 x 3 matrix, so the error of 1.234 still stored must not be
    // shown as a calibration.
    camera.K.pop_back();
    EXPECT_EQ(flyCalibrationText(camera), "Not calibrated");
    EXPECT_EQ(flyCameraTableHeight(6), 208);
    EXPECT_EQ(flyCameraTableHeight(10), 300);
    EXPECT_EQ(flyCameraTableHeight(0), 58);
}

}  // namespace
}  // namespace kvn
