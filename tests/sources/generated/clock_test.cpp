// The Clock input on injected steady and wall clocks: its texts, displays,
// bar, restarts from saved run states, zero and completion, functions and
// the redraw key's picture rate.
#include "fake_host.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "sources/generated/clock.h"
#include "support/serve_events.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace kvn::gen {
namespace {

using nlohmann::json;

// 2026-03-02 08:00:01 UTC.
constexpr std::int64_t kMorning = 1772438401000;

// Stands in for both clocks, so tests move time by hand. The steady clock counts seconds and the
// wall clock milliseconds since the epoch.
struct FakeTime {
    double steady = 1000;
    std::int64_t wall = kMorning;
    ClockTime clock()
    {
        // The functions read this object each time they are called, so it has to stay in place and
        // outlive the clocks that use it.
        return {[this] { return steady; }, [this] { return wall; }};
    }
    void advance(double seconds)
    {
        // Both clocks move together, as they do while the program runs. The wall clock is rounded
        // to whole milliseconds: a step of 1/60 s adds 17 ms, slightly more than the steady clock
        // gets.
        steady += seconds;
        wall += std::int64_t(std::llround(seconds * 1000));
    }
};

TEST(ClockText, TimeTexts)
{
    struct Case {
        double seconds;
        bool alwaysHours, showSeconds, tenths, roundUp;
        const char* text;
    };
    // Rounding up suits time that is left, rounding down time that has passed: 59.2 s reads 01:00
    // or 00:59. Without seconds the text is hours and minutes, so 61 s rounds up to two minutes.
    // 90061 s is 86400 + 3600 + 60 + 1 and gets a day in front. Time below zero reads as zero, and
    // a tiny remainder such as 0.0000001 is not raised to a full second.
    const Case cases[] = {
        {59.2, false, true, false, true, "01:00"},
        {59.2, false, true, false, false, "00:59"},
        {3725, false, true, false, false, "01:02:05"},
        {90061, false, true, false, false, "1d 01:01:01"},
        {61, false, false, false, true, "00:02"},
        {61, false, false, false, false, "00:01"},
        {5, true, true, false, true, "00:00:05"},
        {12.34, false, true, true, false, "00:12.3"},
        {12.34, false, true, true, true, "00:12.4"},
        {-3, false, true, false, true, "00:00"},
        {0.0000001, false, true, false, true, "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clockTimeText(c.seconds, c.alwaysHours, c.showSeconds, c.tenths, c.roundUp), QString::fromLatin1(c.text))
            << c.seconds;
}

TEST(ClockText, TimeZonesAndWallClock)
{
    const QStringList zones = timeZoneChoices();
    EXPECT_EQ(zones.size(), 39);
    EXPECT_EQ(zones.front(), QStringLiteral("Local"));
    EXPECT_EQ(zones[2], QStringLiteral("UTC-12:00"));
    EXPECT_EQ(zones.back(), QStringLiteral("UTC+14:00"));
    EXPECT_TRUE(zones.contains(QStringLiteral("UTC+05:45")));
    EXPECT_TRUE(zones.contains(QStringLiteral("UTC-09:30")));

    // Reads the parameters through the schema, so whatever a test leaves out takes its default.
    // The null pointer says that the remaining time is not wanted.
    const auto shown = [](const json& params, std::int64_t at) {
        return wallClockDisplay(parseParams(clockSchema(), params), nullptr, at);
    };
    // 08:00:01 UTC plus 5 hours 45 minutes is 13:45:01, so offsets that are not whole hours are
    // applied in full.
    EXPECT_EQ(shown(json{{"timezone", "UTC+05:45"}}, kMorning).timeText, QStringLiteral("13:45:01"));
    EXPECT_EQ(shown(json{{"timezone", "GMT"}, {"seconds", false}}, kMorning).timeText, QStringLiteral("08:00"));
    // Twelve-hour forms.
    const std::int64_t halfPastMidnight = kMorning - 7 * 3600000 - 1800000 - 1000;
    // The instant is 08:00:01 less 7 h 30 min 1 s, that is 00:30:00. In twelve-hour form the hour
    // 0 must be written as 12.
    const ClockDisplay night = shown(json{{"timezone", "UTC"}, {"hour24", false}, {"seconds", false}}, halfPastMidnight);
    EXPECT_EQ(night.timeText, QStringLiteral("12:30"));
    EXPECT_EQ(night.suffix, QStringLiteral("AM"));
    // 08:00:01 plus 5 h and 299 s is 13:05:00. The hour becomes 1 and is written without a leading
    // zero, unlike in the 24-hour form.
    const ClockDisplay afternoon =
        shown(json{{"timezone", "UTC"}, {"hour24", false}, {"seconds", false}}, kMorning + 5 * 3600000 + 299000);
    EXPECT_EQ(afternoon.timeText, QStringLiteral("1:05"));
    EXPECT_EQ(afternoon.suffix, QStringLiteral("PM"));
    EXPECT_EQ(shown(json{{"timezone", "UTC"}, {"date", true}, {"dateFormat", "ISO"}}, kMorning).dateText,
              QStringLiteral("2026-03-02"));

    // Countdown To 20:00:00 at 08:00:01: about 11:59:59; at 20:00:10, 00:10 over or 00:00.
    double remaining = 0;
    // Gives no target, so the default of 20:00:00 applies.
    const json to{{"mode", "Countdown To"}, {"timezone", "UTC"}};
    EXPECT_EQ(wallClockDisplay(parseParams(clockSchema(), to), &remaining, kMorning).timeText, QStringLiteral("11:59:59"));
    // 11 h 59 min 59 s is 43199 s, handed back through the pointer next to the text.
    EXPECT_DOUBLE_EQ(remaining, 43199);
    // Ten seconds past the target. The countdown must not jump on to the next day's 20:00:00,
    // which would read 23:59:50.
    const std::int64_t late = kMorning + 12 * 3600000 + 9000;
    const ClockDisplay over =
        wallClockDisplay(parseParams(clockSchema(), json{{"mode", "Countdown To"}, {"timezone", "UTC"}, {"end", "Count Negative"}}),
                         &remaining, late);
    EXPECT_TRUE(over.overtime);
    EXPECT_EQ(over.timeText, QStringLiteral("00:10"));
    EXPECT_EQ(wallClockDisplay(parseParams(clockSchema(), to), nullptr, late).timeText, QStringLiteral("00:00"));
    // Time Since one hour ago at a fixed offset.
    const json since{{"mode", "Time Since"}, {"timezone", "UTC+01:00"}, {"since", "2026-03-02T08:00:01"}};
    // At UTC+01:00 it is 09:00:01, and the start text is read in that same zone, so exactly one
    // hour has passed.
    EXPECT_EQ(shown(since, kMorning).timeText, QStringLiteral("01:00:00"));
}

TEST(ClockDisplays, CountdownEnds)
{
    // The arguments are the time left, negative after zero, and the seconds since zero was
    // reached; the full length is fixed at 300 s.
    const auto at = [](const json& params, double remaining, double sinceZero) {
        return countdownDisplay(parseParams(clockSchema(), params), remaining, 300, sinceZero);
    };
    // Inside the last ten seconds the fraction of the remaining time decides: 4.7 is shown and 4.3
    // is blanked.
    const ClockDisplay blinkOn = at(json{{"blink", 10}}, 4.7, 0);
    const ClockDisplay blinkOff = at(json{{"blink", 10}}, 4.3, 0);
    EXPECT_TRUE(blinkOn.blinking && !blinkOn.blinkOff);
    EXPECT_TRUE(blinkOff.blinkOff);
    EXPECT_TRUE(at(json{{"end", "Hide"}}, -1, 1).hidden);
    // After the end, blinking goes by the time since zero: 1.6 s falls in a blanked half, while
    // the text stays at 00:00.
    const ClockDisplay blink = at(json{{"end", "Blink"}}, -1, 1.6);
    EXPECT_TRUE(blink.blinkOff);
    EXPECT_EQ(blink.timeText, QStringLiteral("00:00"));
    const ClockDisplay negative = at(json{{"end", "Count Negative"}}, -55, 55);
    EXPECT_TRUE(negative.overtime);
    EXPECT_EQ(negative.timeText, QStringLiteral("00:55"));
    EXPECT_EQ(at(json{{"warn", 30}}, 20, 0).warning, true);
    // Progress is the share still left, 150 of 300 seconds, so it falls towards zero as the
    // countdown runs.
    EXPECT_DOUBLE_EQ(at(json::object(), 150, 0).progress, 0.5);
}

// The bar's pixels on a 1920 x 1080 picture.
QImage barPicture(const json& params, const ClockDisplay& display)
{
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Starts fully clear, so an alpha above zero proves that the bar was drawn at that pixel.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawClockBar(painter, parseParams(clockSchema(), params), display);
    return picture;
}

TEST(ClockBar, ExtentsAndSecondSegments)
{
    ClockDisplay half;
    half.progress = 0.5;
    // The track is made opaque to show the whole extent of the bar, filled or not. It covers
    // columns 40 to 1879 and rows 1016 to 1039, and the pixels just outside must stay clear. At
    // half progress the fill covers 920 of the 1840 columns, so column 100 is filled and 1800 is
    // track.
    const QImage bottom = barPicture(json{{"bar", "Left"}, {"barTrack", "#FF000000"}}, half);
    EXPECT_EQ(qAlpha(bottom.pixel(40, 1016)), 255);
    EXPECT_EQ(qAlpha(bottom.pixel(1879, 1039)), 255);
    EXPECT_EQ(qAlpha(bottom.pixel(39, 1020)), 0);
    EXPECT_EQ(qAlpha(bottom.pixel(1880, 1020)), 0);
    EXPECT_EQ(qAlpha(bottom.pixel(100, 1015)), 0);
    EXPECT_EQ(qAlpha(bottom.pixel(100, 1040)), 0);
    EXPECT_EQ(bottom.pixel(100, 1020), qRgb(0x00, 0xA8, 0xFF));  // filled from the left
    EXPECT_EQ(bottom.pixel(1800, 1020), qRgb(0, 0, 0));          // track
    // A margin of 960 on both sides leaves no width, and the result must equal a picture for which
    // no bar was asked.
    EXPECT_EQ(barPicture(json{{"bar", "Left"}, {"barMargin", 960}}, half), barPicture(json::object(), half));

    // 12.4 s left of a 300 s countdown: 13 of 60 segments lit from the left; reversed, 47.
    const json params{{"mode", "Countdown"}};
    const ClockDisplay display = countdownDisplay(parseParams(clockSchema(), params), 12.4, 300, 0);
    // Works out the segments again and reads the middle of each one. The bar is 1920 - 2 * 40 =
    // 1840 wide; the gap is the smaller of 7.67 and 6, so 6, which leaves (1840 - 59 * 6) / 60 =
    // 24.77 for a segment. Segment 0 is therefore read at column 52. Returns the number of lit
    // segments and the index of the last one.
    const auto lit = [&](const json& bar) {
        const QImage picture = barPicture(bar, display);
        const double L = 1840;
        const double gap = std::min(L / 60 * 0.25, 6.0);
        const double segment = (L - 59 * gap) / 60;
        int count = 0;
        int last = -1;
        for (int j = 0; j < 60; ++j) {
            const int x = int(40 + j * (segment + gap) + segment / 2);
            if (picture.pixel(x, 1028) == qRgb(0x00, 0xA8, 0xFF)) {
                ++count;
                last = j;
            }
        }
        return std::make_pair(count, last);
    };
    // 12.4 s rounds up to 13 segments. From the left these are 0 to 12, so the last is 12; from
    // the right they are 47 to 59, so the last is 59. Reversed, the other 60 - 13 = 47 are lit.
    EXPECT_EQ(lit(json{{"mode", "Countdown"}, {"bar", "Left"}}), std::make_pair(13, 12));
    EXPECT_EQ(lit(json{{"mode", "Countdown"}, {"bar", "Left"}, {"barReverse", true}}).first, 47);
    EXPECT_EQ(lit(json{{"mode", "Countdown"}, {"bar", "Right"}}), std::make_pair(13, 59));
}

class ClockSourceTest : public ::testing::Test {
protected:
    // Adds an input to the host's store and builds a clock for it on the fake time. The new input
    // is the last in the store, and completions are counted in the fixture, so several clocks of
    // one test share a single count.
    std::unique_ptr<ClockSource> make(const json& params)
    {
        host.addInput("Clock", &params);
        const InputState& input = host.store().state.inputs.back();
        auto clock = std::make_unique<ClockSource>(input, &host, time.clock());
        clock->onCompleted = [this] { ++completions; };
        return clock;
    }
    // Computes the display as the live picture does, which also lets a countdown notice its zero
    // and report it. Reading the display in this way can therefore change the clock's state.
    ClockDisplay live(ClockSource& clock) { return clock.computeDisplay(clock.currentParams(), true); }
    // Sends a function call through the module's handler and returns the error text, or an empty
    // text when it went well. An unhandled function name fails the test here.
    std::string call(const std::string& function, const std::string& key, const std::string& value = {})
    {
        try {
            EXPECT_TRUE(test::callFunction(clockFunctions(host), makeFunctionCall(function, key, value)));
            return "";
        } catch (const ApiError& error) {
            return error.what();
        }
    }
    // Looks the input up anew on each call, so tests see what the clock last wrote to the store.
    // The key must exist.
    const InputState& input(const std::string& key) { return *host.store().inputByKey(key); }

    // Clocks made in a test read this object, so it belongs to the fixture, which outlives them.
    FakeTime time;
    test::FakeHost host;
    int completions = 0;
};

TEST_F(ClockSourceTest, RestartsCountTheTimeTheProgramWasOff)
{
    const double written = double(time.wall - 60000);
    // Saved a minute ago with 5 s left and still running, so zero was passed 55 s ago while
    // nothing was running.
    const json run{{"running", true}, {"value", 5.0}, {"epoch", written}};
    // An ordinary countdown comes back stopped at zero. It does not report completion, since the
    // end was not reached while this clock was alive.
    auto stopped = make(json{{"mode", "Countdown"}, {"run", run}});
    EXPECT_FALSE(stopped->isRunning());
    EXPECT_EQ(live(*stopped).timeText, QStringLiteral("00:00"));
    EXPECT_EQ(completions, 0);

    // Counting on past zero keeps the clock running: 5 - 60 = -55, shown as 00:55 over.
    auto overtime = make(json{{"mode", "Countdown"}, {"end", "Count Negative"}, {"run", run}});
    EXPECT_TRUE(overtime->isRunning());
    const ClockDisplay over = live(*overtime);
    EXPECT_TRUE(over.overtime);
    EXPECT_EQ(over.timeText, QStringLiteral("00:55"));
    EXPECT_EQ(completions, 0);

    // The two hours since the save are added to the 10 s already measured, giving 02:00:10.
    const json stopwatchRun{{"running", true}, {"value", 10.0}, {"epoch", double(time.wall - 7200000)}};
    auto stopwatch = make(json{{"mode", "Stopwatch"}, {"run", stopwatchRun}});
    EXPECT_TRUE(stopwatch->isRunning());
    EXPECT_EQ(live(*stopwatch).timeText, QStringLiteral("02:00:10"));
    // A paused run ignores the time that has passed since it was saved and stays at its 10 s.
    const json pausedRun{{"running", false}, {"value", 10.0}, {"epoch", double(time.wall - 7200000)}};
    EXPECT_EQ(live(*make(json{{"mode", "Stopwatch"}, {"run", pausedRun}})).timeText, QStringLiteral("00:10"));
}

TEST_F(ClockSourceTest, ACountdownFiresOnceAtZero)
{
    auto clock = make(json{{"mode", "Countdown"}, {"duration", 2}});
    EXPECT_EQ(live(*clock).timeText, QStringLiteral("00:02"));
    EXPECT_EQ(call("ClockStart", clock->id), "");
    EXPECT_EQ(input(clock->id).state, "Running");
    // Half a second is left and rounds up, so 00:01 is still shown.
    time.advance(1.5);
    EXPECT_EQ(live(*clock).timeText, QStringLiteral("00:01"));
    EXPECT_EQ(clock->panelText(), QStringLiteral("00:01"));
    // Now 2.1 s have passed in all, a little beyond zero. Nothing has fired yet, because
    // completion is noticed only when a live display is computed.
    time.advance(0.6);
    clock->panelText();  // the panel never fires
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(live(*clock).timeText, QStringLiteral("00:00"));
    EXPECT_EQ(completions, 1);
    // The first live display stopped the clock, so later displays find nothing left to report.
    time.advance(5);
    live(*clock);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(clock->isRunning());
    QCoreApplication::processEvents();  // the queued persist
    EXPECT_EQ(input(clock->id).state, "Completed");
    EXPECT_EQ(paramsOf(input(clock->id))["run"]["running"], false);

    // Add 60 shows 1:00 but does not start; Start goes on from 1:00.
    EXPECT_EQ(call("ClockAdd", clock->id, "60"), "");
    EXPECT_EQ(live(*clock).timeText, QStringLiteral("01:00"));
    EXPECT_FALSE(clock->isRunning());
    EXPECT_EQ(call("ClockStart", clock->id), "");
    time.advance(10);
    EXPECT_EQ(live(*clock).timeText, QStringLiteral("00:50"));
    // Start on a running clock writes nothing.
    const json epoch = paramsOf(input(clock->id))["run"]["epoch"];
    // A second has passed, so a Start that wrote the run state again would store a different
    // epoch.
    time.advance(1);
    EXPECT_EQ(call("ClockStart", clock->id), "");
    EXPECT_EQ(paramsOf(input(clock->id))["run"]["epoch"], epoch);
}

TEST_F(ClockSourceTest, SetAddAndTheirErrors)
{
    auto clock = make(json{{"mode", "Countdown"}});
    EXPECT_EQ(call("ClockSet", clock->id, "90"), "");
    EXPECT_EQ(live(*clock).timeText, QStringLiteral("01:30"));
    EXPECT_EQ(paramsOf(input(clock->id))["duration"], 90.0);
    // A negative duration is taken as zero instead of being refused. The clock then stands at zero
    // without having run there, so the live display below must not report a completion.
    EXPECT_EQ(call("ClockSet", clock->id, "-5"), "");
    EXPECT_EQ(paramsOf(input(clock->id))["duration"], 0.0);
    live(*clock);
    EXPECT_EQ(completions, 0);
    const std::pair<const char*, const char*> bad[] = {
        {"", "Missing time value"},
        {"abc", "Invalid time value: abc"},
        {"1:2:3:4", "Invalid time value: 1:2:3:4"},
    };
    for (const auto& [value, error] : bad)
        EXPECT_EQ(call("ClockSet", clock->id, value), error);
    // A number of 400 digits is beyond the range of a double and must be refused like any bad
    // text, with the whole text repeated in the error.
    const std::string digits(400, '9');
    EXPECT_EQ(call("ClockSet", clock->id, digits), "Invalid time value: " + digits);

    auto to = make(json{{"mode", "Countdown To"}});
    // A time of day wraps around midnight: 30 s before 00:00:00 is 23:59:30.
    EXPECT_EQ(call("ClockSet", to->id, "-30"), "");
    EXPECT_EQ(paramsOf(input(to->id))["target"], "23:59:30");
    to->apply(input(to->id));  // as the engine does after the store changed
    // 23:59:30 plus 60 s passes midnight and becomes 00:00:30.
    EXPECT_EQ(call("ClockAdd", to->id, "60"), "");
    EXPECT_EQ(paramsOf(input(to->id))["target"], "00:00:30");

    auto since = make(json{{"mode", "Time Since"}, {"since", "2026-01-01T10:00:00"}});
    // Adding to an elapsed time moves its start back: an hour more on the display means 09:00
    // instead of 10:00.
    EXPECT_EQ(call("ClockAdd", since->id, "3600"), "");
    EXPECT_EQ(paramsOf(input(since->id))["since"], "2026-01-01T09:00:00");

    // Without parameters the mode is Time of Day, which has nothing to start, set or add to.
    auto day = make(json::object());
    EXPECT_EQ(call("ClockStart", day->id), "Start is available in Countdown and Stopwatch mode");
    EXPECT_EQ(call("ClockSet", day->id, "10"), "ClockSet is not available in Time of Day mode");
    EXPECT_EQ(call("ClockAdd", day->id, "10"), "ClockAdd is not available in Time of Day mode");
    day->play();  // nothing, even with linkPlay
    EXPECT_FALSE(day->isRunning());

    auto watch = make(json{{"mode", "Stopwatch"}});
    // A stopwatch stops at zero when more is taken away than it has measured.
    EXPECT_EQ(call("ClockAdd", watch->id, "-60"), "");
    EXPECT_EQ(live(*watch).timeText, QStringLiteral("00:00"));
}

TEST_F(ClockSourceTest, ModeStyleAndLabelFunctions)
{
    auto clock = make(json::object());
    // Mode names are matched without regard to case, outer spaces or inner spaces, and the store
    // receives the proper spelling. The error for an unknown name lists the valid ones.
    EXPECT_EQ(call("ClockSetMode", clock->id, " countdown to "), "");
    EXPECT_EQ(paramsOf(input(clock->id))["mode"], "Countdown To");
    EXPECT_EQ(call("ClockSetMode", clock->id, "STOPWATCH"), "");
    EXPECT_EQ(call("ClockSetMode", clock->id, "timeofday"), "");
    EXPECT_EQ(paramsOf(input(clock->id))["mode"], "Time of Day");
    EXPECT_EQ(call("ClockSetMode", clock->id, "Clock"),
              "Unknown mode: Clock (Time of Day, Countdown To, Countdown, Stopwatch, Time Since)");
    EXPECT_EQ(call("ClockSetStyle", clock->id, "Bars"),
              "Unknown style: Bars (Digital, Boxed, Lower Third, Analog, Minimal, Progress Ring)");
    EXPECT_EQ(call("ClockSetStyle", clock->id, "progressring"), "");
    EXPECT_EQ(paramsOf(input(clock->id))["style"], "Progress Ring");
    // A label is free text, so its spaces are kept as given.
    EXPECT_EQ(call("ClockSetLabel", clock->id, "  Back in "), "");
    EXPECT_EQ(paramsOf(input(clock->id))["label"], "  Back in ");

    // Three different failures: an input of another type, a key that is not in the store, and a
    // Clock input for which no source was built.
    const std::string other = host.addInput("QRCode");
    EXPECT_EQ(call("ClockStart", other), "Input is not a Clock");
    EXPECT_EQ(call("ClockStart", "nope"), "Input not found");
    const std::string orphan = host.addInput("Clock");
    EXPECT_EQ(call("ClockStart", orphan), "Clock is not running");
    // A function the module does not know is answered with false and not with an error, so the
    // caller can tell the two apart.
    EXPECT_FALSE(test::callFunction(clockFunctions(host), makeFunctionCall("ClockFoo", clock->id, "")));
}

TEST_F(ClockSourceTest, ParameterChangesAndModeChangesResetTheRunState)
{
    auto clock = make(json{{"mode", "Countdown"}, {"duration", 300}});
    // A copy to edit and hand to apply, as if the settings had been changed elsewhere.
    InputState edited = input(clock->id);
    // The clock has not run yet, so it takes on the new length and shows 120 s.
    edited.source.params->editObject()["duration"] = 120;
    clock->apply(edited);
    EXPECT_EQ(live(*clock).timeText, QStringLiteral("02:00"));  // still at its full duration
    clock->startClock();
    // Ten of the 120 seconds are used up, which leaves 01:50. Raising the length to 600 must not
    // touch a countdown that has been paused partway.
    time.advance(10);
    clock->pauseClock();
    edited.source.params->editObject()["duration"] = 600;
    clock->apply(edited);
    EXPECT_EQ(live(*clock).timeText, QStringLiteral("01:50"));  // paused elsewhere keeps its value
    clock->startClock();
    // Changing the mode of a running clock stops it and starts from zero, since the time left of a
    // countdown means nothing to a stopwatch.
    edited.source.params->editObject()["mode"] = "Stopwatch";
    clock->apply(edited);
    EXPECT_FALSE(clock->isRunning());
    EXPECT_EQ(live(*clock).timeText, QStringLiteral("00:00"));
}

TEST_F(ClockSourceTest, SixtyFramesASecondGiveOnePictureASecond)
{
    auto clock = make(json{{"mode", "Stopwatch"}, {"style", "Digital"}});
    clock->startClock();
    const Params params = paramsOf(input(clock->id));
    int pictures = 0;
    // Asks 600 times, once for each frame of ten seconds, and moves the time after each question.
    // Only the first call passes true as its last argument, so later redraws have to come from a
    // changed display.
    for (int frame = 0; frame < 600; ++frame) {
        if (clock->needsRedraw(params, frame / 60.0, frame, frame == 0))
            ++pictures;
        time.advance(1.0 / 60);
    }
    // At the last question the steady clock has moved 599 / 60 = 9.98 s, which shows the ten texts
    // from 0 to 9. The wall clock, at 17 ms a step, has moved 10.183 s, enough for an eleventh.
    // The range allows for both.
    EXPECT_GE(pictures, 10);
    EXPECT_LE(pictures, 11);
}

TEST_F(ClockSourceTest, TheControlPanelFollowsTheClock)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto countdown = make(json{{"mode", "Countdown"}, {"duration", 60}});
    // Puts three panels on one page: a countdown, a time of day and a key that is not in the
    // store. Each adds two labels and nine buttons, so labels 0 and 1 and buttons 0 to 8 belong to
    // the first, and so on.
    clockControlPanel(host, countdown->id, layout, &page);
    auto day = make(json::object());
    clockControlPanel(host, day->id, layout, &page);
    clockControlPanel(host, "gone", layout, &page);
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    const QList<QPushButton*> buttons = page.findChildren<QPushButton*>();
    // Stops the test here if the count is wrong, because the labels are read by index from now on.
    ASSERT_EQ(labels.size(), 6);
    // The panels refresh on a timer of their own: wait for their first pass.
    test::serveUntil([&] { return !labels[1]->text().isEmpty() && !labels[3]->text().isEmpty(); }, 10000);
    ASSERT_EQ(buttons.size(), 27);  // eight and "Set" on each panel
    EXPECT_EQ(labels[0]->text(), QStringLiteral("01:00"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Countdown  -  Paused"));
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_EQ(labels[3]->text(), QStringLiteral("Time of Day"));
    // Buttons 9 to 16 are the second panel's first eight; they have no use in Time of Day mode.
    for (int i = 9; i < 17; ++i)
        EXPECT_FALSE(buttons[i]->isEnabled()) << buttons[i]->text().toStdString();
    EXPECT_TRUE(buttons[17]->isEnabled());  // "Set" serves every mode
    // Label 4 is the first of the panel whose input does not exist, which shows a placeholder.
    EXPECT_EQ(labels[4]->text(), QStringLiteral("--"));
    countdown->startClock();
    // The result of the wait is not looked at, so the check after it decides whether the panel
    // really followed the clock.
    test::serveUntil([&] { return labels[1]->text() == QStringLiteral("Countdown  -  Running"); }, 10000);
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Countdown  -  Running"));
}

TEST_F(ClockSourceTest, TitlesOfNewInputs)
{
    // Lengths and targets come from the defaults where none is given: 300 s reads 05:00. A label
    // names a clock in place of its zone, but only when the zone is not Local, so London with
    // Local stays a plain Clock.
    const std::pair<json, std::string> cases[] = {
        {json{{"mode", "Countdown"}}, "Countdown 05:00"},
        {json{{"mode", "Countdown To"}}, "Countdown To 20:00"},
        {json{{"mode", "Stopwatch"}}, "Stopwatch"},
        {json{{"label", "London"}, {"timezone", "UTC"}}, "Clock London"},
        {json{{"label", "London"}, {"timezone", "Local"}}, "Clock"},
        {json{{"timezone", "UTC+05:45"}}, "Clock UTC+05:45"},
    };
    for (const auto& [values, title] : cases)
        EXPECT_EQ(clockInputTitle(values), title);
}

// Pictures for a person to look at (not compared): the six styles and a bar
// with second segments, in review/ of the test's folder.
TEST(ClockReview, WritesTheStylesAndABar)
{
    // Lies below the working directory and is created when it is missing; pictures of the same
    // name are replaced on the next run.
    const QString folder = QDir::current().filePath(QStringLiteral("review"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& style : clockStyles()) {
        const Params params = parseParams(
            clockSchema(), json{{"mode", "Countdown"}, {"style", style.toStdString()}, {"label", "Back in"},
                                {"background", "#FF202830"}, {"bar", "Left"}});
        QImage picture(1280, 720, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        drawClock(painter, 1280, 720, params, countdownDisplay(params, 95.3, 300, 0));
        // Finishes the drawing before the picture is saved.
        painter.end();
        // Spaces in a style name become underscores, so Lower Third is saved as
        // clock_Lower_Third.png.
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/clock_%1.png").arg(style).replace(QLatin1Char(' '), QLatin1Char('_'))));
    }
    // With 12.4 s left the bar is drawn in second segments, unlike the pictures above with 95.3 s
    // left.
    const Params segmented = parseParams(clockSchema(), json{{"mode", "Countdown"}, {"bar", "Left"}, {"background", "#FF202830"}});
    QImage picture(1280, 720, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawClock(painter, 1280, 720, segmented, countdownDisplay(segmented, 12.4, 300, 0));
    painter.end();
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/clock_bar_segments.png")));
}

}  // namespace
}  // namespace kvn::gen
