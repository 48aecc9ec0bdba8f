// The signal monitor on a store of its own, a driven clock and a fake probe:
// synthetic 160x90 pictures and master tap blocks go in, the check states,
// the log and the status document come out.
#include "audio/audio_tap.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "production/automation/automation.h"
#include "production/automation/automation_web.h"
#include "production/automation/autodirector.h"
#include "production/automation/ducking.h"
#include "production/automation/macros.h"
#include "production/automation/monitor.h"
#include "production/automation/monitor_module.h"
#include "production/automation/monitor_window.h"
#include "ui/windows/window.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

#include <QImage>
#include <QPainter>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::automation {

namespace {

// Each test drives the monitor by hand: no real timer, audio or picture takes part. The probe's
// callbacks read the members below, so a test changes a member and calls run() to let the monitor
// see it.
struct SignalMonitor : ::testing::Test {
    Store store;
    double clock = 1000.0;
    // The default picture is black. A test with the Black or Frozen check enabled therefore meets
    // its condition from the first steps unless it changes this value.
    std::uint8_t grey = 0;       // every pixel's R, G and B
    double meter = 0.5;          // linear master meter peak
    double outputFps = 50.0;
    // Set when the monitor asks for a tap and null again once it gives the tap back, so its
    // presence shows whether the monitor is listening. feedTap() dereferences it and needs a tap
    // in place.
    std::shared_ptr<AudioTap> tap;
    std::vector<std::string> calls;
    std::vector<QString> sounds;
    // Declared last so that it is destroyed first, while the members its probe callbacks reach
    // through `this` still exist.
    std::unique_ptr<Monitor> monitor;

    void SetUp() override
    {
        // The time source is global and captures this fixture, so TearDown() must put the default
        // back before the fixture goes away.
        setNowMsSource([this] { return clock; });
        MonitorProbe probe;
        probe.meterPeak = [this] { return meter; };
        probe.outputFps = [this] { return outputFps; };
        probe.pollPicture = [this](std::vector<std::uint8_t>& pixels) {
            pixels.assign(160 * 90 * 4, grey);
            return true;
        };
        // The assignment's value is the return value, so the fixture and the monitor hold the same
        // tap and samples written here are the ones the monitor reads.
        probe.addTap = [this] { return tap = std::make_shared<AudioTap>("Master", 2); };
        probe.removeTap = [this](const std::shared_ptr<AudioTap>&) { tap.reset(); };
        probe.run = [this](const FunctionCall& call, std::string* error) {
            // Recorded before the outcome is decided, so a failing call shows up in `calls` too.
            calls.push_back(call.function());
            if (call.function() == "Broken") {
                *error = "no such thing";
                return false;
            }
            return true;
        };
        probe.playSound = [this](const QString& path) { sounds.push_back(path); };
        monitor = std::make_unique<Monitor>(store, probe);
        monitor->load();
    }
    void TearDown() override { setNowMsSource({}); }

    // Advances the clock in 250 ms steps, analysing a frame and evaluating each time.
    void run(double ms)
    {
        // The clock moves before the frame is analysed, so the first step of run(250) already sees
        // time 250 ms later. run(750) makes three steps, and a length that is no multiple of 250
        // is rounded up to a whole step.
        for (double t = 0; t < ms; t += 250) {
            clock += 250;
            monitor->analyseFrame();
            monitor->evaluate();
        }
    }
    void feedTap(float level, int frames = 480)
    {
        // Samples are interleaved stereo, 960 floats for the default 480 frames, while the ring is
        // told the number of frames. A level of 1.0 is full scale, 0 dB.
        std::vector<float> block(std::size_t(frames) * 2, level);
        tap->ring.write(block.data(), std::uint64_t(frames));
    }
    // Leaves one of the six checks enabled, so that a problem count can be pinned to it. The
    // duration is in seconds, unlike run(), and is set on the disabled checks as well. The edits
    // go through the monitor and so reach the store.
    void onlyCheck(CheckId id, double duration)
    {
        for (int i = 0; i < 6; ++i)
            monitor->editCheck(i, [&](WdCheck& c) {
                c.enabled = i == int(id);
                c.duration = duration;
            });
    }
    // Parsing throws on malformed text, so each use also proves that the document is valid JSON.
    Json status() const { return Json::parse(monitor->statusJson()); }
    QStringList kinds() const
    {
        QStringList out;
        for (const LogEntry& e : monitor->log())
            out << e.kind;
        return out;
    }
};

TEST_F(SignalMonitor, LoadKeepsSixChecksInTableOrderWhateverIsStored)
{
    // One stored document with several kinds of damage: a text for a boolean, a repeated kind, an
    // unknown id, a bare number and a text for a duration. Silence comes first in it but must land
    // at index 2.
    setSettingsExt(store, "watchdog",
                   Json::parse(R"({"active":"yes","banner":false,"checks":[
        {"id":"silence","threshold":-40},{"id":"silence","threshold":-20},
        {"id":"nonsense"},7,{"id":"black","enabled":false,"duration":"long"}]})"));
    monitor->reloadIfChanged();
    const WdSettings& s = monitor->settings();
    ASSERT_EQ(s.checks.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.checks[std::size_t(i)].id, checkKinds()[std::size_t(i)].id);
    EXPECT_FALSE(s.active);  // a text is no boolean
    EXPECT_FALSE(s.banner);
    EXPECT_EQ(s.checks[2].threshold, -40);  // the first of a repeated kind wins
    EXPECT_FALSE(s.checks[0].enabled);
    EXPECT_EQ(s.checks[0].duration, 3.0);  // field default
    EXPECT_FALSE(s.checks[1].enabled);     // kind default for a missing check
    EXPECT_EQ(s.checks[1].threshold, 0.3);

    // Here `checks` is an object rather than an array. The table must still be complete, with
    // black at its default threshold of 2.0.
    setSettingsExt(store, "watchdog", Json::parse(R"({"checks":{"id":"black"}})"));
    monitor->reloadIfChanged();
    EXPECT_EQ(monitor->settings().checks[0].threshold, 2.0);
}

TEST_F(SignalMonitor, SaveWritesAllKeysAndDoesNotReloadItsOwnWrite)
{
    monitor->editCheck(0, [](WdCheck& c) { c.threshold = 7.5; });
    // Taken after the edit, so any further rise would come from reloadIfChanged() treating the
    // monitor's own write as a change from outside.
    const int revision = monitor->settingsRevision();
    const Json stored = settingsExt(store, "watchdog");
    EXPECT_EQ(stored["checks"][0]["threshold"], 7.5);
    // Counted on the last check, which was not edited: a save writes untouched checks in full as
    // well.
    EXPECT_EQ(stored["checks"][5].size(), 9u);
    monitor->reloadIfChanged();
    EXPECT_EQ(monitor->settingsRevision(), revision);
}

// Durations of 0 to 0.5 s against conditions of varying length.
TEST_F(SignalMonitor, ConditionsBecomeProblemsOnlyAfterTheirDuration)
{
    // `duration` is the check's setting in seconds, `holdMs` how long the condition is held. Time
    // counts from the step that first sees the condition, not from the start of the run. With 0.5
    // s, steps at 250 and 500 ms give a held time of 250 ms and no problem; the step at 750 ms
    // reaches 500 ms and reports one.
    struct Case {
        CheckId id;
        double duration;
        double holdMs;
        bool problem;
    };
    const Case cases[] = {
        {CheckId::Black, 0.0, 250, true},    {CheckId::Black, 0.5, 500, false},
        {CheckId::Black, 0.5, 750, true},    {CheckId::Silence, 0.25, 250, false},
        {CheckId::Silence, 0.25, 500, true}, {CheckId::Frozen, 0.0, 250, false},  // change needs two frames
        {CheckId::Frozen, 0.0, 500, true},   {CheckId::LowFps, 0.5, 750, true},
        {CheckId::InputError, 0.0, 250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(checkKinds()[std::size_t(c.id)].id);
        SCOPED_TRACE(c.holdMs);
        // Called by hand to give each case a new monitor without held time or log entries. The
        // store and the clock carry over from case to case.
        SetUp();
        grey = 0;
        meter = 0.0;
        // Every condition is made true at once: black and still picture, silence, low frame rate
        // and a failed input. Only onlyCheck() decides which of them may report.
        store.state.fps = 20.0;
        // The store is not reset, so each round adds another failed input. The ninth and last case
        // has nine of them and still expects one problem: the check counts, not its inputs.
        store.state.inputs.emplace_back();
        store.state.inputs.back().title = "Cam";
        store.state.inputs.back().error = "device lost";
        onlyCheck(c.id, c.duration);
        monitor->setActive(true);
        run(c.holdMs);
        EXPECT_EQ(monitor->problemCount(), c.problem ? 1 : 0);
        EXPECT_EQ(kinds().count(QStringLiteral("PROBLEM")), c.problem ? 1 : 0);
        TearDown();
    }
}

TEST_F(SignalMonitor, BlackPictureLogsProblemThenClearedAndFadeToBlackIsIgnored)
{
    onlyCheck(CheckId::Black, 0.5);
    monitor->setActive(true);
    store.state.fadeToBlack = true;
    // Four black steps, twice the needed 0.5 s, without a problem while the fade is on.
    run(1000);
    EXPECT_EQ(monitor->problemCount(), 0);
    store.state.fadeToBlack = false;
    // The wait starts anew when the fade ends: the first step sees black, the third has held it
    // for 0.5 s. Had the faded time counted, the text below would name a longer time.
    run(750);
    ASSERT_EQ(monitor->bannerTexts(), QStringList{QStringLiteral("PROGRAM BLACK")});
    EXPECT_EQ(monitor->log().back().text, QStringLiteral("Program black \u2014 average luma 0.0 % for 0.5 s"));
    // One bright frame is enough to clear; the duration setting delays only the problem.
    grey = 200;
    run(250);
    EXPECT_EQ(monitor->log().back().kind, QStringLiteral("CLEARED"));
    EXPECT_TRUE(monitor->log().back().text.startsWith(QStringLiteral("Program black after ")));
    // The export keeps the earlier PROBLEM line after the CLEARED one has followed, with the kind
    // padded to a column.
    EXPECT_TRUE(monitor->logText().contains(QStringLiteral("  PROBLEM   Program black")));
}

TEST_F(SignalMonitor, ClippingFromTapBlocksCountsClipsAndClearsTwoSecondsLater)
{
    onlyCheck(CheckId::Clipping, 0.0);
    monitor->setActive(true);
    // The tap must exist as soon as monitoring is on, before any step has run, since feedTap()
    // writes to it next.
    ASSERT_TRUE(tap);
    meter = 0.0;  // the tap's samples, not the meter, are read
    feedTap(1.0f);
    run(250);
    EXPECT_EQ(monitor->problemCount(), 1);
    // The whole block is at full scale, yet it counts as one clip, not as 480. The second block
    // below makes it two.
    EXPECT_EQ(monitor->states()[3].detailText, QStringLiteral("Master peak 0.0 dB, 1 clip"));
    feedTap(1.0f);
    run(250);
    EXPECT_EQ(monitor->states()[3].detailText, QStringLiteral("Master peak 0.0 dB, 2 clips"));
    // Seven steps without new samples bring the time since the last clipped block to 1750 ms, so
    // the problem stands. The eighth reaches 2000 ms, clears it and sets the count back to 0.
    run(1750);
    EXPECT_EQ(monitor->problemCount(), 1);
    run(250);
    EXPECT_EQ(monitor->problemCount(), 0);
    EXPECT_EQ(monitor->states()[3].clipCount, 0);
}

TEST_F(SignalMonitor, FunctionActionsLogActionOrErrorAndSoundPlays)
{
    onlyCheck(CheckId::Silence, 0.0);
    monitor->editCheck(2, [](WdCheck& c) {
        c.action = "Function";
        c.fn = "Cut";
        c.sound = true;
    });
    meter = 0.0;
    monitor->setActive(true);
    run(250);
    EXPECT_EQ(calls, std::vector<std::string>{"Cut"});
    EXPECT_EQ(monitor->log().back().text, QStringLiteral("Ran Cut"));
    ASSERT_EQ(sounds.size(), 1u);
    // Sound returns for one step to end the problem. The silence after it is then a new problem,
    // which runs the action again.
    meter = 0.5;
    run(250);
    // Only the function name changes; the action kind and the sound flag stay as set above.
    monitor->editCheck(2, [](WdCheck& c) { c.fn = "Broken"; });
    meter = 0.0;
    run(250);
    EXPECT_EQ(kinds().back(), QStringLiteral("ERROR"));
    // The probe's error text is carried into the entry, after the name of the function that
    // failed.
    EXPECT_EQ(monitor->log().back().text, QStringLiteral("Broken failed: no such thing"));

    // The log is read from the web: a stream's key stays out of it.
    meter = 0.5;
    run(250);
    monitor->editCheck(2, [](WdCheck& c) {
        c.fn = "StreamingSetKey";
        // The whole value is masked in the log, the leading "0," included, while the call itself
        // still goes out.
        c.value = "0,live-key";
    });
    meter = 0.0;
    run(250);
    EXPECT_EQ(calls.back(), "StreamingSetKey");
    EXPECT_EQ(monitor->log().back().text, QStringLiteral("Ran StreamingSetKey Value=***"));
}

TEST_F(SignalMonitor, SwitchingOffClearsSilentlyAndDisablingLogsStopped)
{
    onlyCheck(CheckId::Silence, 0.0);
    // A second check joins in, so that switching off has two open problems to clear.
    monitor->editCheck(4, [](WdCheck& c) { c.enabled = true; });
    store.state.inputs.emplace_back();
    store.state.inputs.back().error = "gone";
    meter = 0.0;
    monitor->setActive(true);
    run(250);
    EXPECT_EQ(monitor->problemCount(), 2);
    EXPECT_EQ(status()["problems"], 2);
    monitor->setActive(false);
    EXPECT_EQ(monitor->problemCount(), 0);
    // The switch-off entry is the last one, with no CLEARED entries after it for the two problems
    // that ended.
    EXPECT_EQ(monitor->log().back().text, QStringLiteral("Signal Monitor turned off"));
    // The check itself is still enabled; its reported state follows the monitor's main switch.
    EXPECT_EQ(status()["checks"][2]["state"], "off");

    monitor->setActive(true);
    run(250);
    // Disabling a single check while the monitor runs is logged, unlike the main switch, and the
    // entry appears after the next step.
    monitor->editCheck(2, [](WdCheck& c) { c.enabled = false; });
    run(250);
    EXPECT_EQ(monitor->log().back().text, QStringLiteral("Master silence (monitoring stopped)"));
}

TEST_F(SignalMonitor, LogKeepsTwoThousandAndStatusCarriesFifty)
{
    // The entries are numbered 0 to 2000, one more than the log holds. The oldest, "0", drops out
    // and "1" moves to the front.
    for (int i = 0; i < 2001; ++i)
        monitor->addLog(QStringLiteral("INFO"), QString::number(i));
    EXPECT_EQ(monitor->log().size(), 2000u);
    EXPECT_EQ(monitor->log().front().text, QStringLiteral("1"));
    const Json s = status();
    EXPECT_EQ(s["log"].size(), 50u);
    EXPECT_EQ(s["log"].back()["text"], "2000");
    // The byte is invalid UTF-8, which would make the JSON writer throw if it got through as it
    // is. The conversion to QString puts U+FFFD in its place.
    monitor->addLog(QStringLiteral("INFO"), QString::fromUtf8("bad \xff"));
    EXPECT_NO_THROW(status());
}

TEST_F(SignalMonitor, WatchingMeasuresWhileOffAndReportsNothing)
{
    EXPECT_FALSE(monitor->timerRunning());
    // A watcher keeps the timer running while the main switch is off, so that a window can show
    // live values.
    monitor->addWatcher();
    EXPECT_TRUE(monitor->timerRunning());
    grey = 0;
    meter = 0.0;
    // Twenty steps of black and silence, longer than the default duration of 3 s, so a monitor
    // that did report would have done so by now.
    run(5000);
    EXPECT_EQ(monitor->luma(), 0.0);
    EXPECT_EQ(monitor->problemCount(), 0);
    EXPECT_TRUE(monitor->log().empty());
    monitor->removeWatcher();
    EXPECT_FALSE(monitor->timerRunning());
    // With the last watcher gone and the monitor off, the audio tap has been given back as well.
    EXPECT_FALSE(tap);
}

TEST_F(SignalMonitor, OnOffFunctionsSwitchAndTheBannerShowsOnlyOnTheOutput)
{
    // The return value tells whether the name was recognised, not what the switch is now. Two
    // calls turn the monitor on and off again, which gives the two log entries checked below.
    EXPECT_TRUE(handleSignalMonitorFunction(*monitor, "SignalMonitorOnOff"));
    EXPECT_TRUE(handleSignalMonitorFunction(*monitor, "SignalMonitorOnOff"));
    // Names match by exact case. The refused call adds no entry, so the log still holds two.
    EXPECT_FALSE(handleSignalMonitorFunction(*monitor, "signalmonitoron"));
    EXPECT_FALSE(monitor->settings().active);
    ASSERT_EQ(monitor->log().size(), 2u);
    EXPECT_EQ(monitor->log()[0].text, QStringLiteral("Signal Monitor turned on"));
    EXPECT_EQ(settingsExt(store, "watchdog")["active"], false);

    onlyCheck(CheckId::Black, 0.0);
    handleSignalMonitorFunction(*monitor, "SignalMonitorOn");
    run(250);
    ASSERT_EQ(monitor->problemCount(), 1);
    const auto paint = [&](bool isOutput) {
        QImage image(320, 180, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        paintBanner(*monitor, painter, image.rect(), isOutput);
        // Painting is ended before the pixel is read, so that the image is complete.
        painter.end();
        return image.pixelColor(20, 180 - 6 - 10);  // inside the strip, left of the text
    };
    EXPECT_GT(paint(true).red(), 150);
    EXPECT_LT(paint(true).green(), 40);
    EXPECT_EQ(paint(false), QColor(Qt::black));
    // Hides the strip although the problem is still open.
    monitor->setBanner(false);
    EXPECT_EQ(paint(true), QColor(Qt::black));
}

TEST_F(SignalMonitor, RouteAnswersByExactSubPathAndRefusesOtherFunctions)
{
    Macros macros{{.store = &store, .execute = [](const FunctionCall&, const Caller&, std::string*) { return true; }}};
    const Ducker ducker(store, {});
    const AutoDirector director(store, {});
    const auto get = [&](const std::string& path, std::map<std::string, std::string> query = {},
                         const std::string& method = "GET", const std::string& body = {}) {
        return automationRoute(*monitor, macros, ducker, director, HttpRequest{method, path, std::move(query), body});
    };
    EXPECT_EQ(get("/automation").contentType, "text/html; charset=utf-8");
    EXPECT_NE(get("/automation/").body.find("<title>Kavren Automation</title>"), std::string::npos) << "the page itself";
    // Sub-paths are case sensitive, while the trailing slashes of the next request are ignored.
    EXPECT_EQ(get("/automation/STATUS"), (HttpReply{404, "text/plain", "Not found"}));
    const Json status = Json::parse(get("/automation/status//").body);
    EXPECT_EQ(status["watchdog"]["checks"].size(), 6u);
    EXPECT_TRUE(status.contains("macros"));
    EXPECT_EQ(status["ducking"]["active"], false);
    // Two requests, one naming a function from outside automation and one naming none. Both get
    // the same refusal, and with GET both fail on the method first.
    for (const auto& query : {std::map<std::string, std::string>{{"fn", "SetVolume"}}, std::map<std::string, std::string>{}}) {
        EXPECT_EQ(get("/automation/exec", query).status, 405) << "an action needs POST";
        const HttpReply refused = get("/automation/exec", query, "POST");
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(Json::parse(refused.body), Json::parse(R"({"error":"Only automation functions can be run here"})"));
    }
    const HttpReply bad = get("/automation/macros", {}, "POST", "{not json");
    EXPECT_EQ(bad.status, 400);
    // A snapshot for the next request, whose body is valid JSON but neither an object nor an
    // array: it must be refused and leave the stored macros as they were.
    const std::string before = get("/automation/macros").body;
    EXPECT_EQ(get("/automation/macros", {}, "POST", R"("text")").status, 400);
    EXPECT_EQ(get("/automation/macros").body, before);
    // A single macro object is accepted as it is, without an array around it, and counts as one
    // import.
    EXPECT_EQ(Json::parse(get("/automation/macros", {}, "POST", R"({"name":"A","steps":[]})").body)["imported"], 1);
    monitor->addLog(QStringLiteral("INFO"), QString::fromUtf8("bad \xff"));
    const HttpReply log = get("/automation/log");
    EXPECT_EQ(log.contentType, "text/plain; charset=utf-8");
    EXPECT_TRUE(QString::fromUtf8(log.body).contains(QStringLiteral("bad \uFFFD")));
}

TEST_F(SignalMonitor, WindowShowsTheSixRowsWatchesAndSavesEdits)
{
    auto* window = new Window(QStringLiteral("Signal Monitor"), 1200, 640, nullptr, true);
    auto* controls = new WdWindow(window, *monitor);
    EXPECT_TRUE(monitor->timerRunning());  // watched while off
    auto* grid = window->findChild<QFrame*>(QStringLiteral("wdChecks"))->findChild<QGridLayout*>();
    // Row 0 of the grid is not a check, hence i + 1. The labels must follow the order of
    // checkKinds().
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(i + 1, 1)->widget())->text(),
                  QString::fromUtf8(checkKinds()[std::size_t(i)].label));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("wd.status"))->text(),
              QStringLiteral("Off \u2014 values are shown, nothing is reported"));
    // The window is never shown, so isVisible() would be false for every child. isVisibleTo() asks
    // whether the box would appear along with the window.
    EXPECT_FALSE(window->findChild<QDoubleSpinBox*>(QStringLiteral("wd.threshold.inputError"))->isVisibleTo(window));
    // Setting the value emits the box's change signal, which takes the same path into the store as
    // a user's edit.
    window->findChild<QDoubleSpinBox*>(QStringLiteral("wd.threshold.black"))->setValue(12.5);
    EXPECT_EQ(settingsExt(store, "watchdog")["checks"][0]["threshold"], 12.5);

    Json stored = settingsExt(store, "watchdog");
    stored["checks"][1]["duration"] = 42.0;
    // A change made in the store from outside must reach the open window without a call to
    // refresh().
    setSettingsExt(store, "watchdog", stored);
    EXPECT_EQ(window->findChild<QDoubleSpinBox*>(QStringLiteral("wd.duration.frozen"))->value(), 42.0);
    monitor->setActive(true);
    controls->refresh();
    // The check is on and no step has run yet, so it has nothing to report.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("wd.state.black"))->text(), QStringLiteral("OK"));
    delete window;
    EXPECT_FALSE(monitor->timerRunning() && !monitor->settings().active);
}

TEST(LogExport, WritesTheTextAndFailsWhereNoFileCanBe)
{
    QTemporaryDir dir;
    EXPECT_TRUE(writeLogFile(dir.filePath("log.txt"), QStringLiteral("a\n")));
    QFile file(dir.filePath("log.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared as raw bytes: no byte order mark and no changed line ending.
    EXPECT_EQ(file.readAll(), "a\n");
    // A folder that cannot hold files, whoever runs the test: a file in its place.
    EXPECT_FALSE(writeLogFile(dir.filePath("log.txt") + "/inner.txt", QStringLiteral("a")));
}

TEST(BuiltinAlarm, HasTheToneLayoutAndRewritesAWrongOrLinkedFile)
{
    QTemporaryDir dir;
    // Points the runtime folder at the temporary one, so the alarm file is written there and not
    // into the user's session.
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    const QByteArray wav = builtinAlarmWav();
    ASSERT_EQ(wav.size(), 44 + 63360);
    EXPECT_EQ(wav.left(4), "RIFF");
    const QString path = builtinAlarmPath();
    ASSERT_EQ(path, dir.filePath("kavren-watchdog-alarm.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), wav);
    // The same QFile is opened again for writing below, and opening an open file fails.
    file.close();

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("junk");
    file.close();
    EXPECT_EQ(builtinAlarmPath(), path);
    // The path stays the same, so the size shows the rewrite: from the 4 bytes of "junk" back to
    // 63404.
    EXPECT_EQ(QFileInfo(path).size(), wav.size());

    const QString elsewhere = dir.filePath("victim");
    // The link can only be made once the regular file is gone, since QFile::link() does not
    // overwrite.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(elsewhere, path));  // dangling
    EXPECT_EQ(builtinAlarmPath(), path);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // Writing through the link would have created its target. The target is still absent, so the
    // link itself was replaced by a regular file.
    EXPECT_FALSE(QFile::exists(elsewhere));
}

}  // namespace

}  // namespace kvn::automation
