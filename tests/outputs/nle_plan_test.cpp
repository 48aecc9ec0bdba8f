// The edit plan of a MultiCorder take: timeline rates, frame counts of
// recorded files and the programme cuts.
#include "outputs/nle/edit_plan.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace kvn::nle;

TEST(NleRate, RatesAndTheirTimeBases)
{
    // The expected values are num, den, timebase and ntsc, where one frame lasts num/den seconds:
    // 1001/30000 s for 29.97. A near miss such as 29.975 still gets the NTSC rate, 24.5 rounds to
    // 25, and zero or a negative rate falls back to one frame per second.
    const struct {
        double fps;
        Rate rate;
    } cases[] = {
        {23.976, {1001, 24000, 24, true}}, {29.97, {1001, 30000, 30, true}},   {29.975, {1001, 30000, 30, true}},
        {59.94, {1001, 60000, 60, true}},  {119.88, {1001, 120000, 120, true}}, {47.952, {1001, 48000, 48, true}},
        {25, {1, 25, 25, false}},          {30, {1, 30, 30, false}},           {50, {1, 50, 50, false}},
        {24.5, {1, 25, 25, false}},        {0, {1, 1, 1, false}},              {-3, {1, 1, 1, false}},
    };
    for (const auto& c : cases) {
        const Rate rate = rateFor(c.fps);
        EXPECT_EQ(rate.num, c.rate.num) << c.fps;
        EXPECT_EQ(rate.den, c.rate.den) << c.fps;
        EXPECT_EQ(rate.timebase, c.rate.timebase) << c.fps;
        EXPECT_EQ(rate.ntsc, c.rate.ntsc) << c.fps;
    }
    EXPECT_EQ(msToFrames(10000, rateFor(29.97)), 300) << "299.7 rounds up";
    EXPECT_EQ(msToFrames(4000, rateFor(0)), 4) << "fps 0 counts seconds, never divides by zero";
}

namespace {

TakeFile video(const std::string& key, bool programme = false)
{
    TakeFile file;
    // An empty key stands for the programme output, which still needs a name because the path is
    // made from it.
    file.name = key.empty() ? "Output 1" : key;
    file.path = "/rec/" + file.name + ".mp4";
    file.key = key;
    file.isProgramOutput = programme;
    file.video = file.audio = true;
    return file;
}

Take takeOf(std::vector<ProgramSwitch> switches)
{
    // endMs is left alone, since buildCuts is handed the timeline length as an argument.
    Take take;
    take.fps = 25;
    take.switches = std::move(switches);
    return take;
}

}  // namespace

TEST(NleCuts, ProgrammeEdits)
{
    // A cut's angle is an index into the list of files passed in. B is angle 1 here, but 2 in the
    // list below, where the programme recording sits between the inputs.
    const std::vector<TakeFile> ab{video("A"), video("B")};
    const std::vector<TakeFile> withProgramme{video("A"), video("", true), video("B")};
    const Rate rate = rateFor(25);
    const struct {
        const char* what;
        std::vector<ProgramSwitch> switches;
        const std::vector<TakeFile>* files;
        std::int64_t length;
        // A cut is angle, first frame and the frame after its last. At 25 fps a switch at 4000 ms
        // falls on frame 100, and one at 4010 ms (100.25) rounds to the same frame, where the
        // later switch wins. A switch at 20000 ms would be frame 500, past the 250-frame end, and
        // is dropped.
        std::vector<Cut> cuts;
    } cases[] = {
        {"a cut at 4 s", {{0, "A"}, {4000, "B"}}, &ab, 250, {{0, 0, 100}, {1, 100, 250}}},
        {"two switches in one frame make one cut", {{0, "A"}, {4000, "C"}, {4010, "B"}}, &ab, 250,
         {{0, 0, 100}, {1, 100, 250}}},
        {"an unrecorded input keeps the angle before", {{0, "A"}, {2000, "C"}, {4000, "B"}}, &ab, 250,
         {{0, 0, 100}, {1, 100, 250}}},
        {"an unrecorded input shows the programme", {{0, "A"}, {2000, ""}, {4000, "B"}}, &withProgramme, 250,
         {{0, 0, 50}, {1, 50, 100}, {2, 100, 250}}},
        {"no switch after the first", {{0, "B"}}, &ab, 250, {{1, 0, 250}}},
        {"switches at the end", {{0, "A"}, {20000, "B"}}, &ab, 250, {{0, 0, 250}}},
        {"no switches at all", {}, &withProgramme, 90, {{1, 0, 90}}},
        {"the same input twice merges", {{0, "A"}, {1000, "C"}, {2000, "A"}}, &ab, 100, {{0, 0, 100}}},
        {"an empty timeline", {{0, "A"}, {4000, "B"}}, &ab, 0, {}},
        {"a first switch late still starts at 0", {{2000, "B"}}, &ab, 100, {{1, 0, 100}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildCuts(takeOf(c.switches), *c.files, c.length, rate), c.cuts) << c.what;
}

TEST(NlePlan, FilesLengthsAndSoundOrder)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mkv");
    // ffmpeg must be on the path. Two seconds at 25 fps give the 50 frames that the probe has to
    // count.
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x36:rate=25:duration=2",
                                           "-c:v", "mpeg4", "-y", clip}),
              0);
    EXPECT_EQ(probeFrameCount(clip.toStdString(), rateFor(25)), 50);
    EXPECT_EQ(probeFrameCount(dir.filePath("missing.mkv").toStdString(), rateFor(25)), -1);

    auto take = std::make_shared<Take>();
    take->fps = 25;
    take->endMs = 3000;
    // Input A gets the real clip's path and so a measured length of 50 frames, while B keeps a
    // path under /rec and takes the take's length, 3000 ms or 75 frames.
    TakeFile measured = video("A");
    measured.path = clip.toStdString();
    TakeFile bus{"Bus C", "/rec/c.wav", {}, "BusC", false, false, true, 2};
    TakeFile master1{"Master", "/rec/m1.wav", {}, "Master", false, false, true, 2};
    TakeFile wav{"A (WAV)", "/rec/a.wav", "A", {}, false, false, true, 2};
    TakeFile master2{"Master 2", "/rec/m2.wav", {}, "Master", false, false, true, 2};
    TakeFile nothing{"Nothing", "/rec/x", {}, {}, false, false, false, 0};
    // The order is mixed on purpose of the check: the plan must put masters first, in the order
    // they were recorded, then buses, then input WAVs. The cameras carry sound too but count as
    // video files, and the entry with neither picture nor sound lands in no list.
    take->files = {bus, measured, master1, wav, video("B"), master2, nothing};
    take->switches = {{0, "A"}, {1000, "B"}};
    std::string error;
    const std::optional<EditPlan> plan = buildEditPlan(take, error);
    ASSERT_TRUE(plan) << error;
    ASSERT_EQ(plan->videoFiles.size(), 2u);
    std::vector<std::string> sound;
    for (const TakeFile& file : plan->audioFiles)
        sound.push_back(file.name);
    EXPECT_EQ(sound, (std::vector<std::string>{"Master", "Master 2", "Bus C", "A (WAV)"}));
    EXPECT_EQ(plan->takeFrames, 75);
    EXPECT_EQ(plan->videoFrames, (std::vector<std::int64_t>{50, 75})) << "an unreadable file counts as the take";
    EXPECT_EQ(plan->timelineLength, 75);
    // The switch at 1000 ms becomes frame 25, and the last cut runs on to the end of the timeline.
    EXPECT_EQ(plan->cuts, (std::vector<Cut>{{0, 0, 25}, {1, 25, 75}}));

    // Sound alone makes no plan: the result is empty and the reason comes back through `error`.
    take->files = {bus, wav};
    EXPECT_FALSE(buildEditPlan(take, error));
    EXPECT_EQ(error, kNoVideoRecordings);
}
