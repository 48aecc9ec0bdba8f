// The status alert, the load sampler and the genlock health check.
#include "audio/audio_engine.h"
#include "engine/engine_devices.h"
#include "engine/status_alerts.h"
#include "engine_fixture.h"

namespace kvn::test {
namespace {

class StatusAlert : public EngineFixture {
protected:
    void SetUp() override
    {
        start();
        engine->devices().audioEngine()->stop();  // a silent master
        engine->tick(1);
    }

    // The tick's alert step at `now`, with the master's meter as the tick read it.
    void checkAlerts(double now)
    {
        const StereoLevel master = engine->audioMix().masterLevels();
        kvn::checkAlerts(store, now, std::max(master.left, master.right), engine->pacer().frameRate());
    }
};

TEST_F(StatusAlert, FadeToBlackWinsOverAQuietMaster)
{
    store.settings.alerts.ftb = true;
    store.settings.alerts.volume = true;
    store.settings.alerts.volumeSeconds = 0;  // waits one second all the same
    store.state.fadeToBlack = true;
    checkAlerts(100);
    EXPECT_EQ(currentAlert(), "FADE TO BLACK");
    store.state.fadeToBlack = false;
    checkAlerts(1099);
    EXPECT_EQ(currentAlert(), "");
    checkAlerts(1100);
    EXPECT_EQ(currentAlert(), "LOW VOLUME");  // silence counts as -100 dB

    // A negative wait waits one second too.
    store.settings.alerts.volume = false;
    store.settings.alerts.volumeSeconds = -5;
    checkAlerts(1200);
    store.settings.alerts.volume = true;
    checkAlerts(2000);
    checkAlerts(2999);
    EXPECT_EQ(currentAlert(), "");
    checkAlerts(3000);
    EXPECT_EQ(currentAlert(), "LOW VOLUME");
}

TEST_F(StatusAlert, OverloadAfterThreeSeconds)
{
    store.settings.display.frameRate = "PAL 25p";
    engine->pacer().applyRenderSize();
    store.state.renderMs = 37;  // above 0.9 of a 40 ms frame
    checkAlerts(100);
    checkAlerts(3100);
    EXPECT_EQ(currentAlert(), "");  // alerts for the load are off
    store.settings.performance.gpuAlerts = true;
    checkAlerts(4000);
    checkAlerts(6900);
    EXPECT_EQ(currentAlert(), "");
    checkAlerts(7000);
    EXPECT_EQ(currentAlert(), "GPU OVERLOAD");
    store.state.cpuTotal = 95;
    checkAlerts(7020);
    EXPECT_EQ(currentAlert(), "CPU OVERLOAD");
    store.state.cpuTotal = 10;
    store.state.renderMs = 36;
    checkAlerts(7040);
    EXPECT_EQ(currentAlert(), "");
}

TEST_F(StatusAlert, NoRecordingUntilARecordingRuns)
{
    store.settings.alerts.noRecording = true;
    checkAlerts(100);
    EXPECT_EQ(currentAlert(), "NO RECORDING");
    store.state.outputsStatus.recording = true;
    checkAlerts(120);
    EXPECT_EQ(currentAlert(), "");
}

// A take losing frames is told with its running count, over an overload
// and a missing recording, under fade to black, and one that goes on
// without one of its recordings names it over the count; a stream without
// its connection is told with its reason, over the counts.
TEST_F(StatusAlert, FramesLostWhileRecordingOrStreaming)
{
    OutputsStatus& outputs = store.state.outputsStatus;
    store.settings.alerts.noRecording = true;
    store.settings.performance.gpuAlerts = true;
    store.state.cpuTotal = 95;
    struct Case {
        bool recording;
        std::int64_t recordingDropped, streamingDropped;
        bool black;
        const char* streamReason;  // of Stream 2, down
        const char* alert;
        const char* recordingStopped = "";  // of the running take
    } cases[] = {
        {true, 0, 0, false, "", "CPU OVERLOAD"},
        {true, 12, 0, false, "", "REC: 12 DROPPED"},
        {true, 13, 4, false, "", "REC: 13 DROPPED"},
        {true, 13, 4, false, "", "REC: RECORDING 2 STOPPED", "Recording 2"},  // the take goes on without it
        {false, 13, 4, false, "", "STREAM: 4 DROPPED"},  // the take's count went with the recording
        {true, 13, 4, false, "Connection refused", "STREAM 2: CONNECTION REFUSED"},
        {false, 0, 0, false, kConnectionLost, "STREAM 2: THE CONNECTION IS LOST, RECONNECTING"},
        {true, 13, 0, true, "Connection refused", "FADE TO BLACK"},
        {false, 0, 0, false, "", "CPU OVERLOAD"},
    };
    store.settings.alerts.ftb = true;
    double now = 100;
    checkAlerts(now);
    for (const Case& c : cases) {
        outputs.recording = c.recording;
        outputs.recordingDropped = c.recordingDropped;
        outputs.recordingStopped = c.recordingStopped;
        outputs.streamingDropped = c.streamingDropped;
        outputs.streamingDown[1] = *c.streamReason != 0;
        outputs.streamingReason[1] = c.streamReason;
        store.state.fadeToBlack = c.black;
        checkAlerts(now += 3500);
        EXPECT_EQ(currentAlert(), c.alert) << c.alert;
    }
}

TEST_F(StatusAlert, NotSavedWhileASaveFailureStands)
{
    store.settings.alerts.noRecording = true;
    store.settings.alerts.ftb = true;
    store.saveReports.failed(SavedDocument::LastPreset, "Unable to save /data/last.kavr: Permission denied");
    checkAlerts(100);
    EXPECT_EQ(currentAlert(), "NOT SAVED");
    store.state.fadeToBlack = true;
    checkAlerts(120);
    EXPECT_EQ(currentAlert(), "FADE TO BLACK");
    store.state.fadeToBlack = false;
    store.saveReports.failed(SavedDocument::Settings, "Unable to save /data/settings.json: No space left on device");
    store.saveReports.succeeded(SavedDocument::LastPreset);
    checkAlerts(140);
    EXPECT_EQ(currentAlert(), "NOT SAVED") << "settings.json still failed";
    store.saveReports.succeeded(SavedDocument::Settings);
    checkAlerts(160);
    EXPECT_EQ(currentAlert(), "NO RECORDING");
}

// A source that cannot play until asked (a file that did not open) leaves
// its input paused, so that the card shows Play and Play opens it again.
TEST_F(StatusAlert, AStoppedSourceLeavesItsInputPaused)
{
    const std::string clip = addInput("Video");
    settle();
    ASSERT_TRUE(fake(clip));
    engine->sources().play(clip);
    settle();
    ASSERT_EQ(input(clip).state, "Running");
    fake(clip)->onInfo({.error = "Unable to open: no file at /media/clip.mp4", .stopped = true});
    settle();
    EXPECT_EQ(input(clip).state, "Paused");
    engine->sources().playPause(clip);
    settle();
    EXPECT_EQ(input(clip).state, "Running") << "the first Play after the failure plays";
}

// An input whose source reports a failure is named while it is on air
// (programme or an overlay), under fade to black and over an unsaved show;
// its source's next good report ends it.
TEST_F(StatusAlert, AnInputFailingOnAirIsNamed)
{
    store.settings.alerts.ftb = true;
    const std::string first = addInput("Video");
    const std::string clip = addInput("Video");
    settle();
    ASSERT_TRUE(fake(clip));
    const auto report = [&](SourceInfo info) {
        fake(clip)->onInfo(info);
        settle();
    };
    report({.error = "Unable to open: No such file or directory"});
    ASSERT_EQ(input(clip).error, "Unable to open: No such file or directory");
    const std::string named = "INPUT " + std::to_string(input(clip).number) + ": UNABLE TO OPEN";
    double now = 10;
    engine->tick(now += 20);
    EXPECT_EQ(currentAlert(), "") << "off air";
    store.state.active = clip;
    engine->tick(now += 20);
    EXPECT_EQ(currentAlert(), named);
    store.saveReports.failed(SavedDocument::LastPreset, "Unable to save /data/last.kavr: Permission denied");
    engine->tick(now += 20);
    EXPECT_EQ(currentAlert(), named) << "over NOT SAVED";
    store.state.fadeToBlack = true;
    engine->tick(now += 20);
    EXPECT_EQ(currentAlert(), "FADE TO BLACK");
    store.state.fadeToBlack = false;
    store.saveReports.succeeded(SavedDocument::LastPreset);
    store.state.active = first;
    store.state.overlays[0].input = clip;
    setOverlayPhase(store.state.overlays[0], OverlayPhase::On);
    engine->tick(now += 20);
    EXPECT_EQ(currentAlert(), named) << "on an overlay";
    report({.clearError = true});
    engine->tick(now += 20);
    EXPECT_EQ(currentAlert(), "");
}

// The alert's text: the first failing input on air in the show's order, its
// trouble up to a colon, in capitals, cut at 40 characters.
TEST(InputAlertText, NamesTheFirstFailingInputOnAir)
{
    ProductionState show;
    for (int n = 1; n <= 3; ++n) {
        InputState input;
        input.key = "k" + std::to_string(n);
        input.number = n;
        show.inputs.push_back(input);
    }
    const std::string longName(60, 'b');
    const struct {
        std::set<std::string> onAir;
        std::map<std::string, std::string> troubles;
        InputAlert alert;
    } cases[] = {
        {{"k1"}, {}, {}},
        {{"k1"}, {{"k2", "Unable to open: Permission denied"}}, {}},
        {{"k1", "k3"}, {{"k3", "Unable to open: x"}, {"k1", "The page crashed - reloading"}},
         {"k1", "INPUT 1: THE PAGE CRASHED - RELOADING"}},
        {{"k2"}, {{"k2", longName + " left the call"}}, {"k2", "INPUT 2: " + std::string(40, 'B')}},
        {{"k2"}, {{"k2", "Zoë left the call"}}, {"k2", "INPUT 2: ZOË LEFT THE CALL"}},
        {{"k3"}, {{"k3", std::string(39, 'a') + "\U0001F600 left"}}, {"k3", "INPUT 3: " + std::string(39, 'A')}},
    };
    for (const auto& c : cases) {
        const InputAlert alert = inputAlert(show, c.onAir, c.troubles);
        EXPECT_EQ(alert.key, c.alert.key) << c.alert.text;
        EXPECT_EQ(alert.text, c.alert.text);
    }
}

TEST(LoadSampler, LoadsBetweenTwoSamples)
{
    const auto sample = [](double wall, double process, double total, double busy, bool machine = true) {
        return LoadSample{wall, CpuTimes{process, machine, total, busy}};
    };
    struct Case {
        LoadSample previous;
        LoadSample next;
        int threads;
        double process;
        double system;
    };
    const Case cases[] = {
        {sample(10, 1, 100, 50), sample(11, 1.5, 104, 51), 2, 25, 25},
        {sample(10, 1, 100, 50), sample(10.04, 1.5, 104, 51), 2, -1, 25},  // 40 ms: process load kept
        {sample(10, 1, 100, 50), sample(11, 9, 104, 55), 4, 100, 100},    // clamped
        {sample(10, 1, 100, 50, false), sample(11, 1, 104, 51), 1, 0, -1},
        {sample(10, 1, 104, 50), sample(11, 1, 104, 51), 1, 0, -1},        // machine times standing still
    };
    for (const Case& c : cases) {
        double process = -1;
        double system = -1;
        loadBetween(c.previous, c.next, c.threads, process, system);
        EXPECT_DOUBLE_EQ(process, c.process);
        EXPECT_DOUBLE_EQ(system, c.system);
    }
    double process = -1;
    double system = -1;
    cpuLoad(process, system);
    process = -1;
    cpuLoad(process, system);  // a reading right after another keeps the process load
    EXPECT_EQ(process, -1);
}

TEST(LoadSampler, MachineTimesFromProcStat)
{
    const CpuTimes times = machineTimesFromProcStat("cpu  100 20 30 800 50 0 0 0 0 0\ncpu0 1 2 3 4\n", 100);
    EXPECT_TRUE(times.machineValid);
    EXPECT_DOUBLE_EQ(times.machineTotal, 10.0);
    EXPECT_DOUBLE_EQ(times.machineBusy, 1.5);
    EXPECT_FALSE(machineTimesFromProcStat("intr 1 2 3", 100).machineValid);
    EXPECT_TRUE(readCpuTimes().machineValid);
}

class GenlockHealth : public EngineFixture {
protected:
    void SetUp() override
    {
        camera = startGenlockedCamera();
    }

    // The camera measured at `fps` with `jitter` ms, its last picture just now.
    void measure(double fps, double jitter)
    {
        Source& source = *engine->sources().sourceFor(camera);
        source.intervals.store(fps > 0 ? 20 : 0);
        source.avgIntervalMs.store(fps > 0 ? 1000.0 / fps : 0);
        source.jitterMs.store(jitter);
        source.lastArrivalUs.store(Source::steadyUs());
    }

    std::string healthAfter(double fps, double jitter, double reported = 0)
    {
        measure(fps, jitter);
        store.inputByKey(camera)->fps = reported;
        engine->pacer().checkInputHealth(now += 500);
        return engine->pacer().genlockHealth();
    }

    std::string camera;
    double now = 0;
};

TEST_F(GenlockHealth, RateAndRegularity)
{
    EXPECT_EQ(healthAfter(0, 0, 50), "");  // not measured yet, reported at twice the rate
    EXPECT_EQ(healthAfter(25, 11), "");      // warns from 12 ms ...
    EXPECT_EQ(healthAfter(25, 13), "frames arrive irregularly (\u00b113 ms)");
    EXPECT_EQ(healthAfter(25, 9), "frames arrive irregularly (\u00b19 ms)");  // ... until 8 ms
    EXPECT_EQ(healthAfter(25, 8), "");
    EXPECT_EQ(healthAfter(24.5, 0), "");
    EXPECT_EQ(healthAfter(24, 0), "input delivers 24.00 frames/s, production 25.00");
    EXPECT_EQ(healthAfter(0, 0, 30), "30.00 fps \u2260 25.00 fps");
}

TEST_F(GenlockHealth, CheckedAtMostEveryHalfSecond)
{
    EXPECT_EQ(healthAfter(0, 0, 30), "30.00 fps \u2260 25.00 fps");
    store.inputByKey(camera)->fps = 25;
    engine->pacer().checkInputHealth(now + 499);
    EXPECT_NE(engine->pacer().genlockHealth(), "");
    engine->pacer().checkInputHealth(now + 500);
    EXPECT_EQ(engine->pacer().genlockHealth(), "");
}

TEST_F(GenlockHealth, LowLatencyCaptureFollowsALiveProgrammeInput)
{
    engine->pacer().setGenlockInput("");
    store.settings.performance.lowLatencyCapture = true;
    store.state.active = camera;
    engine->tick(20);
    EXPECT_EQ(engine->pacer().genlockInput(), camera);
    store.state.active = store.state.inputs[0].key;  // a Blank: not live
    engine->tick(40);
    EXPECT_EQ(engine->pacer().genlockInput(), "");
    // At a foreign rate the camera does not take over.
    store.state.active = camera;
    store.inputByKey(camera)->fps = 30;
    engine->tick(60);
    EXPECT_EQ(engine->pacer().genlockInput(), "");
    // Without low-latency capture the tick leaves genlock alone.
    store.inputByKey(camera)->fps = 25;
    store.settings.performance.lowLatencyCapture = false;
    engine->tick(80);
    EXPECT_EQ(engine->pacer().genlockInput(), "");
}

}  // namespace
}  // namespace kvn::test
