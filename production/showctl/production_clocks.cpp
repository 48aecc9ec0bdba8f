// The production clocks' settings and readings.
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "production/showctl/lenient_json.h"
#include "model/text.h"
#include "production/showctl/option_lists.h"
#include "production/showctl/production_clocks.h"

#include <QLocale>


#include <algorithm>
#include <cmath>

namespace kvn::showctl {

namespace {

constexpr const char* kKey = "productionClocks";

// The two clocks differ from the start: the second shows the time remaining, the first keeps the
// defaults of ProdClock.
ProdClocks defaults()
{
    ProdClocks clocks;
    clocks[1].type = "Time Remaining";
    return clocks;
}

// Lays the stored values over the defaults, so each key that is missing or of the wrong kind keeps
// its default. Entries go by position: one that isn't an object is skipped without moving the
// next, and those after the second are ignored.
ProdClocks parse(const Json& value)
{
    ProdClocks clocks = defaults();
    if (!value.is_object() || !value.contains("clocks") || !value["clocks"].is_array())
        return clocks;
    const Json& list = value["clocks"];
    const auto text = [](const Json& v) { return v.is_string(); };
    const auto flag = [](const Json& v) { return v.is_boolean(); };
    for (std::size_t i = 0; i < 2 && i < list.size(); ++i) {
        const Json& o = list[i];
        if (!o.is_object())
            continue;
        ProdClock& c = clocks[i];
        readKey(o, "type", c.type, text);
        // Read apart from readKey because it is also limited, at 64 bits before it becomes an int:
        // a stored 30 gives 23.
        if (const auto it = o.find("offset"); it != o.end() && it->is_number_integer())
            c.offset = int(std::clamp<std::int64_t>(it->get<std::int64_t>(), -23, 23));
        readKey(o, "ampm", c.ampm, flag);
        readKey(o, "eventStart", c.eventStart, text);
        readKey(o, "eventEnd", c.eventEnd, text);
        readKey(o, "inverted", c.inverted, flag);
        readKey(o, "precision", c.precision, text);
        readKey(o, "label", c.label, text);
    }
    return clocks;
}

Json clockJson(const ProdClock& c)
{
    return Json{{"type", c.type},       {"offset", c.offset},   {"ampm", c.ampm},
                {"eventStart", c.eventStart}, {"eventEnd", c.eventEnd}, {"inverted", c.inverted},
                {"precision", c.precision}, {"label", c.label}};
}

// Reads the whole settings object, changes it and writes it back, so that saving the clocks keeps
// "size" and saving the size keeps "clocks".
void store(Store& s, const std::function<void(Json&)>& change)
{
    Json value = settingsExt(s, kKey);
    if (!value.is_object())
        value = Json::object();
    change(value);
    setSettingsExt(s, kKey, value);
}

// At least two digits: 7 gives "07", while 123 stays "123", so long spans keep all their hours.
QString two(long long n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Only the user's label is put in capitals; `otherwise` is used as it is, so callers pass it in
// capitals.
QString upperLabel(const ProdClock& clock, const char* otherwise)
{
    return clock.label.empty() ? QString::fromLatin1(otherwise) : QString::fromStdString(clock.label).toUpper();
}

ClockReading eventReading(const ProdClock& clock, const QDateTime& now)
{
    const QDateTime start(now.date(), parseClockTime(clock.eventStart));
    QDateTime end(now.date(), parseClockTime(clock.eventEnd));
    // An end at or before the start is moved to the next day: 22:00 to 01:00 lasts three hours,
    // and equal times make 24 hours.
    if (end <= start)
        end = end.addDays(1);
    const QString base = upperLabel(clock, "EVENT");
    ClockReading r;
    if (now < start) {
        // Countdowns round up and the overrun below rounds down, so a countdown reaches zero at
        // the moment itself and not up to a second early.
        r = {base + QStringLiteral(" · STARTS IN"), formatSpan(double(now.msecsTo(start)), clock.precision, true),
             QColor(QStringLiteral("#FF9F0A")), true};
    } else if (now < end) {
        r = {base + QStringLiteral(" · ENDS IN"), formatSpan(double(now.msecsTo(end)), clock.precision, true),
             QColor(QStringLiteral("#30D158")), true};
    } else {
        r = {base + QStringLiteral(" · OVER"),
             QStringLiteral("+") + formatSpan(double(end.msecsTo(now)), clock.precision, false),
             QColor(QStringLiteral("#FF453A")), true};
    }
    return r;
}

ClockReading outputReading(const Store& store, const ProdClock& clock, const QDateTime& now, bool recording)
{
    const OutputsStatus& status = store.state.outputsStatus;
    const bool running = recording ? status.recording
                                   : std::any_of(status.streaming.begin(), status.streaming.end(),
                                                 [](bool on) { return on; });
    const double since = recording ? status.recordingStart : status.streamingStart;
    // Without a running output or a known start time the span is 0, so an old start time isn't
    // counted on after a stop.
    const double elapsed = running && since > 0 ? double(now.toMSecsSinceEpoch()) - since : 0;
    return {upperLabel(clock, recording ? "REC" : "STREAM"), formatSpan(elapsed, clock.precision, false),
            QColor(QStringLiteral("#FF453A")), running};
}

ClockReading remainingReading(const Store& store, const ProdClock& clock)
{
    const ProductionState& show = store.state;
    const InputState* input = show.active ? store.inputByKey(*show.active) : nullptr;
    // A mark-out point above 0 takes the place of the full duration. With a mark-out at 40000, a
    // duration of 60000 and the position at 15000, 25000 ms remain, which shows in orange.
    const double total = !input ? 0 : input->markOut > 0 ? input->markOut : input->duration;
    ClockReading r;
    r.caption = upperLabel(clock, "REMAINING") + (input ? QStringLiteral(" · %1").arg(input->number) : QString());
    if (input && total > 0) {
        const double remaining = total - input->position;
        r.text = formatSpan(remaining, clock.precision, true);
        r.colour = QColor(remaining <= 10000 ? QStringLiteral("#FF453A")
                                             : remaining <= 30000 ? QStringLiteral("#FF9F0A") : QStringLiteral("#FFFFFF"));
        // A running input stays lit even past its end, where `remaining` is negative and
        // formatSpan shows zero.
        r.lit = input->state == "Running" || remaining > 0;
    } else {
        // No active input, or one without a length, such as a still: zero in white, unlit.
        r.text = formatSpan(0, clock.precision, false);
        r.colour = QColor(QStringLiteral("#FFFFFF"));
        r.lit = false;
    }
    return r;
}

ClockReading clockReading(const ProdClock& clock, const QDateTime& now)
{
    // Added to the full date and time, so an offset that crosses midnight wraps correctly: 23:00
    // with +2 shows 01:00.
    const QDateTime t = now.addSecs(qint64(clock.offset) * 3600);
    const QLocale english(QLocale::English);
    const bool minutes = clock.precision == "Minutes";
    QString text = english.toString(t.time(), minutes ? (clock.ampm ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm"))
                                                      : (clock.ampm ? QStringLiteral("h:mm:ss AP") : QStringLiteral("HH:mm:ss")));
    // Replaces the text made above. With AM/PM the parts are put together by hand, since the
    // tenths belong before the suffix; hour 0 shows as 12 AM and hour 13 as 1 PM. Tenths are cut,
    // not rounded: 987 ms gives 9.
    if (clock.precision == "Fractions") {
        const QTime time = t.time();
        const int tenths = time.msec() / 100;
        if (clock.ampm)
            text = QStringLiteral("%1:%2:%3.%4 %5")
                       .arg(time.hour() % 12 == 0 ? 12 : time.hour() % 12)
                       .arg(two(time.minute()), two(time.second()))
                       .arg(tenths)
                       .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        else
            text = time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(".%1").arg(tenths);
    }
    // Only the plus sign has to be added, as a negative number brings its own: " +2h", " -3h".
    const QString suffix =
        clock.offset == 0 ? QString() : QStringLiteral(" %1%2h").arg(clock.offset > 0 ? "+" : "").arg(clock.offset);
    return {upperLabel(clock, "CLOCK") + suffix, text, QColor(QStringLiteral("#FFFFFF")), true};
}

}  // namespace

ProdClocks loadClocks(const Store& s)
{
    struct Cache {
        bool filled = false;
        Json value;
        ProdClocks clocks;
    };
    static Cache cache;
    const Json value = settingsExt(s, kKey);
    // The stored value is parsed again only when it differs from the last one. `filled` is needed
    // for the first call: a null setting would equal the empty cache value, and clock 2 would miss
    // its "Time Remaining" default.
    if (!cache.filled || value != cache.value) {
        cache.clocks = parse(value);
        cache.value = value;
        cache.filled = true;
    }
    return cache.clocks;
}

// `change` works on a copy, and then both clocks are written back in full. An index out of range
// edits the nearest clock: -1 the first, 5 the second.
void editClock(Store& s, int index, const std::function<void(ProdClock&)>& change)
{
    ProdClocks clocks = loadClocks(s);
    change(clocks[std::size_t(std::clamp(index, 0, 1))]);
    store(s, [&](Json& value) { value["clocks"] = Json::array({clockJson(clocks[0]), clockJson(clocks[1])}); });
}

std::string clocksSize(const Store& s)
{
    const Json value = settingsExt(s, kKey);
    if (!value.is_object() || !value.contains("size") || !value["size"].is_string())
        return "Normal";
    const std::string size = value["size"].get<std::string>();
    // A stored size that isn't in the list reads as "Normal"; setClocksSize stores its text
    // unchecked, so the check is made here.
    return hasRow(clockSizes, size) ? size : "Normal";
}

void setClocksSize(Store& s, const std::string& size)
{
    store(s, [&](Json& value) { value["size"] = size; });
}

// Takes the first format that fits, with or without seconds and a leading zero. Text that fits
// none gives midnight, so the result is a valid time in each case.
QTime parseClockTime(const std::string& text)
{
    const QString value = QString::fromStdString(text);
    for (const char* format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime time = QTime::fromString(value, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return QTime(0, 0);
}

QString formatSpan(double ms, const std::string& precision, bool ceiling)
{
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(ms > 0))
        ms = 0;
    // The limit of one million hours keeps the cast to long long in range, even for infinity.
    ms = std::min(ms, 3.6e12);
    // Rounds once, on the smallest unit shown, and the larger units are split off that count. So
    // 59001 ms rounded up is 60 s and shows 00:01:00, not 00:00:60.
    const auto count = [&](double unit) { return static_cast<long long>(ceiling ? std::ceil(ms / unit) : std::floor(ms / unit)); };
    if (precision == "Fractions") {
        // Counts tenths: 36000 to the hour and 600 to the minute. 3723400 ms is 37234 tenths,
        // shown as 01:02:03.4.
        const long long n = count(100);
        return QStringLiteral("%1:%2:%3.%4").arg(two(n / 36000), two(n / 600 % 60), two(n / 10 % 60)).arg(n % 10);
    }
    if (precision == "Minutes") {
        const long long n = count(60000);
        return QStringLiteral("%1:%2").arg(two(n / 60), two(n % 60));
    }
    const long long n = count(1000);
    return QStringLiteral("%1:%2:%3").arg(two(n / 3600), two(n / 60 % 60), two(n % 60));
}

// Chooses the reading by the clock's type. "Clock" and any unknown text end in the time of day, so
// a stored type from no list still shows something.
ClockReading readClock(const Store& s, const ProdClock& clock, const QDateTime& now)
{
    if (clock.type == "Event")
        return eventReading(clock, now);
    if (clock.type == "Recording" || clock.type == "Streaming")
        return outputReading(s, clock, now, clock.type == "Recording");
    if (clock.type == "Time Remaining")
        return remainingReading(s, clock);
    return clockReading(clock, now);
}

}  // namespace kvn::showctl
