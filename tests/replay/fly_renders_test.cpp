// Fly-through renders against a fake worker ("freezefly"."python" names a
// small python3 program that logs every render request and answers as its
// script file says) on real recorders with an injected clock: the preset
// and calibration rules by table, the checks and their errors, the wait for
// the cameras, the request, the import into the Clips camera, and the
// generations that keep late results of re-rendered, cleared or deleted
// events away from the show.
#include "model/chosen_folders.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/replay_source.h"
#include "model/store.h"
#include "replay/camera_recorder.h"
#include "replay/fly_renders.h"
#include "replay/fly_worker.h"
#include "replay/replay_engine.h"
#include "replay/replay_events.h"
#include "replay_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace kvn {
namespace {

using test::kStart;

// The script file holds the mode on its first line and the clip to hand
// back on its second. Modes: "copy" answers each render with the clip
// copied to "out"; "hold" keeps renders until it has two, then answers
// them in order; "nofile" answers done with a path that does not exist;
// "error" answers with an error that names "out". A render whose camera copies it cannot
// read is answered with an error. Every render line is appended to the
// script's ".requests" file.
constexpr char kFakeWorker[] = R"(#!/usr/bin/env python3
import json, os, shutil, sys
script = sys.argv[-1]
mode, clip = (open(script).read().split("\n") + ["", ""])[:2]
def say(**event):
    print(json.dumps(event), flush=True)
def answer(c):
    unread = [k["video"] for k in c.get("cameras", []) if not os.path.isfile(k["video"])]
    if unread:
        say(event="error", id=c["id"], message="no camera copy at " + unread[0])
    elif mode == "error":
        say(event="error", id=c["id"], message="the flight crashed: cannot write " + c["out"])
    elif mode == "nofile":
        say(event="done", id=c["id"], out=c["out"] + ".missing")
    else:
        shutil.copy(clip, c["out"])
        say(event="progress", id=c["id"], pct=40)
        say(event="done", id=c["id"], out=c["out"])
held = []
say(event="hello")
for line in sys.stdin:
    c = json.loads(line)
    if c["cmd"] == "warmup":
        say(event="ready", device="fake")
    elif c["cmd"] == "render":
        with open(script + ".requests", "a") as log:
            log.write(line)
        held.append(c)
        if mode != "hold" or len(held) == 2:
            for h in held:
                answer(h)
            held = []
    elif c["cmd"] == "quit":
        break
)";

// One second before and after makes a marked event run from 1000 ms before its freeze point to
// 1000 ms after it.
FlyPreset preset(const std::string& name, std::vector<int> cameras, const std::string& engine = "3D")
{
    FlyPreset p;
    p.name = name;
    p.cameras = std::move(cameras);
    p.engine = engine;
    p.before = 1;
    p.after = 1;
    return p;
}

// K and R are 3 x 3 matrices written row by row. The optical centre (80, 45) is the middle of the
// 160 x 90 picture, the size the fixture's session records.
FlyCalibration calibrated(int camera)
{
    FlyCalibration c;
    c.camera = camera;
    c.K = {1000, 0, 80, 0, 1000, 45, 0, 0, 1};
    c.R = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    c.t = {0, 0, 30};
    c.width = 160;
    c.height = 90;
    c.error = 0.5;
    return c;
}

TEST(FlyRules, PresetsCalibrationsAndRequestFigures)
{
    ReplayFly fly;
    // The first two names are equal once trimmed and compared without letter case, so the order of
    // the two lookup rules decides which one is found.
    fly.presets = {preset(" Fly 1 ", {1, 2}), preset("fly 1", {2, 1}), preset("Wide", {1, 3})};
    EXPECT_EQ(findFlyPreset(fly, "fly 1"), &fly.presets[1]) << "the exact name first";
    EXPECT_EQ(findFlyPreset(fly, "FLY 1"), &fly.presets[0]) << "then trimmed, any letter case, the first";
    EXPECT_EQ(findFlyPreset(fly, "  wide "), &fly.presets[2]);
    EXPECT_EQ(findFlyPreset(fly, "Fly"), nullptr);

    // This entry has 8 K values and stands before the good one for camera 2, so the lookup has to
    // go on past a camera number that matches.
    FlyCalibration shortK = calibrated(2);
    shortK.K.pop_back();
    fly.cameras = {shortK, calibrated(1), calibrated(2)};
    fly.cameras[2].error = 2;
    EXPECT_EQ(flyCalibration(fly, 1), &fly.cameras[1]);
    EXPECT_EQ(flyCalibration(fly, 2), &fly.cameras[2]) << "an entry without 9 K values is no calibration";
    EXPECT_EQ(flyCalibration(fly, 3), nullptr);

    // An event length above 0 goes before the preset's, and the result is then held between 0.5
    // and 20. So 0.2 becomes 0.5 rather than the preset's 3, while -3 falls back to the preset's
    // 4.
    const struct {
        double event, preset, seconds;
    } lengths[] = {{0.2, 3, 0.5}, {45, 3, 20}, {0, 3, 3}, {-3, 4, 4}, {1e9, 3, 20}, {0, 0.1, 0.5}};
    for (const auto& l : lengths)
        EXPECT_DOUBLE_EQ(flyRequestSeconds(l.event, l.preset), l.seconds) << l.event << " / " << l.preset;
    // The rate is held between 10 and 120 and is not rounded: 29.97 passes as it is, and an
    // unknown rate of 0 becomes 10.
    const struct {
        double rate, fps;
    } rates[] = {{150, 120}, {5, 10}, {29.97, 29.97}, {0, 10}};
    for (const auto& r : rates)
        EXPECT_DOUBLE_EQ(flyRequestFps(r.rate), r.fps) << r.rate;
}

TEST(FlyRules, StatusTexts)
{
    // Progress is a fraction cut down to whole percent, so 0.379 reads 37, and a missing one reads
    // 0. The failure mark needs the lower-case "error" prefix; a state that is not recognised
    // shows the name alone.
    const struct {
        const char* fly;
        const char* state;
        std::optional<double> progress;
        QString text;
    } cases[] = {
        {"", "ready", std::nullopt, ""},
        {"Fly 1", "ready", std::nullopt, "\u2708 Fly 1"},
        {"Fly 1", "waiting", std::nullopt, "\u2708 Fly 1 \u00b7 waiting"},
        {"Fly 1", "rendering", 0.379, "\u2708 Fly 1 \u00b7 37 %"},
        {"Fly 1", "rendering", std::nullopt, "\u2708 Fly 1 \u00b7 0 %"},
        {"Fly 1", "error: camera 3 is not calibrated", std::nullopt, "\u2708 Fly 1 \u00b7 \u2717"},
        {"Fly 1", "Error", std::nullopt, "\u2708 Fly 1"},
        {"Fly 1", "", std::nullopt, "\u2708 Fly 1"},
    };
    for (const auto& c : cases) {
        ReplayEvent event;
        event.fly = c.fly;
        event.flyState = c.state;
        EXPECT_EQ(flyStatusText(event, c.progress), c.text) << c.state;
    }
}

// One Replay input with three recorded cameras, a worker process and an engine whose clock is
// `now`. Tests move the clock by hand, while the exports, the worker's answers and the imports
// arrive through the Qt event loop, which until() and events() run.
class FlyRenders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder takes the running test's name, so tests do not find each other's recordings
        // or request logs.
        folder = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        chooseFolder(store, QString::fromStdString(folder));  // as the replay's folder field does
        for (const char* key : {"cam1", "cam2", "cam3"}) {
            InputState input;
            input.key = key;
            input.type = "Colour";
            store.state.inputs.push_back(input);
        }
        ReplaySource settings;
        settings.folder = folder + "/session";
        settings.size = "160x90";
        settings.cameras = {std::string("cam1"), std::string("cam2"), std::string("cam3")};
        settings.live = false;
        // "Solo" has too few cameras, and "Gap" lists two that cannot be used. "Dream" and "dream"
        // differ in the letter case of both name and engine, so the exact-name rule decides which
        // engine runs.
        settings.fly.presets = {preset("Fly 1", {1, 2}), preset("Solo", {2}), preset("Gap", {1, 5, 17}),
                                preset("Three", {1, 3}), preset("Dream", {1, 3}, "AI"),
                                preset("dream", {1, 3}, "ai")};
        // Camera 3 is left without a calibration: "Three" must fail on it, and "Dream" must render
        // in spite of it.
        settings.fly.cameras = {calibrated(1), calibrated(2)};
        store.state.inputs.push_back(test::replayInputState("replay-a", "Replay - A", settings));

        const QString python = QString::fromStdString(folder) + "/fake-python";
        QFile file(python);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kFakeWorker);
        file.close();
        // The worker is started as a program through its first line, which needs the execute
        // permission.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        store.settings.ext.editObject()["freezefly"] = {{"python", python.toStdString()}};
        worker.attach(&store);
        // This path is not Python code here. The fake worker takes its last argument as the file
        // that holds the mode and the clip.
        worker.setScript(QString::fromStdString(folder) + "/kvn_fly.py");
        // The clip has to exist before useMode(), which writes its path into the script file.
        ASSERT_TRUE(makeClip());
        useMode("copy");

        ReplayEngine::Services services;
        services.store = &store;
        services.nowMs = [this] { return now; };
        services.frameRate = [] { return 25.0; };
        services.flyWorker = &worker;
        replay.attach(std::move(services));
        replay.syncSession();
        // record() pushes 75 pictures per camera in one go (3000 ms / 40 ms) without waiting for
        // the disk. The raised limit keeps the oldest from being dropped from the queue.
        for (int camera = 0; camera < 3; ++camera)
            replay.recorder(camera)->setQueueLimit(1000);
        record(0, 3000);
    }
    void TearDown() override
    {
        // Renders stop first, so that none can ask for another export or import while those are
        // being stopped.
        replay.stopFly();
        replay.stopExports();
        replay.stopImports();
    }

    bool makeClip()
    {
        clip = QString::fromStdString(folder) + "/flight.avi";
        QProcess ffmpeg;
        // One second at 25 pictures a second gives a flight of 25 pictures, the figure behind the
        // record counts checked on the Clips camera.
        ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=s=160x90:r=25:d=1", "-c:v", "mjpeg", "-q:v", "5", clip});
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    }
    // The worker reads its mode when it starts: a running one is stopped.
    void useMode(const char* mode)
    {
        // The request log is a separate file and stays, so request counts run on across a change
        // of mode.
        worker.stop();
        QFile script(worker.script());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The file is closed when the function returns, so a worker started after that reads both
        // lines complete.
        script.write(QByteArray(mode) + "\n" + clip.toUtf8());
    }
    // Every recorded camera gets pictures from `fromMs` to `toMs` after kStart.
    void record(double fromMs, double toMs)
    {
        // `toMs` is not included: 0 to 3000 ends with a picture at 2960, and a following call from
        // 3000 goes on without a gap or a duplicate. The camera number in the seed makes the three
        // cameras' pictures differ.
        for (int camera = 0; camera < 3; ++camera) {
            const auto recorder = replay.recorder(camera);
            for (double t = fromMs; t < toMs; t += 40)
                recorder->pushDroppingOldest(test::noisePicture(32, 18, kStart + t, unsigned(t) + camera));
            recorder->finish();
        }
    }
    // The log is read anew on each call and lists the requests in the order the worker got them.
    // Before the first render there is no file, and the list is empty.
    std::vector<QJsonObject> requests() const
    {
        std::vector<QJsonObject> lines;
        QFile log(worker.script() + ".requests");
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray& line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    lines.push_back(QJsonDocument::fromJson(line).object());
        return lines;
    }
    // A path the worker was handed, as the file it reaches in the session's
    // fly folder.
    QString inFly(const QString& handed) const
    {
        // Just the last part of the path is used, so this serves the flight file and the work
        // folder alike: "/proc/7/fd/9/event1_1.avi" becomes "session/fly/event1_1.avi" beneath the
        // test's folder.
        return QString::fromStdString(folder) + "/session/fly/" + handed.section('/', -1);
    }
    bool until(const std::function<bool()>& condition, int ms = 20000) { return test::eventsUntil(condition, ms); }
    // The condition is never met, so the whole time passes with the event loop running. Tests use
    // this to give an unwanted late result the chance to show up.
    void events(int ms) { until([] { return false; }, ms); }
    // This is the live configuration in the store, not a copy, so a test that edits it changes
    // what the engine works with.
    ReplaySource& config() { return *store.inputByKey("replay-a")->source.replay; }
    // Null when the event is gone. The pointer leads into the configuration's event list, so it is
    // fetched again after events are added or deleted.
    const ReplayEvent* event(int id) { return replayEventById(config(), id); }
    // A deleted event yields a text instead of a null access, so this can be used in a wait
    // condition and in a failure message.
    std::string state(int id) { return event(id) ? event(id)->flyState : std::string("(gone)"); }
    int eventAt(double ms)
    {
        // Both channels stand at the middle of the new event, which runs 1000 ms either way. A
        // fly-through set without a freeze point then takes this position.
        replay.channel(0).position = kStart + ms;
        replay.channel(1).position = kStart + ms;
        return replay.addEvent(kStart + ms - 1000, kStart + ms + 1000, -1);
    }
    bool call(const std::string& name, const std::string& value = {})
    {
        return replay.handle(name, makeFunctionCall(name, {}, value));
    }
    std::string errorOf(const std::function<void()>& action)
    {
        // An empty result means that nothing was thrown. Exceptions other than ApiError pass
        // through and fail the test.
        try {
            action();
        } catch (const ApiError& error) {
            return error.what();
        }
        return "";
    }

    // The engine holds pointers to the store and the worker. Members are destroyed in reverse
    // order, so the engine, declared after both, goes before them.
    Store store;
    FlyWorker worker;
    ReplayEngine replay;
    std::string folder;
    QString clip;
    double now = kStart + 3000;
};

TEST_F(FlyRenders, MarkingChecksThePresetAndEachRenderSaysWhyItCannotRun)
{
    // An unknown preset and one with a single camera are refused before an event is made. Faults
    // found when the render starts leave the event in place and are written into its state.
    EXPECT_EQ(errorOf([&] { replay.markFly("Nope"); }),
              "No fly-through 'Nope' (Configure Instant Replay \u25b8 Fly-throughs)");
    EXPECT_EQ(errorOf([&] { replay.markFly("Solo"); }), "Fly-through 'Solo' needs at least two cameras");
    EXPECT_TRUE(config().events.empty());

    // Camera 5 records nothing and 17 is no camera.
    const int gap = replay.markFly("Gap");
    EXPECT_EQ(state(gap), "error: it needs two cameras that Instant Replay records");
    // The chain holds the cameras that can be used. Slots 5 and 17 drop out of {1, 5, 17}, which
    // leaves one, and a flight needs two.
    EXPECT_EQ(event(gap)->flyChain, std::vector<int>{1});
    const int three = replay.markFly("Three");
    EXPECT_EQ(state(three), "error: camera 3 is not calibrated");
    EXPECT_EQ(event(three)->flyChain, (std::vector<int>{1, 3}));
    const int ai = replay.markFly("dream");
    EXPECT_EQ(state(ai), "error: camera 3 is not calibrated") << "an engine written \"ai\" is not \"AI\"";
    const int dream = replay.markFly("Dream");
    EXPECT_EQ(state(dream), "rendering") << "the AI engine needs no calibration; not recording: no wait";
    ASSERT_TRUE(until([&] { return requests().size() == 1; }));
    const QJsonArray cameras = requests()[0].value("cameras").toArray();
    ASSERT_EQ(cameras.size(), 2);
    EXPECT_EQ(requests()[0].value("engine").toString(), "AI");
    // Camera 1's calibration is sent although this engine can do without it; camera 3 has none,
    // and its field is left out rather than sent empty.
    EXPECT_TRUE(cameras[0].toObject().contains("calibration"));
    EXPECT_FALSE(cameras[1].toObject().contains("calibration"));

    // A preset removed after the mark.
    config().fly.presets.erase(config().fly.presets.begin());
    // The first event is the one marked with "Gap", whose chain is {1}. Giving it the name of the
    // erased preset shows that a failed render also clears the chain of the one before.
    config().events.front().fly = "Fly 1";
    replay.renderFly(config().events.front().id);
    EXPECT_EQ(config().events.front().flyState, "error: the fly-through 'Fly 1' no longer exists");
    EXPECT_TRUE(config().events.front().flyChain.empty());
}

TEST_F(FlyRenders, ARenderWaitsForTheCamerasThenExportsAndImportsTheFlight)
{
    replay.setRecording(true);  // live: the freeze point is the first camera's newest picture
    // No preset has exactly this name, so the trimmed match without letter case finds "Fly 1". The
    // event keeps the name as it was given, space included.
    const int id = replay.markFly(" fly 1");
    const double freeze = event(id)->flyAt;
    EXPECT_NEAR(freeze, replay.liveEdge(0), 1e-6);
    EXPECT_DOUBLE_EQ(event(id)->inPoint, freeze - 1000);
    EXPECT_DOUBLE_EQ(event(id)->outPoint, freeze + 1000);
    EXPECT_EQ(event(id)->fly, " fly 1");
    EXPECT_EQ(event(id)->cameras, std::vector<int>{1});
    EXPECT_EQ(state(id), "waiting");
    EXPECT_EQ(replay.flyStatusText(*event(id)), "\u2708  fly 1 \u00b7 waiting");

    // 1 s past the freeze point is not enough; the tick polls at most every 200 ms.
    record(3000, 4000);
    now = freeze + 1000;
    replay.tick(now);
    // The event loop runs for a while so that a render let through too early would have changed
    // the state by now.
    events(300);
    EXPECT_EQ(state(id), "waiting");
    // The newest picture is now at 4360, 1400 ms past the freeze point at 2960. The copies reach
    // 1300 ms past it, and the 3960 of the step before fell short of that.
    record(4000, 4400);
    // The polls count from freeze + 1000: at + 1100 the tick passes over the event although the
    // pictures are there, and at + 1250 more than 200 ms have gone by.
    now += 100;
    replay.tick(now);
    EXPECT_EQ(state(id), "waiting") << "polled 100 ms after the last poll";
    now += 150;
    replay.tick(now);
    EXPECT_EQ(state(id), "rendering");

    ASSERT_TRUE(until([&] { return state(id) == "ready"; })) << state(id);
    const ReplayEvent& e = *event(id);
    EXPECT_GT(e.flyOut, e.flyIn);
    EXPECT_EQ(e.flyChain, (std::vector<int>{1, 2}));
    EXPECT_EQ(replay.flyStatusText(e), "\u2708  fly 1");
    // Recorder indexes count from 0, so index 16 is camera 17, the number that "Gap" cannot use as
    // a flight camera.
    EXPECT_GT(replay.recorder(16)->recordCount(), 20u) << "the flight is on the Clips camera";

    const std::vector<QJsonObject> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject& r = sent[0];
    // Each path reaches the render's files through this program's descriptor
    // of the held folder.
    const QString held = QStringLiteral("/proc/%1/fd/").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(r.value("engine").toString(), "3D");
    EXPECT_EQ(r.value("provider").toString(), "Dummy");
    EXPECT_DOUBLE_EQ(r.value("freeze").toDouble(), freeze);
    // Neither the event nor the preset() helper sets a length, so this is the default of
    // FlyPreset.
    EXPECT_DOUBLE_EQ(r.value("seconds").toDouble(), 3);
    EXPECT_DOUBLE_EQ(r.value("fps").toDouble(), 25);
    EXPECT_EQ(r.value("event").toInt(), id);
    EXPECT_TRUE(r.value("out").toString().startsWith(held)) << r.value("out").toString().toStdString();
    // The name is made of the event's id and the number of the render, which goes up when the
    // event is rendered again. Files of two renders therefore do not overwrite each other.
    EXPECT_TRUE(r.value("out").toString().endsWith(QStringLiteral("/event%1_1.avi").arg(id)));
    EXPECT_TRUE(r.value("workdir").toString().startsWith(held));
    EXPECT_TRUE(QFileInfo(inFly(r.value("out").toString())).isFile()) << "the flight lands in the fly folder";
    // The work folder has the flight's name without ".avi". It is reached here by its plain path,
    // while the request names it through the descriptor.
    const QString work = QString::fromStdString(folder) + QStringLiteral("/session/fly/event%1_1").arg(id);
    const QJsonArray cameras = r.value("cameras").toArray();
    ASSERT_EQ(cameras.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject camera = cameras[i].toObject();
        EXPECT_EQ(camera.value("slot").toInt(), i + 1);
        EXPECT_EQ(camera.value("video").toString(), r.value("workdir").toString() + QStringLiteral("/cam%1_%2.mov").arg(i + 1).arg(i + 1));
        // The section keeps its leading slash, so "/cam1_1.mov" can be joined straight to the
        // folder.
        QFile copy(work + camera.value("video").toString().section('/', -1, -1, QString::SectionIncludeLeadingSep));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_TRUE(copy.readAll().contains("CS=ITU601")) << "the copy's pictures say they are limited range";
        const QJsonArray times = camera.value("times").toArray();
        // 2600 ms at 40 ms a picture makes about 65 pictures; 50 leaves room at both ends.
        ASSERT_GE(times.size(), 50) << "1.3 s either side of the freeze point at 25 pictures a second";
        // The copy may begin one picture interval early, with the picture that was still showing
        // at its start.
        EXPECT_GE(times.first().toDouble(), freeze - 1300 - 40);
        EXPECT_LE(times.last().toDouble(), freeze + 1300);
        EXPECT_EQ(camera.value("calibration").toObject().value("K").toArray().size(), 9);
        EXPECT_EQ(camera.value("calibration").toObject().value("width").toInt(), 160);
    }
}

TEST_F(FlyRenders, WithoutRecordingOrAfterEightSecondsTheRenderGoesAhead)
{
    const int stopped = eventAt(2000);
    replay.setEventFly(stopped, "Fly 1", std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(event(stopped)->flyAt, kStart + 2000) << "the position inside the event";
    EXPECT_EQ(state(stopped), "rendering") << "not recording: no wait";
    ASSERT_TRUE(until([&] { return state(stopped) == "ready"; })) << state(stopped);

    replay.setRecording(true);
    const int late = eventAt(2900);
    // The freeze point is the same as the channels' position, so the eight seconds count from 2900
    // whichever of the two is used.
    replay.editEvent(late, [](ReplayEvent& e) { e.flyAt = kStart + 2900; });
    replay.setEventFly(late, "Fly 1", std::nullopt, std::nullopt);
    EXPECT_EQ(state(late), "waiting");
    // The recordings end at 2960 and get nothing more, so time alone can release this render: 7.9
    // s after the freeze point it still waits, and at 8.1 s it goes.
    now = kStart + 2900 + 7900;
    replay.pollFly(now);
    EXPECT_EQ(state(late), "waiting");
    now += 200;
    replay.pollFly(now);
    EXPECT_EQ(state(late), "rendering") << "at most 8 s after the freeze point";
    ASSERT_TRUE(until([&] { return state(late) == "ready"; })) << state(late);
}

TEST_F(FlyRenders, ACameraRecorderGoneWhileWaitingFailsItsExport)
{
    replay.setRecording(true);
    const int id = replay.markFly("Fly 1");
    EXPECT_EQ(state(id), "waiting");
    // The event was marked with cameras 1 and 2 and keeps waiting for both. Emptying slot 2 and
    // syncing takes recorder 1 away beneath it.
    config().cameras[1] = std::nullopt;
    replay.syncSession();
    replay.recorder(0)->finish();  // the rebuilt recorder has read its index
    ASSERT_EQ(replay.recorder(1), nullptr);
    // This is 9040 ms past the freeze point at 2960, beyond the eight-second limit, so the render
    // starts and its export meets the missing recorder.
    now += 9000;
    replay.pollFly(now);
    ASSERT_TRUE(until([&] { return state(id) != "rendering"; }));
    EXPECT_EQ(state(id), "error: camera 2: ");
    // One failed camera copy ends the render before the worker is asked for anything.
    EXPECT_TRUE(requests().empty());
}

TEST_F(FlyRenders, SettingAndClearingAnEventsFlyThroughAndTheFunctions)
{
    // With each render answered by an error, no flight is imported, and the test can look at the
    // event's fields and the requests alone.
    useMode("error");
    const int id = eventAt(1500);
    // The event runs from 500 to 2500, so a position of 9000 cannot be its freeze point and 1500
    // is taken.
    replay.channel(0).position = kStart + 9000;  // outside the event: its middle
    replay.setEventFly(id, "Fly 1", std::nullopt, -3.0);
    EXPECT_DOUBLE_EQ(event(id)->flyAt, kStart + 1500);
    EXPECT_DOUBLE_EQ(event(id)->flySeconds, 0) << "a length not above 0 is the preset's";
    const std::string crashed = "error: the flight crashed: cannot write " + folder + "/session/fly/event" +
                                std::to_string(id) + "_1.avi";
    ASSERT_TRUE(until([&] { return state(id) == crashed; })) << state(id) << "\n (the file said with its folder's path)";
    replay.setEventFly(id, "Fly 1", kStart + 5000, 45.0);
    EXPECT_DOUBLE_EQ(event(id)->flyAt, kStart + 2500) << "a freeze point after the event: its out point";
    EXPECT_DOUBLE_EQ(event(id)->flySeconds, 45);
    ASSERT_TRUE(until([&] { return requests().size() == 2; }));
    // The event keeps the 45 as it was set; the limit of 20 is applied when the request is made.
    EXPECT_DOUBLE_EQ(requests()[1].value("seconds").toDouble(), 20);

    replay.select({id});
    EXPECT_TRUE(call("ReplaySetSelectedEventFly", "None"));
    const ReplayEvent& cleared = *event(id);
    EXPECT_EQ(cleared.fly, "");
    EXPECT_EQ(cleared.flyState, "");
    EXPECT_TRUE(cleared.flyChain.empty());
    EXPECT_DOUBLE_EQ(cleared.flyIn, 0);
    EXPECT_DOUBLE_EQ(cleared.flyAt, kStart + 2500) << "the freeze point stays";
    EXPECT_DOUBLE_EQ(cleared.flySeconds, 45) << "the flight length stays";
    // The call still counts as handled. It starts no render either, which the request counts
    // further down rely on.
    EXPECT_TRUE(call("ReplaySetSelectedEventFlySeconds", "5"));
    EXPECT_DOUBLE_EQ(event(id)->flySeconds, 45) << "an event without a fly-through is passed over";
    EXPECT_EQ(errorOf([&] { call("ReplaySetLastEventFly", "Nope"); }),
              "No fly-through 'Nope' (Configure Instant Replay \u25b8 Fly-throughs)");

    useMode("nofile");
    // This is the third request in the log, since the two made in "error" mode are still there.
    EXPECT_TRUE(call("ReplaySetSelectedEventFly", "Fly 1"));
    ASSERT_TRUE(until([&] { return state(id) == "error: no clip"; })) << state(id);
    // The value is refused before the event is changed or rendered, so the next request is the
    // fourth.
    EXPECT_EQ(errorOf([&] { call("ReplaySetSelectedEventFlySeconds", "nan"); }), "Invalid value: nan");
    // Each call renders again; a render superseded before its export came
    // back never reaches the worker, so each one is let through first.
    const auto sent = [&](std::size_t n) { return until([&] { return requests().size() == n; }); };
    EXPECT_TRUE(call("ReplaySetSelectedEventFlySeconds", "-3"));
    EXPECT_DOUBLE_EQ(event(id)->flySeconds, 0);
    ASSERT_TRUE(sent(4));
    EXPECT_TRUE(call("ReplaySetSelectedEventFlySeconds", "1e9"));
    EXPECT_DOUBLE_EQ(event(id)->flySeconds, 1e9);
    ASSERT_TRUE(sent(5));
    // The new freeze point is read from the playback position, so both channels are moved to a
    // place inside the event first.
    replay.channel(0).position = kStart + 1200;
    replay.channel(1).position = kStart + 1200;
    EXPECT_TRUE(call("ReplaySetLastEventFlyPoint"));
    EXPECT_DOUBLE_EQ(event(id)->flyAt, kStart + 1200);
    ASSERT_TRUE(sent(6));
    EXPECT_TRUE(call("ReplayRenderSelectedEventFlySeconds")) << "Render also takes Point or Seconds";
    ASSERT_TRUE(sent(7));
    // The list counts from 0: index 3 is the fourth request, the one made by the call with -3.
    EXPECT_DOUBLE_EQ(requests()[3].value("seconds").toDouble(), 3) << "-3: the preset's";
    EXPECT_DOUBLE_EQ(requests()[4].value("seconds").toDouble(), 20) << "1e9 s";
    EXPECT_DOUBLE_EQ(requests()[5].value("freeze").toDouble(), kStart + 1200);
    EXPECT_DOUBLE_EQ(requests()[6].value("freeze").toDouble(), kStart + 1200);
    ASSERT_TRUE(until([&] { return state(id) == "error: no clip"; })) << state(id);
}

TEST_F(FlyRenders, OnlyTheNewestRenderOfAnEventLands)
{
    // "hold" answers nothing until two renders have arrived, so the test decides what happens
    // while the first is still open.
    useMode("hold");
    const int id = eventAt(1500);
    replay.setEventFly(id, "Fly 1", std::nullopt, std::nullopt);
    // Rendered again before the first export came back: that export is dropped.
    replay.renderFly(id);
    // Two renders were started and one request arrived. The 2 in its file name shows that it was
    // the later one.
    ASSERT_TRUE(until([&] { return requests().size() == 1; }));
    EXPECT_EQ(requests()[0].value("out").toString().section('/', -1), QStringLiteral("event%1_2.avi").arg(id));
    // Again while the worker holds the second: its answer comes first and is dropped.
    replay.setEventFly(id, "Fly 1", kStart + 1000, std::nullopt);
    // This third render is the second request, so the worker now answers both, the outdated one
    // first. Had that answer been taken, the flight would belong to the old freeze point.
    ASSERT_TRUE(until([&] { return state(id) == "ready"; })) << state(id);
    const std::vector<QJsonObject> sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_DOUBLE_EQ(sent[1].value("freeze").toDouble(), kStart + 1000);
    // The extra time lets a second import finish, if there was one; the count would then be near
    // 50 instead of 25.
    events(500);
    const std::size_t oneFlight = replay.recorder(16)->recordCount();
    EXPECT_GE(oneFlight, 20u);
    EXPECT_LE(oneFlight, 30u) << "one 25-picture flight imported, not two";
    EXPECT_TRUE(QFileInfo::exists(inFly(sent[0].value("out").toString()))) << "a superseded render's files stay";
}

TEST_F(FlyRenders, AnEventDeletedWhileRenderingTakesItsFilesAndTouchesNoOther)
{
    useMode("hold");
    const int doomed = eventAt(1000);
    replay.setEventFly(doomed, "Fly 1", std::nullopt, std::nullopt);
    ASSERT_TRUE(until([&] { return requests().size() == 1; }));
    // The worker still holds the render and has not written its flight yet. The file appears after
    // the deletion, when both are answered, and has to be removed then.
    replay.deleteEvents({doomed});
    // A new event may take the deleted one's id; the old answer still never reaches it.
    const int next = eventAt(2000);
    replay.setEventFly(next, "Fly 1", std::nullopt, std::nullopt);
    ASSERT_TRUE(until([&] { return state(next) == "ready"; })) << state(next);
    events(300);
    // The first request belongs to the deleted event: its flight and its work folder are both
    // gone, while the flight of the second request stays.
    EXPECT_FALSE(QFileInfo::exists(inFly(requests()[0].value("out").toString())));
    EXPECT_FALSE(QFileInfo::exists(inFly(requests()[0].value("workdir").toString())));
    EXPECT_TRUE(QFileInfo::exists(inFly(requests()[1].value("out").toString())));
    ASSERT_EQ(config().events.size(), 1u);
    // The event that is left still has its own freeze point, so the deletion and the late answer
    // changed nothing in it.
    EXPECT_DOUBLE_EQ(config().events[0].flyAt, kStart + 2000);
}

// Another account turns the session folder's path into a link while a
// render is under way (the folder itself moved aside): the worker still
// reads the camera copies and writes the flight beneath the held folder,
// the deleted event's files go from there, and where the link leads
// nothing is written, read or removed.
TEST_F(FlyRenders, ALinkOnTheSessionPathLeadsTheWorkerNowhere)
{
    useMode("hold");
    const QString session = QString::fromStdString(folder) + "/session";
    const QString elsewhere = QString::fromStdString(folder) + "/elsewhere";
    const int doomed = eventAt(1000);
    replay.setEventFly(doomed, "Fly 1", std::nullopt, std::nullopt);
    ASSERT_TRUE(until([&] { return requests().size() == 1; }));
    // The name is taken from the request so that the planted file is called exactly like the
    // flight to be deleted. A removal that followed the link would hit it.
    const QString doomedName = requests()[0].value("out").toString().section('/', -1);
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/fly"));
    QFile decoy(elsewhere + "/fly/" + doomedName);
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.write("decoy");
    decoy.close();
    // The folder has to move away first, because a link cannot be made under a name that is in
    // use. An open descriptor keeps reaching the moved folder; the path now leads elsewhere.
    ASSERT_TRUE(QDir().rename(session, session + "-moved"));
    ASSERT_TRUE(QFile::link(elsewhere, session));

    replay.deleteEvents({doomed});
    const int kept = eventAt(2000);
    // The second request makes the worker answer both renders, so the writing, the import and the
    // clean-up all take place after the swap.
    replay.setEventFly(kept, "Fly 1", std::nullopt, std::nullopt);
    ASSERT_TRUE(until([&] { return state(kept) != "rendering"; })) << state(kept);
    EXPECT_EQ(state(kept), "ready") << "the camera copies were read beneath the held folder";
    events(300);
    const QString moved = session + "-moved/fly/";
    ASSERT_EQ(requests().size(), 2u);
    const QString keptName = requests()[1].value("out").toString().section('/', -1);
    EXPECT_TRUE(QFileInfo(moved + keptName).isFile()) << "the flight is beneath the held folder";
    EXPECT_GT(replay.recorder(16)->recordCount(), 20u) << "and imported from there";
    EXPECT_FALSE(QFileInfo::exists(moved + doomedName)) << "the deleted event's flight went from there";
    // Without its last four characters, ".avi", the name is that of the work folder.
    EXPECT_FALSE(QFileInfo::exists(moved + doomedName.chopped(4)));
    // Hidden and system entries are listed too, so that dot files and broken links would also be
    // noticed.
    const QStringList there =
        QDir(elsewhere + "/fly").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    EXPECT_EQ(there.join(' '), doomedName) << "only the planted file where the link leads";
    // The name alone would not show that the file had been overwritten, so its contents are
    // compared as well.
    ASSERT_TRUE(decoy.open(QIODevice::ReadOnly));
    EXPECT_EQ(decoy.readAll(), "decoy");
}

TEST_F(FlyRenders, AfterTheQuitNothingReachesTheShow)
{
    useMode("hold");
    const int id = eventAt(1500);
    replay.setEventFly(id, "Fly 1", std::nullopt, std::nullopt);
    ASSERT_TRUE(until([&] { return requests().size() == 1; }));
    // This is a copy, not a reference, so it keeps the event as it was before the stop.
    const ReplaySource before = config();
    replay.stopFly();
    replay.stopExports();
    EXPECT_EQ(worker.state(), FlyWorker::State::Idle) << "the worker is gone";
    // An event can still be made and given a fly-through after the stop, but that must not start
    // the worker again.
    const int other = eventAt(2000);
    replay.setEventFly(other, "Fly 1", std::nullopt, std::nullopt);
    events(800);
    // The stop writes no error into the event: it stays in the state it had, and the comparison at
    // the end covers its other fields.
    EXPECT_EQ(state(id), "rendering");
    EXPECT_EQ(requests().size(), 1u) << "no render starts after the quit";
    // The worker was stopped while holding the render, so it had not yet copied the clip to this
    // path.
    EXPECT_FALSE(QFileInfo::exists(inFly(requests()[0].value("out").toString())));
    EXPECT_EQ(before.events.front(), config().events.front());
}

}  // namespace
}  // namespace kvn
