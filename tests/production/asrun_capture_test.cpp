// The capture on a driven clock: the debounced outputs, program changes
// with the transition or function that made them, overlays, fade to black,
// the function log with its hidden secrets, and the daily files across
// midnight in two time zones.
#include "asrun_fixture.h"

#include "model/function_call.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <ctime>

namespace kvn::test {

namespace {

// The texts come back in the order of events(), which is time order and not the order of logging,
// so comparing the whole list checks each entry's place as well as its presence.
std::vector<std::string> eventTexts(const asrun::Log& log)
{
    std::vector<std::string> texts;
    for (const asrun::Event& e : log.events())
        texts.push_back(e.event);
    return texts;
}

// Sets the flag and its start time in one patch, so no frame can see one without the other. The
// start is written on a clear too, where the default puts it back to 0.
void setRecording(Store& store, bool on, double startMs = 0)
{
    store.patch(
        [&](ProductionState& show) {
            show.outputsStatus.recording = on;
            show.outputsStatus.recordingStart = startMs;
        },
        false);
}

TEST_F(AsRunTest, AShortDropOfTheRecordingFlagIsNoStop)
{
    log.start();
    setRecording(store, true);
    frame();
    // The clear is first seen in the frame below, and the flag is back 140 ms later (100 and a
    // default frame of 40). That is under the 150 ms a clear has to last, so neither a stop nor a
    // second start is logged.
    setRecording(store, false);
    frame();
    frame(100);
    setRecording(store, true);
    frame();
    EXPECT_EQ(eventTexts(log), (std::vector<std::string>{"Session Started", "Recording Started"}));
    setRecording(store, false);
    frame();
    const double firstClear = clock;
    // The wait counts from the first frame that saw the clear: at 149 ms nothing is told yet, at
    // 150 ms the stop is logged. Both the event and the recording's period are then dated back to
    // that first frame, so the debounce adds nothing to the recording's length.
    frame(149);
    EXPECT_EQ(log.events().size(), 2u);
    frame(1);
    ASSERT_EQ(log.events().size(), 3u);
    EXPECT_EQ(log.events().back().event, "Recording Stopped");
    EXPECT_EQ(log.events().back().time, firstClear);
    EXPECT_EQ(log.recordings().back().stop, firstClear);
}

TEST_F(AsRunTest, ARecordingIsDatedAtItsOwnStartAndNamesItsFiles)
{
    log.start();
    frame(3000);
    log.addMarker("before");
    // Just the entry of kind "recording" names the event, with its folder cut off. The comma in
    // the name stays as it is here, because quoting belongs to the CSV writer.
    stats = R"([{"kind":"recording","file":"/rec/show, take 1.mp4"},{"kind":"stream","file":"x"}])";
    // The session is 3000 ms old and the recording claims to have begun 2000 ms ago, at 1000. The
    // log notices it at 3040, hence clock - 2040 below and a timecode of one second.
    setRecording(store, true, clock - 2000);
    frame(40);
    // Dated before the marker, it goes before it.
    ASSERT_EQ(eventTexts(log), (std::vector<std::string>{"Session Started", "Recording Started", "Marker"}));
    const asrun::Event& started = log.events()[1];
    EXPECT_EQ(started.time, clock - 2040);
    EXPECT_EQ(started.details, "show, take 1.mp4");
    EXPECT_TRUE(started.recording);
    EXPECT_EQ(log.eventTimecode(started), "00:00:01:00") << "on the session's clock, as every entry";
    // The marker logged in those two seconds lies in the period by time, but keeps its origin.
    const asrun::Event& marker = log.events()[2];
    EXPECT_EQ(marker.details, "before");
    EXPECT_FALSE(marker.recording);
    EXPECT_EQ(log.exportRange(asrun::RangeKind::LastRecording).from, started.time);
}

TEST_F(AsRunTest, AFadeIsOneProgramEventDatedAtItsStart)
{
    const std::string cam1 = addInput("Camera 1");
    const std::string cam2 = addInput("Camera 2");
    onAir(cam1);
    log.start();
    // The fixture's answer when the log asks what transition is planned. It gives no length, so
    // the 1000 ms expected below have to be measured from the frames.
    transition = asrun::PlanTransition{"", 0};
    store.patch([](ProductionState& show) { show.transitionActive = true; }, false);
    frame();
    const double began = clock;
    frame(960);
    // The input changes while the transition is still active. The next frame sees it 960 + 40 =
    // 1000 ms after the first active frame, and that is the length logged; the later frame that
    // sees the flag cleared adds nothing.
    onAir(cam2);
    frame(40);
    store.patch([](ProductionState& show) { show.transitionActive = false; }, false);
    frame();
    // Session Started, the program entry for Camera 1 being on air at the start, and the fade. Had
    // the start of the transition been logged by itself there would be four.
    ASSERT_EQ(log.events().size(), 3u);
    const asrun::Event& program = log.events().back();
    EXPECT_EQ(program.time, began);
    EXPECT_EQ(program.effect, "Fade");
    EXPECT_EQ(program.transitionMs, 1000);
    EXPECT_EQ(program.details, "Fade 1000 ms");
    EXPECT_EQ(program.inputTitle, "Camera 2");
}

TEST_F(AsRunTest, ARecentFunctionNamesTheCutItCaused)
{
    const std::string cam1 = addInput("Camera 1");
    const std::string cam2 = addInput("Camera 2");
    log.start();
    log.onFunction(makeFunctionCall("Stinger3"));
    // The cut is seen 200 + 40 = 240 ms after the function, which is still recent enough to name
    // it. No transition was active, so the length is 0 ms, and the function's name gains a space
    // before its number.
    frame(200);
    onAir(cam1);
    frame(40);
    EXPECT_EQ(log.events().back().effect, "Stinger 3");
    EXPECT_EQ(log.events().back().details, "Stinger 3 0 ms");
    log.onFunction(makeFunctionCall("Fade"));
    // Now the function is 260 ms old when the cut is seen, too old to be its cause, so the change
    // is a plain Cut. The frame(0) below looks at the state without moving the clock, which keeps
    // the age at exactly 260.
    frame(260);
    onAir(cam2);
    frame(0);
    EXPECT_EQ(log.events().back().effect, "Cut");
    EXPECT_EQ(log.events().back().details, "Cut");
}

TEST_F(AsRunTest, AnOverlaySwitchingInputsGoesOutThenIn)
{
    const std::string a = addInput("A");
    const std::string b = addInput("B");
    log.start();
    store.patch(
        [&](ProductionState& show) {
            // The settings list has to be long enough before index 2 is written. Index 2 is the
            // overlay that the log calls Overlay 3.
            show.overlaySettings.resize(16);
            show.overlaySettings[2].effect = "Cut";
            show.overlays[2].input = a;
            show.overlays[2].phase = "in";
        },
        false);
    frame();
    // The phase stays "in" and just the input differs, so the log has to compare inputs and not
    // phases alone. It tells the switch as an Out with the old input and an In with the new one,
    // both at the same time.
    store.patch([&](ProductionState& show) { show.overlays[2].input = b; }, false);
    frame();
    EXPECT_EQ(eventTexts(log),
              (std::vector<std::string>{"Session Started", "Overlay 3 In", "Overlay 3 Out", "Overlay 3 In"}));
    EXPECT_EQ(log.events()[2].inputTitle, "A");
    EXPECT_EQ(log.events()[3].inputTitle, "B");
    EXPECT_EQ(log.events()[3].time, log.events()[2].time);
    EXPECT_EQ(log.events()[3].details, "Cut");
}

TEST_F(AsRunTest, FadeToBlackWithoutDurationLastsOneMillisecond)
{
    // A duration of 0 is raised to 1 ms, in the details text and in transitionMs alike.
    store.patchSettings([](AppSettings& settings) { settings.options.ftbDuration = 0; });
    log.start();
    store.patch([](ProductionState& show) { show.fadeToBlack = true; }, false);
    frame();
    EXPECT_EQ(log.events().back().event, "Fade To Black On");
    EXPECT_EQ(log.events().back().details, "Fade 1 ms");
    EXPECT_EQ(log.events().back().transitionMs, 1);
}

TEST_F(AsRunTest, TwoStreamsMakeOnePeriodThatEndsWithTheLast)
{
    log.start();
    // Each destination gets its own event, but both share one period in streams(). Flags count
    // from 0 and channels from 1, so the flag at index 1 is channel 2, "Destination 2".
    store.patch([](ProductionState& show) { show.outputsStatus.streaming = {true, true, false, false, false}; }, false);
    frame();
    ASSERT_EQ(log.streams().size(), 1u);
    store.patch([](ProductionState& show) { show.outputsStatus.streaming[0] = false; }, false);
    frame();
    frame(200);
    // A stop of 0 marks a period that is still open. Destination 1 has been clear for 200 ms, past
    // the debounce, yet destination 2 keeps the period going.
    EXPECT_EQ(log.streams().back().stop, 0);
    store.patch([](ProductionState& show) { show.outputsStatus.streaming[1] = false; }, false);
    frame();
    const double lastClear = clock;
    frame(200);
    EXPECT_EQ(log.streams().back().stop, lastClear);
    EXPECT_EQ(log.events()[2].channel, 2);
    EXPECT_EQ(log.events()[2].details, "Destination 2");
}

TEST_F(AsRunTest, FunctionsAreLoggedOnlyWhenAskedAndSecretsNever)
{
    const std::string cam = addInput("Camera 1");
    log.start();
    log.onFunction(makeFunctionCall("Fade", "1"));
    EXPECT_EQ(log.events().size(), 1u);
    asrun::Options options;
    options.logFunctions = true;
    // The log is already running and follows the new option from the next call on, without another
    // start().
    asrun::saveOptions(store, options);
    FunctionCall call = makeFunctionCall("Fade", "Camera 1");
    // A parameter with an empty value is still listed, as "Duration=", and the parameters come out
    // sorted by name. The Input given by title is resolved to the input's key.
    call.params["Duration"] = "";
    log.onFunction(call);
    EXPECT_EQ(log.events().back().details, "Duration= Input=Camera 1");
    EXPECT_EQ(log.events().back().inputKey, cam);
    log.onFunction(makeFunctionCall("StreamingSetKey", "", "live_secret"));
    EXPECT_EQ(log.events().back().details, "Value=***");
    // These calls leave no entry even with function logging on, so the last event is still the one
    // before them.
    for (const char* hidden : {"AddMarker", "AsRunLogClear", "__Probe"})
        log.onFunction(makeFunctionCall(hidden));
    EXPECT_EQ(log.events().back().event, "StreamingSetKey");
    log.flushDailyCsv();
    QFile daily(folder + "/asrun/asrun-2026-03-01.csv");
    ASSERT_TRUE(daily.open(QIODevice::ReadOnly));
    // The value is masked before the entry is stored, so the file on disk gets the same three
    // asterisks as the log in memory.
    EXPECT_FALSE(daily.readAll().contains("live_secret"));
    EXPECT_EQ(test::fileMode(daily.fileName()), 0600) << "owner-only like the rest of the data folder";
    EXPECT_EQ(test::fileMode(folder + "/asrun"), 0700);
}

TEST_F(AsRunTest, ADeletedInputKeepsItsKeyWithoutTitle)
{
    log.start();
    // No input has this key. The entry keeps the key, which still tells one shot from another,
    // while the title stays empty and the number 0.
    onAir("gone");
    frame();
    EXPECT_EQ(log.events().back().inputKey, "gone");
    EXPECT_EQ(log.events().back().inputTitle, "");
    EXPECT_EQ(log.events().back().inputNumber, 0);
}

// Sets the local time zone for one scope. TZ belongs to the whole process, so without the
// destructor the tests that run later would date their files in the last zone used here.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        // Copied into a string before setenv, because the pointer from getenv may not survive a
        // change of the variable.
        saved_ = old ? old : "";
        setenv("TZ", zone, 1);
        // The C library reads TZ again here; setting the variable alone need not change the zone
        // already in use.
        tzset();
    }
    ~TimeZone()
    {
        setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

private:
    std::string saved_;
};

// 23:59:59.900 of 2026-03-01 in the zone's local time, then 200 ms later.
TEST_F(AsRunTest, TheDailyFileTurnsAtLocalMidnight)
{
    const std::pair<const char*, double> zones[] = {{"UTC", 0}, {"Asia/Tokyo", 9 * 3600e3}};
    for (const auto& [zone, offset] : zones) {
        TimeZone tz(zone);
        // A new folder for each zone, since both zones write files of the same two names and the
        // rows of the first would be found again in the second pass.
        folder = freshFolder(QStringLiteral("midnight"));
        // kNoon is 12:00 UTC, so twelve hours later is midnight in UTC. Tokyo is 9 hours ahead and
        // reaches its midnight at 15:00 UTC, so the offset is taken off.
        clock = kNoon + 12 * 3600e3 - 100 - offset;
        log.addMarker("late");
        clock += 200;
        log.addMarker("early");
        log.flushDailyCsv();
        QFile first(folder + "/asrun/asrun-2026-03-01.csv"), second(folder + "/asrun/asrun-2026-03-02.csv");
        ASSERT_TRUE(first.open(QIODevice::ReadOnly)) << zone;
        ASSERT_TRUE(second.open(QIODevice::ReadOnly)) << zone;
        const QList<QByteArray> lines = first.readAll().split('\n');
        ASSERT_GE(lines.size(), 2) << zone;
        EXPECT_TRUE(lines[0].startsWith("Date,Time,Timecode,Event")) << zone;
        EXPECT_TRUE(lines[1].startsWith("2026-03-01,23:59:59.900,")) << zone << lines[1].toStdString();
        EXPECT_TRUE(second.readAll().contains("2026-03-02,00:00:00.100,")) << zone;
    }
}

// What the log tells (standing for its printed lines, the daily file) is
// in time order on the session's clock, a recording's entries too: a
// program change dated at its fade's start waits for nothing dated after
// it to go first, and a take's start restarts no clock.
TEST_F(AsRunTest, TheDailyFileIsInTimeOrderOnTheSessionsClock)
{
    const std::string cam1 = addInput("Camera 1");
    const std::string cam2 = addInput("Camera 2");
    const std::string logo = addInput("Logo");
    onAir(cam1);
    log.start();
    frame(9000);
    setRecording(store, true, clock);
    frame();
    transition = asrun::PlanTransition{"", 0};
    // The transition is first seen at 9000 + 40 + 1000 = 10040 ms, and the program change will
    // carry that time although it is known only at 11040. The overlay that comes at 10540 has to
    // be held back until then.
    store.patch([](ProductionState& show) { show.transitionActive = true; }, false);
    frame(1000);
    store.patch(
        [&](ProductionState& show) {
            show.overlays[0].input = logo;
            show.overlays[0].phase = "on";
        },
        false);
    frame(500);
    onAir(cam2);
    store.patch([](ProductionState& show) { show.transitionActive = false; }, false);
    frame(500);
    log.addMarker("after");
    log.flushDailyCsv();

    QFile daily(folder + "/asrun/asrun-2026-03-01.csv");
    ASSERT_TRUE(daily.open(QIODevice::ReadOnly));
    std::vector<std::string> events, timecodes;
    for (const QByteArray& line : daily.readAll().split('\n').mid(1)) {
        const QList<QByteArray> columns = line.split(',');
        // The piece after the last line break is empty and is skipped here. Splitting at plain
        // commas is enough because the first four columns hold none.
        if (columns.size() < 4)
            continue;
        timecodes.push_back(columns[2].toStdString());
        events.push_back(columns[3].toStdString());
    }
    EXPECT_EQ(events, (std::vector<std::string>{"Session Started", "Program", "Recording Started", "Program",
                                                "Overlay 1 In", "Marker"}));
    // At 25 frames a second one frame is 40 ms: 10040 ms is 10 s and frame 1, 10540 ms is 13.5
    // frames past 10 s and rounds to 14, and 11040 ms is 11 s and frame 1.
    EXPECT_EQ(timecodes, (std::vector<std::string>{"00:00:00:00", "00:00:00:00", "00:00:09:00", "00:00:10:01",
                                                   "00:00:10:14", "00:00:11:01"}));
}

// A T-bar left half way holds its transition open: what comes meanwhile
// waits for the program change 5 s at most, so that a kill loses no more,
// and the change is told when it comes.
TEST_F(AsRunTest, AnEntryWaitsForAnEarlierOneFiveSecondsAtMost)
{
    const std::string cam1 = addInput("Camera 1");
    const std::string cam2 = addInput("Camera 2");
    onAir(cam1);
    log.start();
    frame(1000);
    transition = asrun::PlanTransition{"", 0};
    store.patch([](ProductionState& show) { show.transitionActive = true; }, false);
    frame();
    frame(500);
    log.addMarker("during");
    // Flushes before it reads, so what is missing from the result is held back by the log and not
    // just unwritten. Without a file the list is empty.
    const auto told = [this] {
        log.flushDailyCsv();
        QFile daily(folder + "/asrun/asrun-2026-03-01.csv");
        std::vector<std::string> events;
        if (!daily.open(QIODevice::ReadOnly))
            return events;
        for (const QByteArray& line : daily.readAll().split('\n').mid(1))
            if (const QList<QByteArray> columns = line.split(','); columns.size() >= 4)
                events.push_back(columns[3].toStdString());
        return events;
    };
    frame(4400);
    EXPECT_EQ(told(), (std::vector<std::string>{"Session Started", "Program"})) << "4.4 s: it waits";
    frame(700);
    EXPECT_EQ(told(), (std::vector<std::string>{"Session Started", "Program", "Marker"})) << "5.1 s: told";
    // The marker's row is already written and the file only grows, so the late program change
    // lands below it although it is dated earlier. The log in memory can still put it in its
    // place, as the last check shows.
    frame(60000);
    onAir(cam2);
    store.patch([](ProductionState& show) { show.transitionActive = false; }, false);
    frame();
    EXPECT_EQ(told(), (std::vector<std::string>{"Session Started", "Program", "Marker", "Program"}));
    EXPECT_EQ(eventTexts(log), (std::vector<std::string>{"Session Started", "Program", "Program", "Marker"}))
        << "the log itself in time order";
}

TEST_F(AsRunTest, AnUnwritableDataFolderLeavesTheLogGoing)
{
    QFile blocker(folder + "/blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    folder += "/blocked";  // a file where the folder should be
    log.start();
    log.addMarker("still logged");
    // The write fails without an exception and without touching the events in memory.
    log.flushDailyCsv();
    EXPECT_EQ(log.events().back().details, "still logged");
    EXPECT_FALSE(QFile::exists(folder + "/asrun"));
}

}  // namespace

}  // namespace kvn::test
