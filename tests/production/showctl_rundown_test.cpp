// The rundown document in the show and the running show: what reaches the
// engine, the clocks on a driven monotonic clock, and the snapshot.
#include "model/preset_ext.h"
#include "production/showctl/rundown.h"
#include "showctl_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "model/api_error.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace kvn::test {
namespace {

using showctl::Segment;

// Tests the rundown from its stored JSON to the calls it makes when a segment goes on air. Outside
// writes go into the store through this helper, and the tests then call loadFromPreset() or
// followStore() to have the rundown read them. Show time stands still until a test adds to the
// fixture's clock, and automatic advance is checked by calling tick() after that. Delayed steps
// are the exception: they need real time and a running event loop. What reached the engine is read
// from the calls and callers the fixture records.
void writeStored(Store& s, const Json& rundown) { setPresetExt(s, "rundown", rundown, true); }

TEST_F(ShowctlTest, LoadingIsLenient)
{
    // Only a name is stored, so every other field must come out with its default.
    writeStored(this->store, Json{{"segments", Json::array({Json{{"name", "Solo"}}})}});
    rundown.loadFromPreset();
    ASSERT_EQ(rundown.data().segments.size(), 1u);
    const Segment& s = rundown.data().segments[0];
    EXPECT_EQ(s.name, "Solo");
    EXPECT_EQ(s.duration, 60);
    EXPECT_EQ(s.transition, "Cut");
    EXPECT_EQ(s.transitionDuration, 500);
    EXPECT_EQ(s.overlay, 0);
    EXPECT_TRUE(s.overlayOut);
    EXPECT_FALSE(s.autoAdvance);
    // The id is made up in memory during the load; the stored segment stays without one, as
    // checked next.
    EXPECT_FALSE(s.id.empty());
    EXPECT_FALSE(presetExt(this->store, "rundown")["segments"][0].contains("id")) << "ids are not written back on load";

    // Anything that is not a list of segments gives an empty rundown. An entry that is no object,
    // like 7, still counts as a segment with defaults, and a field of the wrong type falls back
    // alone: duration "long" gives 60. A negative duration becomes 0.
    const struct {
        Json stored;
        std::size_t segments;
        double duration;
        const char* name;
    } cases[] = {
        {Json(nullptr), 0, 0, ""},
        {Json("text"), 0, 0, ""},
        {Json{{"segments", Json::object()}}, 0, 0, ""},
        {Json{{"segments", Json::array({7})}}, 1, 60, "New Segment"},
        {Json{{"segments", Json::array({Json{{"duration", "long"}, {"name", 3}}})}}, 1, 60, "New Segment"},
        {Json{{"segments", Json::array({Json{{"duration", -5}}})}}, 1, 0, "New Segment"},
        // Clamped when read: no integer conversion of these is undefined, no JSON holds null.
        {Json{{"segments", Json::array({Json{{"duration", 1e300}, {"overlay", -1e300}, {"transitionDuration", -5},
                                             {"steps", Json::array({Json{{"delay", 1e300}}})}}})}},
         1, showctl::kMaxDurationSeconds, "New Segment"},
    };
    for (const auto& c : cases) {
        writeStored(this->store, c.stored);
        rundown.loadFromPreset();
        // This must stop the test on a mismatch, because segment 0 is read right after it.
        ASSERT_EQ(rundown.data().segments.size(), c.segments) << c.stored.dump();
        if (c.segments) {
            EXPECT_EQ(rundown.data().segments[0].duration, c.duration) << c.stored.dump();
            EXPECT_EQ(rundown.data().segments[0].name, c.name) << c.stored.dump();
        }
        EXPECT_NO_THROW(rundown.stateJson().dump()) << c.stored.dump();
    }
    // The rundown still holds the last case of the table, the one with the extreme numbers. Each
    // value lands on its nearest limit: -5 ms on 0, overlay -1e300 on -1, the step delay on its
    // maximum.
    const Segment& clamped = rundown.data().segments[0];
    EXPECT_EQ(clamped.transitionDuration, 0);
    EXPECT_EQ(clamped.overlay, -1);
    EXPECT_EQ(clamped.steps.at(0).delay, showctl::kMaxStepDelayMs);
}

TEST_F(ShowctlTest, EditsStoreOnceAndOthersWritesAreFollowed)
{
    segments({30, 60});
    // The spies are attached after segments() has made its edit, so they count only what follows.
    QSignalSpy data(&rundown, &showctl::Rundown::dataChanged);
    QSignalSpy live(&rundown, &showctl::Rundown::liveChanged);
    rundown.edit([](showctl::RundownData& d) { d.segments[0].duration = -5; });
    EXPECT_EQ(rundown.data().segments[0].duration, 0) << "a negative duration is an open segment";
    // The store gets the corrected value as well, not the -5 that was entered.
    EXPECT_EQ(presetExt(this->store, "rundown")["segments"][0]["duration"], 0.0);
    rundown.followStore();
    EXPECT_EQ(data.count(), 1) << "its own write does not come back";
    EXPECT_EQ(live.count(), 0);

    rundown.next();
    const std::string id = rundown.liveId();
    // This copy keeps the stored segment ids, which is how the segment on air can be found again
    // after the outside write.
    Json other = presetExt(this->store, "rundown");
    other["title"] = "Elsewhere";
    writeStored(this->store, other);
    rundown.followStore();
    EXPECT_EQ(rundown.data().title, "Elsewhere");
    EXPECT_TRUE(rundown.running()) << "the show keeps running";
    EXPECT_EQ(rundown.liveId(), id);

    rundown.edit([](showctl::RundownData& d) { d.segments.erase(d.segments.begin()); });
    EXPECT_TRUE(rundown.liveId().empty()) << "the segment on air was deleted";
    // Unlike followStore() above, which left the show running, this drops the live state
    // altogether.
    rundown.loadFromPreset();
    EXPECT_FALSE(rundown.started()) << "a preset load resets the live state";
}

TEST_F(ShowctlTest, GoingOnAirCallsTheEngine)
{
    const std::string cam = addInput("Cam");
    const std::string gfx = addInput("Gfx");
    rundown.edit([&](showctl::RundownData& d) {
        Segment a;
        // Inputs are named in three ways here: by title ("Cam"), by number ("2", which is Gfx)
        // and, in the next segment, by key. The second step has no function name and must give no
        // call.
        a.input = "Cam";
        a.transition = "Zoom";
        a.transitionDuration = 1234.9;
        a.overlay = 2;
        a.overlayInput = "2";
        a.steps = {{"SetText", "Gfx", "hello", 0}, {"", "x", "", 0}};
        Segment b;
        b.input = cam;
        b.transition = "Transition2";
        b.overlay = 2;
        b.overlayInput = gfx;
        // Neither the input nor overlay channel 9 exists.
        Segment c;
        c.input = "nobody";
        c.overlay = 9;
        c.overlayInput = gfx;
        Segment d2;
        d2.input = cam;
        d2.transition = "Preview";
        d.segments = {a, b, c, d2};
    });
    rundown.next();
    // The duration is cut to whole milliseconds, 1234.9 to 1234. Input and overlay go out as
    // resolved keys, while the step's "Gfx" is passed on as written.
    EXPECT_EQ(callTexts(), (std::vector<std::string>{"Duration=1234 Function=Zoom Input=" + cam,
                                                     "Function=OverlayInput2In Input=" + gfx,
                                                     "Function=SetText Input=Gfx Value=hello"}));
    calls.clear();
    store.patch([&](ProductionState& s) {
        s.active = cam;
        s.overlays[1].input = gfx;
        s.overlays[1].phase = "on";
    }, false);
    rundown.next();
    EXPECT_TRUE(calls.empty()) << "input already on programme, overlay already in, same channel kept";
    // The store still names cam as active, but during a transition that is not enough to skip the
    // call, so the same segment sends its transition again. The overlay is already in and is not
    // repeated.
    transitionRunning = true;
    rundown.selectIndex(1);
    EXPECT_EQ(callTexts(), (std::vector<std::string>{"Function=Transition2 Input=" + cam})) << "a transition runs";
    calls.clear();
    rundown.next();
    // An unknown input is reported through error() and does not stop the rest of the segment: the
    // overlay of the one before still goes out.
    EXPECT_EQ(rundown.error(), "Input not found: nobody");
    EXPECT_EQ(callTexts(), (std::vector<std::string>{"Function=OverlayInput2Out"}))
        << "overlay 9 is none; the previous one goes out";
    calls.clear();
    rundown.next();
    // "Preview" is sent as the function "PreviewInput", not under its own name, and without a
    // duration.
    EXPECT_EQ(callTexts(), (std::vector<std::string>{"Function=PreviewInput Input=" + cam}));
}

// A segment's calls run as who stored it: one a CSV from elsewhere
// brought, kept in the show's document, calls as that caller; this
// user's as a stored action of this user's.
TEST_F(ShowctlTest, ASegmentRunsAsWhoStoredIt)
{
    const std::string cam = addInput("Cam");
    const StoredBy lan = Caller{.origin = CallOrigin::Tcp, .peer = "10.77.0.2"};
    // A step is written as function, input, value and delay, separated by bars. The input is empty
    // here, so the call below carries only Function and Value.
    ASSERT_TRUE(rundown.importRows({{"Name", "Input", "Steps"}, {"From the LAN", "Cam", "SavePreset||/opt/m.kavr|0"}},
                                   false, nullptr, lan));
    // This segment is added by an edit and carries no mark of another caller.
    rundown.edit([](showctl::RundownData& d) { d.segments.push_back(Segment{.steps = {{"Cut", "", "", 0}}}); });
    ASSERT_EQ(showctl::rundownFromJson(showctl::rundownToJson(rundown.data())), rundown.data())
        << "the mark is kept in the show's document";
    rundown.next();
    rundown.next();
    ASSERT_EQ(callTexts(), (std::vector<std::string>{"Function=Cut Input=" + cam,
                                                     "Function=SavePreset Value=/opt/m.kavr", "Function=Cut"}));
    const Caller fromLan = storedActionCaller(CallOrigin::Rundown, lan);
    // The callers pair up with the three calls above. The imported segment's switch to its input
    // runs as the LAN caller too, not just its step; only the last Cut is this user's.
    EXPECT_EQ(callers, (std::vector<Caller>{fromLan, fromLan, Caller{.origin = CallOrigin::Rundown}}));
}

TEST_F(ShowctlTest, FailedAndDelayedSteps)
{
    failing = {"Nope"};
    rundown.edit([](showctl::RundownData& d) {
        Segment a;
        // One step fails at once, one waits 400 ms and one waits 1 ms. The last shows that a
        // failed step does not keep later ones from running.
        a.steps = {{"Nope", "", "", 0}, {"Later", "", "", 400}, {"NopeLater", "", "", 1}};
        d.segments = {a, Segment{}};
    });
    rundown.next();
    EXPECT_EQ(rundown.error(), "Nope: Function not found: Nope");
    QElapsedTimer waited;
    waited.start();
    // Step delays run on real timers, not on the fixture's clock, so events must be processed
    // until the 1 ms step has made the second call. The 5 s limit keeps a failure from hanging the
    // test.
    while (calls.size() < 2 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_GE(calls.size(), 2u);
    rundown.next();  // within the 400 ms step's wait: it is dropped
    // Only calls made after Next count, which is why the loop at the end starts from here.
    const std::size_t made = calls.size();
    waited.restart();
    // 700 ms is well past the 400 ms delay, so a step that had not been dropped would run within
    // this wait.
    while (waited.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (std::size_t i = made; i < calls.size(); ++i)
        EXPECT_NE(calls[i].function(), "Later");
}

TEST_F(ShowctlTest, ClocksHoldsAndTheEnd)
{
    segments({60, 30});
    // Nothing is on air yet, so there is no segment to add time to.
    EXPECT_THROW(rundown.addTime(5), ApiError);
    rundown.next();
    clock += 20000;
    EXPECT_EQ(rundown.segmentRemaining(), 40000);
    rundown.stop();
    // These 10 s fall into the hold and must not appear in any clock. After the 5 s that follow
    // Start, elapsed is 20 + 5 = 25 s.
    clock += 10000;
    EXPECT_EQ(rundown.segmentRemaining(), 40000) << "a hold freezes the clocks";
    EXPECT_EQ(rundown.overUnder(), 0) << "held time is not over time";
    rundown.start();
    clock += 5000;
    EXPECT_EQ(rundown.segmentElapsed(), 25000);
    EXPECT_EQ(rundown.showElapsed(), 25000);
    // Taking 100 s from a 60 s segment stops at -60 s. Planned time is then 0, and with 25 s
    // elapsed the remaining time is -25000 ms.
    rundown.addTime(-100);
    EXPECT_EQ(rundown.addedMs(), -60000) << "planned time never below 0";
    EXPECT_EQ(rundown.segmentRemaining(), -25000);
    EXPECT_EQ(rundown.stateJson()["current"]["state"], "over");
    rundown.next();
    // Added time belongs to one segment and starts from 0 on the next.
    EXPECT_EQ(rundown.addedMs(), 0);
    // The limit itself counts as warning: the new segment has its full 30 s left.
    EXPECT_EQ(rundown.stateJson()["current"]["state"], "warning") << "exactly 30000 ms left";
    EXPECT_STREQ(showctl::remainingColour(30000, false), "#FF9500");
    EXPECT_STREQ(showctl::remainingColour(-1, false), "#FF3B30");
    clock += 30000;
    // Next on the last segment ends the show.
    rundown.next();
    EXPECT_TRUE(rundown.ended());
    EXPECT_FALSE(rundown.running());
    const double elapsed = rundown.showElapsed();
    clock += 5000;
    EXPECT_EQ(rundown.showElapsed(), elapsed) << "the show clock stops at the end";
    EXPECT_EQ(rundown.actualDuration(1), 30000);
    rundown.next();
    EXPECT_TRUE(rundown.ended()) << "a further Next does nothing";
    rundown.start();
    EXPECT_EQ(rundown.liveIndex(), 0) << "Start after the end begins again";
    // A value of -1 means the segment has not been played; the new start clears the 30000 of the
    // first run.
    EXPECT_EQ(rundown.actualDuration(1), -1);
    // A segment is on air again, so the refusal is for the value itself.
    EXPECT_THROW(rundown.addTime(std::numeric_limits<double>::quiet_NaN()), ApiError);
}

TEST_F(ShowctlTest, AutoAdvance)
{
    rundown.edit([](showctl::RundownData& d) {
        Segment a;
        a.duration = 2;
        a.autoAdvance = true;
        Segment open;
        open.duration = 0;
        open.autoAdvance = true;
        d.segments = {a, open, Segment{}};
    });
    rundown.next();
    clock += 1900;
    rundown.tick();
    EXPECT_EQ(rundown.liveIndex(), 0);
    // Together 2000 ms, exactly the planned 2 s: reaching the end is enough, it need not be
    // passed.
    clock += 100;
    rundown.tick();
    EXPECT_EQ(rundown.liveIndex(), 1) << "through \"RundownNext\"";
    // The rundown does not advance on its own but sends the call to the engine; the fixture
    // answers it by calling next().
    EXPECT_EQ(calls.back().function(), "RundownNext");
    clock += 100000;
    rundown.tick();
    EXPECT_EQ(rundown.liveIndex(), 1) << "an open segment never advances";
    EXPECT_EQ(rundown.stateJson()["current"]["state"], "open");
    // The number and the text differ on purpose here: remaining is 0 for an open segment, while
    // the text shows the 100 s elapsed as 01:40.
    EXPECT_EQ(rundown.stateJson()["current"]["remaining"], 0.0);
    EXPECT_EQ(rundown.stateJson()["current"]["remainingText"], "01:40") << "counts up";
    // Selecting the segment on air starts it again from 0. Without that, the 100 s already elapsed
    // would exceed the 30 s added next and the tick would advance at once.
    rundown.selectIndex(1);
    // Added time gives an open segment an end, after which its auto advance works.
    rundown.addTime(30);
    rundown.tick();
    EXPECT_EQ(rundown.liveIndex(), 1);
    clock += 30000;
    rundown.tick();
    EXPECT_EQ(rundown.liveIndex(), 2);
}

TEST_F(ShowctlTest, SelectAndPrevious)
{
    rundown.edit([](showctl::RundownData& d) {
        // The order matters: "Intro talk" stands before "Intro", so " intro " gives index 1 only
        // if a full match wins over an earlier name that merely begins the same way.
        for (const char* name : {"Intro talk", "Intro", "News", "Newsroom"}) {
            Segment s;
            s.name = name;
            d.segments.push_back(s);
        }
    });
    // Numbers count from 1, so "2" gives index 1 and "0" finds nothing. Names ignore case and
    // outer spaces, and a beginning is enough: "NEWSR" finds Newsroom, "new" the first match,
    // News. The 20 digit number is beyond 64 bits and must be reported as not found, not wrap
    // round to some index.
    const struct {
        const char* value;
        int index;
        const char* error;
    } cases[] = {
        {"2", 1, nullptr},         {" intro ", 1, nullptr},  {"NEWSR", 3, nullptr},     {"new", 2, nullptr},
        {"0", -1, "Segment not found: 0"}, {"5", -1, "Segment not found: 5"},
        {"Weather", -1, "Segment not found: Weather"}, {"", -1, "Value = segment number or name"},
        {"99999999999999999999", -1, "Segment not found: 99999999999999999999"},
    };
    for (const auto& c : cases) {
        // Caught by hand because EXPECT_THROW would check the type but not the message.
        if (c.error) {
            try {
                rundown.select(c.value);
                ADD_FAILURE() << c.value << " was taken";
            } catch (const ApiError& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
        } else {
            rundown.select(c.value);
            EXPECT_EQ(rundown.liveIndex(), c.index) << c.value;
        }
    }
    rundown.selectIndex(1);
    rundown.previous();
    EXPECT_EQ(rundown.liveIndex(), 0);
    rundown.previous();
    EXPECT_EQ(rundown.liveIndex(), 0) << "nothing before the first";
    // A second rundown without segments: going on air is refused, while stopping does nothing and
    // does not throw.
    showctl::Rundown empty(env());
    EXPECT_THROW(empty.next(), ApiError);
    EXPECT_THROW(empty.start(), ApiError);
    EXPECT_NO_THROW(empty.stop());
}

TEST_F(ShowctlTest, SnapshotOfARunningShow)
{
    addInput("Cam");
    rundown.edit([](showctl::RundownData& d) {
        d.title = "Evening";
        Segment a;
        a.name = "A";
        a.input = "1";
        a.duration = 3700;
        Segment b;
        b.name = "B";
        b.input = "ghost";
        d.segments = {a, b};
    });
    Json state = rundown.stateJson();
    // Nothing is on air before the start, and the first segment is already reported as next.
    EXPECT_EQ(state["current"], nullptr);
    EXPECT_EQ(state["next"]["number"], 1);
    // An input is shown by number and title, even though the segment refers to it only as "1".
    EXPECT_EQ(state["next"]["input"], "1 Cam");
    // 3700 s plus the default 60 s of the second segment make 3760 s, or 1:02:40.
    EXPECT_EQ(state["plannedTotalText"], "1:02:40");
    EXPECT_EQ(state["segments"][1]["status"], "pending");
    rundown.next();
    clock += 1500;
    state = rundown.stateJson();
    EXPECT_EQ(state["title"], "Evening");
    EXPECT_EQ(state["running"], true);
    EXPECT_EQ(state["index"], 0);
    // At 1.5 s elapsed time is rounded down to 00:01, while the 3698.5 s left are rounded up to
    // 1:01:39, so the two texts still add up to the planned 3700 s.
    EXPECT_EQ(state["current"]["elapsedText"], "00:01");
    EXPECT_EQ(state["current"]["remainingText"], "1:01:39");
    // An input that cannot be resolved keeps its stored text behind a warning sign, so the
    // operator sees it before the segment is due.
    EXPECT_EQ(state["next"]["input"], "⚠ ghost");
    EXPECT_EQ(state["segments"][0]["status"], "onair");
    // The second segment changes from "pending" to "next" once the first is on air.
    EXPECT_EQ(state["segments"][1]["status"], "next");
    EXPECT_EQ(state["segments"][0]["actual"], 1500.0);
    EXPECT_EQ(state["segments"][1]["actual"], -1.0);
    EXPECT_FALSE(state["segments"][0]["start"].get<std::string>().empty());
    EXPECT_EQ(state["overUnderText"], "00:00");
}

}  // namespace
}  // namespace kvn::test
