// What the Clock shows at a moment: its option lists and schema, the time
// and date texts, the countdown, stopwatch and wall-clock displays, and the
// redraw key that keeps pictures to one per visible change.
#include "sources/generated/clock.h"

#include <nlohmann/json.hpp>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kvn::gen {
namespace {

// Params hold these names as text, and wallClockDisplay and the schema's rules compare them
// literally. Renaming a mode means changing those comparisons and leaves saved inputs with a name
// that no longer matches.
const QStringList clockModeList{QStringLiteral("Time of Day"), QStringLiteral("Countdown To"), QStringLiteral("Countdown"),
                        QStringLiteral("Stopwatch"), QStringLiteral("Time Since")};
const QStringList clockStyleList{QStringLiteral("Digital"), QStringLiteral("Boxed"),   QStringLiteral("Lower Third"),
                         QStringLiteral("Analog"),  QStringLiteral("Minimal"), QStringLiteral("Progress Ring")};
// countsNegative and countdownDisplay test for these exact texts; a name they do not know behaves
// like "Stop at Zero".
const QStringList clockEndList{QStringLiteral("Stop at Zero"), QStringLiteral("Count Negative"), QStringLiteral("Blink"),
                       QStringLiteral("Count Negative + Blink"), QStringLiteral("Hide")};
const QStringList clockDateFormatList{QStringLiteral("Long"), QStringLiteral("Short"), QStringLiteral("Numeric"),
                              QStringLiteral("ISO"), QStringLiteral("US")};
const QStringList clockWeightList{QStringLiteral("Auto"),   QStringLiteral("Light"), QStringLiteral("Regular"),
                          QStringLiteral("Medium"), QStringLiteral("Bold"),  QStringLiteral("Black")};
const QStringList clockBarList{QStringLiteral("None"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Up"),
                       QStringLiteral("Down")};
const QStringList clockEdgeList{QStringLiteral("Bottom / Right"), QStringLiteral("Top / Left")};

// Fixed offsets besides the whole hours, in minutes.
constexpr int kOddOffsets[] = {-570, -210, 210, 270, 330, 345, 390, 525, 570, 630, 765};

std::string clockText(const Params& params, const char* key, const char* fallback) { return paramText(params, key, fallback); }

// The two endings that keep counting past zero; countdownDisplay gives the others a text fixed at
// zero.
bool countsNegative(const std::string& end) { return end == "Count Negative" || end == "Count Negative + Blink"; }

// A floating remainder with the sign of the divisor's absolute value (0..m).
double positiveMod(double x, double m) { return std::fmod(std::fmod(x, m) + m, m); }

// A "UTC+05:45" text as minutes east of UTC; none for local time.
std::optional<int> zoneOffset(const std::string& zone)
{
    // No value stands for the machine's local zone, which is different from an offset of 0.
    if (zone.empty() || zone == "Local")
        return std::nullopt;
    if (zone == "UTC" || zone == "GMT")
        return 0;
    char sign = 0;
    int hours = 0;
    int minutes = 0;
    // "UTC+05:45" reads as '+', 5 and 45 and gives 345; "UTC-09:30" gives -570. The sign is read
    // as a character of its own so that it covers the minutes as well as the hours.
    const int read = std::sscanf(zone.c_str(), "UTC%c%d:%d", &sign, &hours, &minutes);
    // Sign and hours are the least that counts as an offset. Other text falls back to local time,
    // while "UTC+14" without minutes is accepted as 840.
    if (read < 2)
        return std::nullopt;
    const int offset = hours * 60 + (read >= 3 ? minutes : 0);
    return sign == '-' ? -offset : offset;
}

// Wall time now in the clock's zone.
QDateTime zonedNow(const Params& params, std::int64_t nowMs)
{
    // The instant itself is shifted and then labelled UTC, so date() and time() read as the zone's
    // wall clock. The result is good for those readings only: its milliseconds since 1970 are off
    // by the offset, so elapsed time must be taken from nowMs.
    if (const std::optional<int> offset = zoneOffset(clockText(params, "timezone", "Local")))
        return QDateTime::fromMSecsSinceEpoch(nowMs + std::int64_t(*offset) * 60000, Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(nowMs);
}

void addFlag(std::string& key, bool set, char letter)
{
    if (set)
        key += letter;
}

}  // namespace

const QStringList& clockModes() { return clockModeList; }
const QStringList& clockStyles() { return clockStyleList; }
const QStringList& clockEnds() { return clockEndList; }
const QStringList& clockDateFormats() { return clockDateFormatList; }
const QStringList& clockWeights() { return clockWeightList; }
const QStringList& clockBars() { return clockBarList; }
const QStringList& clockBarEdges() { return clockEdgeList; }

QStringList timeZoneChoices()
{
    // Eleven odd offsets and the 26 whole hours from -12 to +14 without 0 are sorted together;
    // zero is left out because "UTC" already stands for it.
    std::vector<int> offsets(std::begin(kOddOffsets), std::end(kOddOffsets));
    for (int hour = -12; hour <= 14; ++hour)
        if (hour != 0)
            offsets.push_back(hour * 60);
    std::sort(offsets.begin(), offsets.end());
    QStringList choices{QStringLiteral("Local"), QStringLiteral("UTC")};
    for (const int offset : offsets) {
        // The sign comes from the whole offset and the digits from its absolute value: -570 gives
        // '-', 9 and 30, so "UTC-09:30". zoneOffset reads this form back, so the two must change
        // together.
        choices << QStringLiteral("UTC%1%2:%3")
                       .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                       .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                       .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    }
    return choices;
}

// The text is cut from a whole number of display steps, so that a rounding carry reaches the
// minutes, hours and days. Countdowns pass roundUp: 59.2 seconds shown in whole seconds become 60
// and read "01:00", where rounding down gives "00:59".
QString clockTimeText(double seconds, bool alwaysHours, bool showSeconds, bool showTenths, bool roundUp)
{
    const double unit = showTenths ? 0.1 : showSeconds ? 1 : 60;
    // The small tolerance absorbs binary fractions: 0.3 / 0.1 comes out just under 3, and a plain
    // floor would show 0.2.
    const double n = roundUp ? std::ceil(seconds / unit - 1e-6) : std::floor(seconds / unit + 1e-6);
    // From here on the arithmetic is in whole tenths. Negative input is clamped to zero, so a
    // caller that wants a minus sign has to add it.
    const long long tenths = std::llround(std::max(n * unit, 0.0) * 10);
    // For 90061 seconds tenths is 900610: 1 day, 25 - 24 = 1 hour, 1501 - 1500 = 1 minute and 1
    // second, shown as "1d 01:01:01".
    const long long days = tenths / 864000;
    const long long hours = tenths / 36000 - days * 24;
    const long long minutes = tenths / 600 - (tenths / 36000) * 60;
    const long long secs = tenths / 10 - (tenths / 600) * 60;
    const auto two = [](long long value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    QString result = days > 0 ? QStringLiteral("%1d ").arg(days) : QString();
    // Without seconds the text is always hours and minutes, whatever alwaysHours says, so a lone
    // "05:00" cannot be read as five minutes and no seconds.
    if (!showSeconds)
        result += two(hours) + QLatin1Char(':') + two(minutes);
    else if (days > 0 || alwaysHours || hours > 0)
        result += two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(secs);
    else
        result += two(minutes) + QLatin1Char(':') + two(secs);
    if (showTenths && showSeconds)
        result += QLatin1Char('.') + QString::number(tenths % 10);
    return result;
}

QString clockDateText(const QDate& date, const QString& format)
{
    // Day and month names follow the application's default locale here and in the long form; the
    // three numeric forms have a fixed pattern.
    if (format == QLatin1String("Short"))
        return QLocale().toString(date, QStringLiteral("ddd d MMM"));
    if (format == QLatin1String("Numeric"))
        return date.toString(QStringLiteral("dd.MM.yyyy"));
    if (format == QLatin1String("ISO"))
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    if (format == QLatin1String("US"))
        return date.toString(QStringLiteral("MM/dd/yyyy"));
    // "Long" and any name not matched above end here.
    return QLocale().toString(date, QStringLiteral("dddd, d MMMM yyyy"));
}

// Used for a countdown on either side of zero. `remaining` turns negative once the target has
// passed, and `sinceZero` is the time since that moment, which only drives the blink rhythm. A
// `span` of 0 or less leaves the progress at -1, so no ring or bar is asked for.
ClockDisplay countdownDisplay(const Params& params, double remaining, double span, double sinceZero)
{
    const bool alwaysHours = paramBool(params, "alwaysHours", false);
    const bool seconds = paramBool(params, "seconds", true);
    const bool tenths = paramBool(params, "tenths", false);
    const std::string end = clockText(params, "end", "Stop at Zero");
    const double warn = paramNumber(params, "warn", 0);
    const double blink = paramNumber(params, "blink", 0);
    ClockDisplay display;
    // Rounding up keeps "00:01" on show until the last second is really over: 0.2 seconds left
    // still read as 1, and zero appears only at zero.
    if (remaining > 0) {
        display.shownSeconds = remaining;
        display.timeText = clockTimeText(remaining, alwaysHours, seconds, tenths, true);
        display.warning = warn > 0 && remaining <= warn;
        display.blinking = blink > 0 && remaining <= blink;
        // The remaining time falls, so each second starts with a high fraction: at 9.7 the face is
        // lit, at 9.3 it is dark.
        if (display.blinking)
            display.blinkOff = std::fmod(remaining, 1.0) < 0.5;
        // More time left than the span shows a full ring: 10800 seconds against a span of 600 is
        // 18, clamped to 1.
        if (span > 0) {
            display.progress = std::clamp(remaining / span, 0.0, 1.0);
            display.progressSpan = span;
        }
        return display;
    }
    display.progress = 0;
    // Zero lies below any threshold, so a warning or blink that is switched on stays on after the
    // end.
    display.warning = warn > 0;
    display.blinking = blink > 0;
    // sinceZero rises, so the test is turned round from the one above zero: lit in the first half
    // of each second, dark in the second half.
    if (end == "Blink" || end == "Count Negative + Blink")
        display.blinkOff = std::fmod(std::max(sinceZero, 0.0), 1.0) >= 0.5;
    // These endings freeze the text at zero. "Hide" fills it in as well and only sets the flag,
    // leaving the hiding to the drawing.
    if (!countsNegative(end)) {
        display.timeText = clockTimeText(0, alwaysHours, seconds, tenths, true);
        display.hidden = end == "Hide";
        return display;
    }
    display.overtime = true;
    display.shownSeconds = -remaining;
    // Overtime rounds down, the mirror of the countdown: 0.4 seconds past zero reads "00:00" and
    // 1.2 reads "00:01". The minus sign is not in the text; the overtime flag stands for it.
    display.timeText = clockTimeText(-remaining, alwaysHours, seconds, tenths, false);
    display.progress = 1;
    return display;
}

ClockDisplay stopwatchDisplay(const Params& params, double seconds)
{
    ClockDisplay display;
    display.shownSeconds = seconds;
    display.timeText = clockTimeText(seconds, paramBool(params, "alwaysHours", false), paramBool(params, "seconds", true),
                                     paramBool(params, "tenths", false), false);
    // The ring goes round once a minute: 75 seconds give 15 / 60 = 0.25. positiveMod keeps a
    // negative value in range too, so -5 gives 55 / 60.
    display.progress = positiveMod(seconds, 60) / 60;
    return display;
}

// The modes that follow the wall clock rather than a run state. A mode that is neither "Countdown
// To" nor "Time Since" is shown as the time of day.
ClockDisplay wallClockDisplay(const Params& params, double* remaining, std::int64_t nowMs)
{
    const std::string mode = clockText(params, "mode", "Time of Day");
    const QDateTime now = zonedNow(params, nowMs);
    if (mode == "Countdown To") {
        // The target must be written as HH:mm:ss; any other text counts down to 20:00.
        QTime target = QTime::fromString(QString::fromStdString(clockText(params, "target", "20:00:00")), QStringLiteral("HH:mm:ss"));
        if (!target.isValid())
            target = QTime(20, 0);
        // Both times are taken as milliseconds since midnight in the clock's zone, so the
        // difference keeps its fraction for tenths and blinking.
        double r = (target.msecsSinceStartOfDay() - now.time().msecsSinceStartOfDay()) / 1000.0;
        // A target more than twelve hours behind is taken as tomorrow's. At 23:50 with a target of
        // 00:10 the difference is -85200, which becomes 1200 seconds to go; at 21:00 with a target
        // of 20:00 it stays at -3600, an hour past zero.
        if (r < -43200)
            r += 86400;
        if (remaining)
            *remaining = r;
        return countdownDisplay(params, r, paramNumber(params, "span", 600), -r);
    }
    const bool alwaysHours = paramBool(params, "alwaysHours", false);
    const bool seconds = paramBool(params, "seconds", true);
    const bool tenths = paramBool(params, "tenths", false);
    ClockDisplay display;
    if (mode == "Time Since") {
        QDateTime since = QDateTime::fromString(QString::fromStdString(clockText(params, "since", "")), Qt::ISODate);
        // The text holds a wall time in the chosen zone but was parsed as local time. It is
        // relabelled as UTC with the same digits and then moved back by the offset: 12:00 in
        // UTC+05:45 becomes 06:15 UTC. With "Local" the parsed value already fits.
        if (const std::optional<int> offset = zoneOffset(clockText(params, "timezone", "Local")); offset && since.isValid()) {
            since.setTimeSpec(Qt::UTC);
            since = since.addSecs(-std::int64_t(*offset) * 60);
        }
        // An unreadable moment counts from now.
        const double t = since.isValid() ? (nowMs - since.toMSecsSinceEpoch()) / 1000.0 : 0.0;
        display.shownSeconds = std::fabs(t);
        // A moment still to come counts down to it, so it rounds up as a countdown does, while
        // elapsed time rounds down.
        display.timeText = clockTimeText(std::fabs(t), alwaysHours, seconds, tenths, t < 0);
        // Here the minus sign is part of the text and overtime stays false, unlike in
        // countdownDisplay.
        if (t < 0)
            display.timeText.prepend(QLatin1Char('-'));
        display.progress = std::fmod(std::fabs(t), 60) / 60;
        return display;
    }
    const QTime time = now.time();
    display.shownSeconds = time.msecsSinceStartOfDay() / 1000.0;
    const bool hour24 = paramBool(params, "hour24", true);
    // The 12-hour form maps 0 to 12, 12 to 12 and 13 to 1, and its hour has no leading zero.
    QString shown = hour24 ? time.toString(QStringLiteral("HH:mm"))
                           : QStringLiteral("%1:%2").arg((time.hour() + 11) % 12 + 1).arg(time.minute(), 2, 10, QLatin1Char('0'));
    // Tenths are nested under seconds, so they never follow the minutes directly; they are cut off
    // and not rounded, 980 ms giving ".9", so the digit cannot run ahead of the seconds.
    if (seconds) {
        shown += time.toString(QStringLiteral(":ss"));
        if (tenths)
            shown += QLatin1Char('.') + QString::number(time.msec() / 100);
    }
    display.timeText = shown;
    if (!hour24)
        display.suffix = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    if (paramBool(params, "date", false))
        display.dateText = clockDateText(now.date(), QString::fromStdString(clockText(params, "dateFormat", "Long")));
    display.progress = std::fmod(display.shownSeconds, 60) / 60;
    return display;
}

// Built on the first call and shared afterwards. Its defaults for mode, target, span, seconds and
// others are repeated as fallbacks where the display functions read the params, so a changed
// default has to be changed in both places.
const Schema& clockSchema()
{
    static const Schema schema = [] {
        const auto modeIn = [](QStringList names) {
            // The names are moved into the returned rule because the rules outlive this builder; a
            // capture by reference would dangle once the schema is made.
            return [names = std::move(names)](const Params& params) {
                return names.contains(QString::fromStdString(paramText(params, "mode", "Time of Day")));
            };
        };
        const auto countdowns = modeIn({QStringLiteral("Countdown"), QStringLiteral("Countdown To")});
        const auto noBar = [](const Params& params) { return paramText(params, "bar", "None") == "None"; };
        const auto styleIs = [](const char* style) {
            // Only the pointer is kept, so styleIs must be given string literals, which live as
            // long as the program.
            return [style](const Params& params) { return paramText(params, "style", "Digital") == style; };
        };
        const QString clock = QStringLiteral("Clock");
        const QString format = QStringLiteral("Format");
        const QString look = QStringLiteral("Appearance");
        const QString bar = QStringLiteral("Bar");
        const QString position = QStringLiteral("Position");
        const QString seconds = QStringLiteral(" s");
        const QString px = QStringLiteral(" px");
        Schema made;
        // Puts the rule on the field added last, so each call must come straight after its own
        // field; a field inserted in between would take the rule instead.
        const auto shown = [&made](std::function<bool(const Params&)> rule) { made.back().visibleIf = std::move(rule); };
        made.push_back(field("mode", QStringLiteral("Mode"), clockModeList, QStringLiteral("Time of Day"), clock));
        made.push_back(field("style", QStringLiteral("Style"), clockStyleList, QStringLiteral("Digital"), clock));
        made.push_back(field("label", QStringLiteral("Label"), QString(), clock,
                             {QString(), QStringLiteral("Starting in"), QStringLiteral("LIVE in"), QStringLiteral("Back in"),
                              QStringLiteral("On air in"), QStringLiteral("Time remaining"), QStringLiteral("Break"),
                              QStringLiteral("Local time"), QStringLiteral("London"), QStringLiteral("New York"),
                              QStringLiteral("Tokyo")},
                             QStringLiteral("optional text above the time")));
        made.emplace_back(FieldKind::Duration, "duration", QStringLiteral("Duration"), JsonValue(Json(300)), clock);
        shown(modeIn({QStringLiteral("Countdown")}));
        made.emplace_back(FieldKind::Time, "target", QStringLiteral("Count down to"), JsonValue(Json("20:00:00")), clock);
        shown(modeIn({QStringLiteral("Countdown To")}));
        made.emplace_back(FieldKind::Duration, "span", QStringLiteral("Ring span"), JsonValue(Json(600)), clock);
        // The span matters where the progress is drawn round a dial, and only for "Countdown To";
        // wallClockDisplay hands it to countdownDisplay as the length of a full ring.
        shown([](const Params& params) {
            const std::string style = paramText(params, "style", "Digital");
            return paramText(params, "mode", "") == "Countdown To" && (style == "Progress Ring" || style == "Analog");
        });
        made.emplace_back(FieldKind::DateTime, "since", QStringLiteral("Since"), JsonValue(Json("2026-01-01T00:00:00")), clock);
        shown(modeIn({QStringLiteral("Time Since")}));
        made.push_back(field("timezone", QStringLiteral("Time zone"), timeZoneChoices(), QStringLiteral("Local"), clock));
        // These are the modes wallClockDisplay works out from the time of day, so a zone has an
        // effect in them; Countdown and Stopwatch measure a duration.
        shown(modeIn({QStringLiteral("Time of Day"), QStringLiteral("Countdown To"), QStringLiteral("Time Since")}));
        made.push_back(field("end", QStringLiteral("At zero"), clockEndList, QStringLiteral("Stop at Zero"), clock));
        shown(countdowns);
        made.push_back(field("warn", QStringLiteral("Warn below"), 0, 0, 86400, 5, 0, seconds, clock));
        shown(countdowns);
        made.push_back(field("blink", QStringLiteral("Blink below"), 0, 0, 86400, 5, 0, seconds, clock));
        shown(countdowns);
        made.push_back(field("linkPlay", QStringLiteral("Start / pause with Play and transitions"), false, clock));
        shown(modeIn({QStringLiteral("Countdown"), QStringLiteral("Stopwatch")}));
        made.push_back(field("hour24", QStringLiteral("24-hour clock"), true, format));
        shown(modeIn({QStringLiteral("Time of Day")}));
        made.push_back(field("seconds", QStringLiteral("Show seconds"), true, format));
        made.push_back(field("tenths", QStringLiteral("Show tenths of a second"), false, format));
        made.push_back(field("alwaysHours", QStringLiteral("Always show hours"), false, format));
        // The time-of-day text always has its hours, so the option would change nothing there.
        shown([](const Params& params) { return paramText(params, "mode", "Time of Day") != "Time of Day"; });
        made.push_back(field("date", QStringLiteral("Show date"), false, format));
        shown(modeIn({QStringLiteral("Time of Day")}));
        made.push_back(field("dateFormat", QStringLiteral("Date format"), clockDateFormatList, QStringLiteral("Long"), format));
        shown([](const Params& params) {
            return paramText(params, "mode", "Time of Day") == "Time of Day" && paramBool(params, "date", false);
        });
        made.push_back(field("numerals", QStringLiteral("Numerals on the dial"), true, format));
        shown(styleIs("Analog"));
        made.push_back(field("smooth", QStringLiteral("Smooth sweep second hand"), true, format));
        shown(styleIs("Analog"));
        made.push_back(field("readout", QStringLiteral("Digital readout on the dial"), false, format));
        shown(styleIs("Analog"));
        made.emplace_back(FieldKind::Font, "font", QStringLiteral("Font"), JsonValue(Json("Arial")), look);
        made.push_back(field("weight", QStringLiteral("Weight"), clockWeightList, QStringLiteral("Auto"), look));
        made.push_back(field("size", QStringLiteral("Size"), 120, 24, 400, 1, 0, look));
        made.push_back(field("textColour", QStringLiteral("Text"), QStringLiteral("#FFFFFF"), look));
        made.push_back(field("accent", QStringLiteral("Accent"), QStringLiteral("#00A8FF"), look));
        made.push_back(field("box", QStringLiteral("Box / dial"), QStringLiteral("#D90F1318"), look));
        made.push_back(field("background", QStringLiteral("Background"), QStringLiteral("#00000000"), look));
        made.push_back(field("warnColour", QStringLiteral("Warning"), QStringLiteral("#FFB300"), look));
        // The colour is offered only once a threshold above 0 is set, matching countdownDisplay,
        // which never raises the warning flag at 0.
        shown([countdowns](const Params& params) { return countdowns(params) && paramNumber(params, "warn", 0) > 0; });
        made.push_back(field("blinkColour", QStringLiteral("Blinking"), QStringLiteral("#FF3B30"), look));
        shown([countdowns](const Params& params) { return countdowns(params) && paramNumber(params, "blink", 0) > 0; });
        made.push_back(field("overColour", QStringLiteral("Overtime"), QStringLiteral("#FF3B30"), look));
        shown(countdowns);
        made.push_back(field("shadow", QStringLiteral("Drop shadow"), true, look));
        made.push_back(field("bar", QStringLiteral("Progress bar"), clockBarList, QStringLiteral("None"), bar));
        const auto withBar = [noBar](const Params& params) { return !noBar(params); };
        made.push_back(field("barReverse", QStringLiteral("Reverse (fills up instead of emptying)"), false, bar));
        shown(withBar);
        made.push_back(field("barEdge", QStringLiteral("Edge"), clockEdgeList, QStringLiteral("Bottom / Right"), bar));
        shown(withBar);
        made.push_back(field("barSize", QStringLiteral("Thickness"), 24, 2, 400, 1, 0, px, bar));
        shown(withBar);
        made.push_back(field("barMargin", QStringLiteral("Distance from the edge"), 40, 0, 500, 5, 0, px, bar));
        shown(withBar);
        made.push_back(field("barSeconds", QStringLiteral("Second segments in the last minute"), true, bar));
        shown([withBar, countdowns](const Params& params) { return withBar(params) && countdowns(params); });
        made.push_back(field("barColour", QStringLiteral("Bar"), QStringLiteral("#00A8FF"), bar));
        shown(withBar);
        made.push_back(field("barTrack", QStringLiteral("Bar track"), QStringLiteral("#55000000"), bar));
        shown(withBar);
        made.push_back(field("anchor", QStringLiteral("Position"), positionList(), QStringLiteral("Center"), position));
        made.push_back(field("offsetX", QStringLiteral("Offset X"), 0, -1920, 1920, 5, 0, px, position));
        made.push_back(field("offsetY", QStringLiteral("Offset Y"), 0, -1080, 1080, 5, 0, px, position));
        made.push_back(field("margin", QStringLiteral("Margin"), 60, 0, 500, 5, 0, px, position));
        return made;
    }();
    return schema;
}

// Joins what decides the look of the picture into one text to compare with the previous one. A new
// ClockDisplay field or other input that changes the drawing must be added here, or the change
// stays off screen until something else alters the key.
std::string clockRedrawKey(const Params& params, const ClockDisplay& display)
{
    // The whole params go in, so an edit to any setting forces a redraw even when the time text is
    // the same.
    std::string key = dumpJson(params);
    key += '|';
    key += display.timeText.toStdString();
    key += display.suffix.toStdString();
    key += display.dateText.toStdString();
    // Each flag needs a letter of its own, or two different states could give the same key;
    // blinking is 'l' because 'b' marks the dark half.
    addFlag(key, display.overtime, 'o');
    addFlag(key, display.warning, 'w');
    addFlag(key, display.blinking, 'l');
    addFlag(key, display.hidden, 'h');
    addFlag(key, display.blinkOff, 'b');
    const std::string style = clockText(params, "style", "Digital");
    // These two styles move between changes of the text, so their positions count as well. For the
    // other styles a change of progress alone does not alter the key.
    if (style == "Progress Ring" || style == "Analog") {
        key += '|' + std::to_string(std::lround(display.progress * 2000));
        // Rounding limits the redraws: the hands count in steps of 1/20 second, so 12.34 seconds
        // become 247 and the key changes at most about 20 times a second from them.
        key += '|' + std::to_string(std::lround(display.shownSeconds * 20));
    }
    return key;
}

}  // namespace kvn::gen
