// The production clocks: duration texts and every clock type's reading as
// tables at set moments, the settings read leniently, and the feeder
// writing only clock inputs of clock 1 or 2.
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "model/title_state.h"
#include "production/showctl/production_clocks.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace kvn::showctl {
namespace {

// The texts carry no zone, so they are read as local time. The recording's start and the moments
// in the table both come from here, which keeps their differences independent of the machine's
// zone.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs); }

TEST(ShowctlClocks, Spans)
{
    // 61900 ms is 1 min 1.9 s. Rounding down gives 00:01:01 in seconds and 00:01 in minutes;
    // rounding up to whole minutes gives 00:02. Fractions keep one digit, hours run past 99
    // instead of wrapping, and a negative span shows as zero.
    const struct {
        double ms;
        const char* precision;
        bool ceiling;
        const char* text;
    } cases[] = {
        {360000000, "Seconds", false, "100:00:00"}, {-5, "Seconds", true, "00:00:00"}, {61900, "Seconds", false, "00:01:01"},
        {200, "Seconds", true, "00:00:01"},         {61900, "Fractions", false, "00:01:01.9"}, {61900, "Minutes", true, "00:02"},
        {61900, "Minutes", false, "00:01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatSpan(c.ms, c.precision, c.ceiling).toStdString(), c.text) << c.ms << " " << c.precision;
    EXPECT_EQ(parseClockTime("9:05"), QTime(9, 5));
    EXPECT_EQ(parseClockTime("soon"), QTime(0, 0));
}

TEST(ShowctlClocks, Readings)
{
    Store store;
    store.patch(
        [](ProductionState& show) {
            InputState input;
            input.key = "k3";
            input.number = 3;
            // 125000 - 100000 leaves 25 s to play, the 00:00:25 of the Time Remaining row.
            input.duration = 125000;
            input.position = 100000;
            show.inputs = {input};
            show.active = "k3";
            show.outputsStatus.recording = true;
            show.outputsStatus.recordingStart = double(at("2026-06-01T12:00:00.000").toMSecsSinceEpoch());
        },
        true);
    // Starts from ProdClock's defaults and lets the row change only what it is about. The plain
    // Event rows therefore also pin the default times, 9:00 to 10:00.
    const auto clock = [](const char* type, auto&& change) {
        ProdClock c;
        c.type = type;
        change(c);
        return c;
    };
    const auto none = [](ProdClock&) {};
    // Countdowns round up and elapsed times round down: at 08:59:30.5 the event is 29.5 s away and
    // shows 30, while 1.7 s past its end shows +1. An end at or before the start falls on the next
    // day, so 22:00 to 02:00 has 3 h left at 23:00, and 09:00 to 09:00 lasts 24 h. At 01:00 that
    // night event counts towards the coming 22:00, 21 h ahead, not the end of the one begun
    // yesterday.
    const struct {
        ProdClock clock;
        const char* now;
        const char* caption;
        const char* text;
        const char* colour;  // empty: not judged
        bool lit;
    } cases[] = {
        {clock("Clock", [](ProdClock& c) { c.offset = 2; c.ampm = true; c.precision = "Minutes"; }),
         "2026-06-01T23:30:00.000", "CLOCK +2h", "1:30 AM", "#ffffff", true},
        {clock("Clock", [](ProdClock& c) { c.offset = -5; }), "2026-06-01T23:30:00.000", "CLOCK -5h", "18:30:00", "", true},
        {clock("Clock", [](ProdClock& c) { c.precision = "Fractions"; }), "2026-06-01T14:05:09.870", "CLOCK", "14:05:09.8", "", true},
        {clock("Clock", [](ProdClock& c) { c.precision = "Fractions"; c.ampm = true; }), "2026-06-01T14:05:09.870", "CLOCK",
         "2:05:09.8 PM", "", true},
        {clock("Clock", [](ProdClock& c) { c.precision = "Fractions"; c.ampm = true; }), "2026-06-01T00:10:00.000", "CLOCK",
         "12:10:00.0 AM", "", true},
        {clock("Event", none), "2026-06-01T08:59:30.500", "EVENT · STARTS IN", "00:00:30", "#ff9f0a", true},
        {clock("Event", none), "2026-06-01T09:30:00.000", "EVENT · ENDS IN", "00:30:00", "#30d158", true},
        {clock("Event", none), "2026-06-01T10:00:01.700", "EVENT · OVER", "+00:00:01", "#ff453a", true},
        {clock("Event", [](ProdClock& c) { c.eventStart = "22:00:00"; c.eventEnd = "02:00:00"; }),
         "2026-06-01T23:00:00.000", "EVENT · ENDS IN", "03:00:00", "", true},
        {clock("Event", [](ProdClock& c) { c.eventStart = "22:00:00"; c.eventEnd = "02:00:00"; }),
         "2026-06-01T01:00:00.000", "EVENT · STARTS IN", "21:00:00", "", true},
        {clock("Event", [](ProdClock& c) { c.label = "keynote"; c.eventEnd = "09:00"; }), "2026-06-01T09:00:00.000",
         "KEYNOTE · ENDS IN", "24:00:00", "", true},
        {clock("Recording", none), "2026-06-01T12:01:01.900", "REC", "00:01:01", "#ff453a", true},
        {clock("Streaming", none), "2026-06-01T12:01:01.900", "STREAM", "00:00:00", "", false},
        {clock("Time Remaining", none), "2026-06-01T12:00:00.000", "REMAINING · 3", "00:00:25", "#ff9f0a", true},
    };
    for (const auto& c : cases) {
        const ClockReading r = readClock(store, c.clock, at(c.now));
        EXPECT_EQ(r.caption.toStdString(), c.caption) << c.clock.type << " at " << c.now;
        EXPECT_EQ(r.text.toStdString(), c.text) << c.clock.type << " at " << c.now;
        if (*c.colour) {
            EXPECT_EQ(r.colour.name().toStdString(), c.colour) << c.clock.type << " at " << c.now;
        }
        EXPECT_EQ(r.lit, c.lit) << c.clock.type << " at " << c.now;
    }
    // Now 9.5 s remain, which turns the orange of 25 s into red. The null time does no harm, since
    // this type reads the input's position and not the time of day.
    store.state.inputs[0].position = 115500;
    EXPECT_EQ(readClock(store, clock("Time Remaining", none), QDateTime()).colour.name(), "#ff453a");
    // With a mark-out the countdown ends there: 60000 - 30000 is 30 s, not the 95 s left to the
    // end of the file.
    store.state.inputs[0].markOut = 60000;
    store.state.inputs[0].position = 30000;
    EXPECT_EQ(readClock(store, clock("Time Remaining", none), QDateTime()).text, "00:00:30") << "to the mark-out";
    store.state.active.reset();
    const ClockReading idle = readClock(store, clock("Time Remaining", none), QDateTime());
    EXPECT_EQ(idle.caption, "REMAINING");
    EXPECT_FALSE(idle.lit);
}

TEST(ShowctlClocks, SettingsAndFeeder)
{
    Store store;
    EXPECT_EQ(loadClocks(store)[0].type, "Clock");
    EXPECT_EQ(loadClocks(store)[1].type, "Time Remaining");
    // Each bad value falls back alone: an offset that is no number becomes 0 and an unknown size
    // Normal, while the valid type beside them is kept.
    setSettingsExt(store, "productionClocks", Json{{"clocks", Json::array({Json{{"type", "Event"}, {"offset", "x"}}})}, {"size", "Huge"}});
    EXPECT_EQ(loadClocks(store)[0].type, "Event");
    EXPECT_EQ(loadClocks(store)[0].offset, 0);
    EXPECT_EQ(loadClocks(store)[1].type, "Time Remaining") << "one element sets clock 1 only";
    EXPECT_EQ(clocksSize(store), "Normal");
    setClocksSize(store, "Large");
    // The stored list still has one element, so writing clock 2 must extend it without losing
    // clock 1's type or the size.
    editClock(store, 1, [](ProdClock& c) { c.type = "Clock"; c.precision = "Fractions"; });
    EXPECT_EQ(clocksSize(store), "Large") << "writing one key keeps the others";
    EXPECT_EQ(loadClocks(store)[0].type, "Event");
    EXPECT_EQ(loadClocks(store)[1].precision, "Fractions");

    store.patch(
        [](ProductionState& show) {
            show.inputs.clear();
            // Only the first value is a whole number from 1 to 2. The others are a string, a
            // fraction, a negative and a number past the last clock, and their fields must keep
            // "old".
            for (const Json& value : {Json(2), Json("1"), Json(2.5), Json(-1), Json(3)}) {
                InputState input;
                input.key = "k" + std::to_string(show.inputs.size());
                input.source.params = JsonValue(Json{{"productionClock", value}});
                input.gt = TitleState{};
                TitleField field;
                field.name = "Time.Text";
                field.value = "old";
                input.gt->fields.push_back(field);
                show.inputs.push_back(input);
            }
        },
        true);
    const int revision = int(store.revision());
    // The feeder gets its time from a function, so a fixed moment gives a fixed text. Clock 2, set
    // to Fractions above, would read 14:05:09.8 on a display but is fed as 14:05:09.
    InputFeeder feeder(store, [] { return at("2026-06-01T14:05:09.870"); });
    feeder.tick();
    std::vector<std::string> values;
    for (const InputState& input : store.state.inputs)
        values.push_back(input.gt->fields[0].value);
    EXPECT_EQ(values, (std::vector<std::string>{"14:05:09", "old", "old", "old", "old"}))
        << "whole seconds for Fractions; only the whole numbers 1 and 2 feed";
    // The feeder's writes must leave the revision alone, although the field did change.
    EXPECT_EQ(int(store.revision()), revision) << "a non-structural patch";
}

}  // namespace
}  // namespace kvn::showctl
