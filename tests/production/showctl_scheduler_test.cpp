// The Scheduler on a clock the test sets, in Berlin time: times and next
// runs as tables (month ends, daylight saving), the tick's catch-up and its
// guard against firing one occurrence twice, runs by hand and the log.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/store.h"
#include "production/showctl/scheduler.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace kvn::showctl {
namespace {

// Local time is Europe/Berlin for the suite (ctest pins UTC).
class BerlinTime : public ::testing::Test {
protected:
    // tzset() makes the C library read the changed variable. It happens in the base class
    // constructor, so the clock and Scheduler of the derived fixture are built in Berlin time
    // already.
    BerlinTime()
    {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    // Goes back to the suite's UTC, so that tests run later in the same process don't inherit
    // Berlin time.
    ~BerlinTime() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // The texts carry no offset, so they are read as local time, which is Berlin's while the
    // fixture lives.
    static QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }
};

using SchedulerTexts = BerlinTime;

TEST_F(SchedulerTexts, TimesAndNextRuns)
{
    // One digit for the hour, missing seconds and spaces around the time are accepted. The bad
    // ones below are out of range, not numbers, empty, without minutes or too long.
    EXPECT_EQ(parseSchedTime("9:05"), QTime(9, 5));
    EXPECT_EQ(parseSchedTime(" 23:59:59 "), QTime(23, 59, 59));
    for (const char* bad : {"25:00", "12:60", "noon", "", "12", "21:00:0777777777777777777777777777770"})
        EXPECT_FALSE(parseSchedTime(bad).isValid()) << bad;

    // Days count from 1 for Monday to 7 for Sunday, in any order: {6, 1} asked on a Thursday gives
    // Saturday 2 January, across the year's end.
    const struct {
        const char* repeat;
        const char* date;
        std::vector<int> days;
        const char* time;
        const char* now;
        const char* next;  // empty: none
    } cases[] = {
        {"Daily", "", {}, "12:00:00", "2026-01-31T12:00:00", "2026-02-01T12:00:00"},
        {"Daily", "", {}, "12:00:00", "2026-01-31T11:59:59", "2026-01-31T12:00:00"},
        {"Weekdays", "", {}, "08:00", "2026-02-27T09:00:00", "2026-03-02T08:00:00"},  // Friday → Monday
        {"Weekends", "", {}, "08:00", "2026-02-25T09:00:00", "2026-02-28T08:00:00"},
        {"Days", "", {6, 1}, "10:00", "2026-12-31T10:00:00", "2027-01-02T10:00:00"},
        {"Days", "", {}, "10:00", "2026-12-31T09:00:00", ""},
        {"Once", "2026-03-01", {}, "10:00", "2026-02-28T12:00:00", "2026-03-01T10:00:00"},
        {"Once", "2026-03-01", {}, "10:00", "2026-03-01T10:00:00", ""},
        {"Once", "", {}, "10:00", "2026-03-01T09:00:00", ""},
        {"Fortnightly", "", {}, "10:00", "2026-03-01T11:00:00", "2026-03-02T10:00:00"},  // reads as Daily
        {"Daily", "", {}, "25:00", "2026-03-01T11:00:00", ""},
        // Across the spring change: 03:30 of the short night is two hours after 00:30.
        {"Daily", "", {}, "03:30", "2026-03-29T00:30:00", "2026-03-29T03:30:00"},
    };
    for (const auto& c : cases) {
        SchedEvent e;
        e.repeat = c.repeat;
        e.date = c.date;
        e.days = c.days;
        e.time = c.time;
        // The next run lies strictly after now: a daily 12:00:00 asked at 12:00:00 gives tomorrow,
        // asked a second earlier it gives today. A Once event asked at its own time therefore has
        // none left.
        const QDateTime next = nextRun(e, at(c.now));
        // An empty text in the table means that the result must be an invalid QDateTime.
        if (*c.next)
            EXPECT_EQ(next, at(c.next)) << c.repeat << " " << c.time << " after " << c.now;
        else
            EXPECT_FALSE(next.isValid()) << c.repeat << " " << c.time << " after " << c.now;
    }
    // Clocks jump from 02:00 to 03:00 that night, so three hours on the wall are two real ones.
    // This also proves that the zone is in force, since UTC would give three.
    EXPECT_EQ(at("2026-03-29T03:30:00").toMSecsSinceEpoch() - at("2026-03-29T00:30:00").toMSecsSinceEpoch(),
              2 * 3600000);

    SchedEvent days;
    days.repeat = "Days";
    days.days = {6, 1};
    // Listed in the order of the week, not in that of the stored numbers.
    EXPECT_EQ(repeatText(days), "Mon, Sat");
    days.days.clear();
    EXPECT_EQ(repeatText(days), "No days");
    SchedEvent once;
    once.repeat = "Once";
    once.date = "2026-01-05";
    EXPECT_EQ(repeatText(once), "Once Mon 5 Jan 2026");
    // A date that can't be read counts as no date instead of being shown as it is.
    once.date = "soon";
    EXPECT_EQ(repeatText(once), "Once (no date)");
    // Parts of a second are dropped: one millisecond short of a day is still 23:59:59, and a full
    // day adds the "1d". Negative times stop at zero.
    EXPECT_EQ(countdownText(86399999), "23:59:59");
    EXPECT_EQ(countdownText(86400000), "1d 00:00:00");
    EXPECT_EQ(countdownText(-5), "00:00:00");
    EXPECT_EQ(nextRunText(QDateTime(), at("2026-03-01T10:00:00")), "—");
    EXPECT_EQ(nextRunText(at("2026-03-02T08:00:00"), at("2026-03-01T10:00:00")), "Tomorrow 08:00:00");
}

// The Scheduler gets its time and its way to run functions from the two hooks, so a test moves
// `clock`, calls tick() and reads from `ran` what fired and in what order. No real time passes.
class SchedulerClock : public BerlinTime {
protected:
    SchedulerClock()
        : scheduler({.store = &store,
                     .execute = [this](const FunctionCall& call, const Caller& caller, std::string* error) {
                         callers.push_back(caller);
                         // Recorded as "Cut midnight", or as the bare function name without a
                         // trailing space if there is no value.
                         ran.push_back(call.function() + (call.value().empty() ? "" : " " + call.value()));
                         // A function of this name takes the failure path: an error text and
                         // false, as the log is to show it.
                         if (call.function() == "Fails") {
                             *error = "it failed";
                             return false;
                         }
                         return true;
                     },
                     .nowMs = [this] { return clock; }})
    {
    }
    // Jumps without a tick, so the scheduler notices the change only at the next one.
    void set(const char* text) { clock = at(text).toMSecsSinceEpoch(); }
    // Ticks every 250 ms from the clock's time to `text`.
    void runTo(const char* text)
    {
        const std::int64_t end = at(text).toMSecsSinceEpoch();
        while (clock < end) {
            // The last step is shortened so that the clock stops exactly at `end`. If the clock is
            // already there or past it, nothing ticks.
            clock = std::min(clock + 250, end);
            scheduler.tick();
        }
    }
    // Replaces the whole list, and with it what the old events remembered about their last run.
    void events(std::vector<SchedEvent> list)
    {
        scheduler.update([&](SchedulerData& d) { d.events = list; }, true);
    }
    // Leaves `repeat` at the default of SchedEvent, which the tests count on to come round daily.
    static SchedEvent daily(const char* time, const char* value)
    {
        SchedEvent e;
        e.time = time;
        e.function = "Cut";
        e.value = value;
        return e;
    }

    Store store;
    std::int64_t clock = 0;
    std::vector<std::string> ran;
    std::vector<Caller> callers;  // of each call, as the Scheduler ran it
    // Declared last on purpose: it is built after the store and the lists its hooks use, and
    // destroyed before them.
    Scheduler scheduler;
};

TEST_F(SchedulerClock, FiresOnceAcrossMidnightAndClockChanges)
{
    set("2026-06-01T23:59:50");
    scheduler.start(nullptr);
    events({daily("00:00:00", "midnight"), daily("00:10:00", "ten past")});
    // 15 s in 60 ticks, 20 of them after midnight, and still one run.
    runTo("2026-06-02T00:00:05");
    EXPECT_EQ(ran, (std::vector<std::string>{"Cut midnight"}));
    // What is kept is the planned time of the occurrence, not the time of the tick that ran it.
    // That lets the scheduler recognise the occurrence when the clock comes past again.
    EXPECT_EQ(scheduler.data().events[0].lastOccurrence, double(at("2026-06-02T00:00:00").toMSecsSinceEpoch()));

    // Set back 30 min (to 23:30 of the day before): the midnight occurrence
    // already fired; the clock passes it again without a second run.
    runTo("2026-06-02T00:05:00");
    set("2026-06-01T23:35:00");
    // The clock had reached 00:05 before it was set back, so ten past is new and runs while
    // midnight is a repeat.
    runTo("2026-06-02T00:11:00");
    EXPECT_EQ(ran, (std::vector<std::string>{"Cut midnight", "Cut ten past"}));

    // Two hours forward in one step: only the last 60 s are caught up.
    events({daily("01:00:00", "skipped"), daily("02:10:30", "late")});
    set("2026-06-02T02:11:00");
    // The catch-up reaches back from 02:11:00 to 02:10:00: 02:10:30 lies inside, 01:00:00 does
    // not.
    scheduler.tick();
    EXPECT_EQ(ran.back(), "Cut late");
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(SchedulerClock, AHeldShowsEventsAreLoggedNotRunUntilAllowed)
{
    set("2026-06-01T09:59:50");
    scheduler.start(nullptr);
    events({daily("10:00:00", "ten"), daily("10:01:00", "one past")});
    store.state.schedulerHeld = true;  // a preset made elsewhere (model/program_trust.h)
    runTo("2026-06-01T10:00:05");
    EXPECT_TRUE(ran.empty());
    ASSERT_FALSE(scheduler.log().empty());
    EXPECT_FALSE(scheduler.log().front().ok);
    EXPECT_NE(scheduler.log().front().error.find("AllowPresetProcesses"), std::string::npos);
    store.state.schedulerHeld = false;
    // The hold ends at 10:00:05, when "ten" is 5 s old and well within the catch-up of 60 s. It
    // still doesn't run, because an occurrence that was held counts as dealt with.
    runTo("2026-06-01T10:01:05");
    EXPECT_EQ(ran, (std::vector<std::string>{"Cut one past"})) << "allowed: the next one runs, the held one is past";
}

// An event a caller from elsewhere stored runs as them, also once the
// document was written and read back (the show's file); this user's as a
// stored action of this user's.
TEST_F(SchedulerClock, AnEventRunsAsWhoStoredIt)
{
    set("2026-06-01T09:59:50");
    scheduler.start(nullptr);
    SchedEvent lan = daily("10:00:00", "lan");
    // Only this event names who stored it; the other keeps the default and stands for this user's
    // own.
    lan.storedBy = Caller{.origin = CallOrigin::Http, .peer = "10.77.0.2"};
    events({lan, daily("10:00:01", "mine")});
    scheduler.load();  // from the show's ext, as a reopened show has it
    runTo("2026-06-01T10:00:05");
    EXPECT_EQ(ran, (std::vector<std::string>{"Cut lan", "Cut mine"}));
    // Callers are compared whole, in the order of the runs: the first is derived from the one who
    // stored the event, the second has the Scheduler as its origin and nothing else.
    EXPECT_EQ(callers, (std::vector<Caller>{storedActionCaller(CallOrigin::Scheduler, lan.storedBy),
                                            Caller{.origin = CallOrigin::Scheduler}}));
}

TEST_F(SchedulerClock, TheRepeatedHourFiresOnce)
{
    // 2026-10-25: 02:00-03:00 runs twice in Berlin (CEST, then CET).
    set("2026-10-25T01:59:00");
    scheduler.start(nullptr);
    events({daily("02:30:00", "twice-lived hour")});
    const std::int64_t end = at("2026-10-25T04:00:00").toMSecsSinceEpoch();
    // The steps are real milliseconds, so the loop lives through both passes of the hour: 3 h 1
    // min from 01:59 to 04:00, with 02:30 on the wall twice.
    while (clock < end) {
        clock += 250;
        scheduler.tick();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"Cut twice-lived hour"}));
}

TEST_F(SchedulerClock, OrderOffSwitchAndRunsByHand)
{
    set("2026-06-01T11:59:00");
    scheduler.start(nullptr);
    SchedEvent fails = daily("12:00:01", "");
    fails.function = "Fails";
    fails.note = "Broken";
    SchedEvent off = daily("12:00:00", "first");
    off.enabled = false;
    SchedEvent none = daily("12:00:00", "");
    none.function.clear();
    // The list is deliberately not in time order. By number from 1: the failing event, "first",
    // its disabled twin, and one without a function.
    events({fails, daily("12:00:00", "first"), off, none});
    clock = at("2026-06-01T12:00:02").toMSecsSinceEpoch();
    // One tick takes in both due times. The disabled event and the one without a function leave no
    // trace, not even in the log.
    scheduler.tick();
    EXPECT_EQ(ran, (std::vector<std::string>{"Cut first", "Fails"})) << "in time order, one tick";
    ASSERT_EQ(scheduler.log().size(), 2u);
    EXPECT_EQ(scheduler.log()[0].label, "Broken") << "the newest first";
    EXPECT_EQ(scheduler.log()[0].error, "it failed");

    scheduler.setEnabled(false);
    EXPECT_FALSE(scheduler.data().enabled);
    // Numbers count from 1, so "3" is the disabled twin at index 2.
    scheduler.runByValue("3");
    EXPECT_EQ(ran.back(), "Cut first") << "a disabled event runs by hand while the scheduler is off";
    EXPECT_TRUE(scheduler.log()[0].manual);
    // A run by hand doesn't use up an occurrence, so the planned run is still to come.
    EXPECT_EQ(scheduler.data().events[2].lastOccurrence, 0);
    // Text that is no number is looked up among the notes, ignoring case: "broken" finds "Broken".
    scheduler.runByValue("broken");
    EXPECT_EQ(ran.back(), "Fails");
    // Asked for by hand, an event without a function is logged as an error; it doesn't throw like
    // an event that can't be found.
    scheduler.runByValue("4");
    EXPECT_EQ(scheduler.log()[0].error, "No function");
    // Numbers outside 1 to 4 and unknown notes are reported with the value exactly as given,
    // including its trailing space. Blanks alone get the hint on usage instead.
    const struct {
        const char* value;
        const char* error;
    } errors[] = {{"0", "Event not found: 0"}, {"9", "Event not found: 9"}, {"  ", "Value = event number or note"},
                  {"Nothing ", "Event not found: Nothing "}};
    for (const auto& e : errors) {
        try {
            scheduler.runByValue(e.value);
            ADD_FAILURE() << e.value;
        } catch (const ApiError& error) {
            EXPECT_STREQ(error.what(), e.error);
        }
    }
    // More runs than the log holds, which stops at 500 entries.
    for (int i = 0; i < 501; ++i)
        scheduler.runEvent(1);
    EXPECT_EQ(scheduler.log().size(), 500u);

    // Off over an event's time, then on again: it is not caught up.
    events({daily("13:00:00", "while off")});
    clock = at("2026-06-01T12:59:59").toMSecsSinceEpoch();
    scheduler.tick();
    const std::size_t before = ran.size();
    clock += 2000;
    scheduler.tick();
    scheduler.setEnabled(true);
    clock += 250;
    // At 13:00:01.250 the event is just over a second old and within the catch-up. It stays out
    // because the tick made while the scheduler was off already moved past its time.
    scheduler.tick();
    EXPECT_EQ(ran.size(), before);
}

TEST_F(SchedulerClock, LenientDocumentAndNextEvent)
{
    // Each bad field falls back to its default by itself: "yes" is no boolean, 5 is no time, and
    // of the days only 1 and 7 are kept. An entry that is no object becomes a default event and is
    // not dropped, so the events after it keep their numbers.
    const SchedulerData read = schedulerFromJson(Json::parse(
        R"({"enabled": "yes", "events": [7, {"time": 5, "days": [1, 9, "x", 7], "lastRun": "soon", "note": "n"}]})"));
    EXPECT_TRUE(read.enabled);
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[0], SchedEvent{});
    EXPECT_EQ(read.events[1].time, "12:00:00");
    EXPECT_EQ(read.events[1].days, (std::vector<int>{1, 7}));
    EXPECT_EQ(read.events[1].note, "n");
    // Once cleaned up by the reader, the data survives writing and reading unchanged.
    EXPECT_EQ(schedulerFromJson(schedulerToJson(read)), read);

    set("2026-06-01T10:00:00");
    SchedEvent later = daily("18:00", "later");
    SchedEvent sooner = daily("11:00", "sooner");
    SchedEvent disabled = daily("10:30", "disabled");
    disabled.enabled = false;
    events({later, sooner, disabled});
    scheduler.setEnabled(false);
    // The disabled 10:30 would come first but is passed over, and 11:00 wins over 18:00 although
    // it is listed later.
    const SchedNext next = scheduler.nextEvent();
    EXPECT_EQ(next.index, 1) << "also while the scheduler is off";
    EXPECT_EQ(next.when, at("2026-06-01T11:00:00"));
}

}  // namespace
}  // namespace kvn::showctl
