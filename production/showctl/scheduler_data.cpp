// The Scheduler's document, its day and time rules and its texts.
#include "model/secret_fields.h"
#include "model/store.h"
#include "production/showctl/lenient_json.h"
#include "production/showctl/scheduler.h"
#include "production/showctl/showctl.h"

#include <QLocale>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace kvn::showctl {

namespace {

struct RepeatName {
    std::string_view text;
    SchedRepeat repeat;
};
constexpr RepeatName kRepeats[] = {{"Once", SchedRepeat::Once},         {"Daily", SchedRepeat::Daily},
                                   {"Weekdays", SchedRepeat::Weekdays}, {"Weekends", SchedRepeat::Weekends},
                                   {"Days", SchedRepeat::Days}};

constexpr std::array<const char*, 7> kDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

void takeText(const Json& o, const char* key, std::string& field) { readKey(o, key, field, [](const Json& v) { return v.is_string(); }); }

SchedEvent eventFromJson(const Json& value)
{
    SchedEvent e;
    if (!value.is_object())
        return e;
    takeText(value, "id", e.id);
    readKey(value, "enabled", e.enabled, [](const Json& v) { return v.is_boolean(); });
    takeText(value, "time", e.time);
    takeText(value, "repeat", e.repeat);
    takeText(value, "date", e.date);
    if (const auto days = value.find("days"); days != value.end() && days->is_array())
        for (const Json& day : *days)
            if (day.is_number_integer() && day.get<std::int64_t>() >= 1 && day.get<std::int64_t>() <= 7)
                e.days.push_back(int(day.get<std::int64_t>()));
    takeText(value, "function", e.function);
    takeText(value, "input", e.input);
    takeText(value, "value", e.value);
    takeText(value, "note", e.note);
    const auto finite = [](const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
    readKey(value, "lastRun", e.lastRun, finite);
    readKey(value, "lastOccurrence", e.lastOccurrence, finite);
    e.storedBy = storedByOf(value);
    return e;
}

QDate onceDate(const SchedEvent& e) { return QDate::fromString(QString::fromStdString(e.date), QStringLiteral("yyyy-MM-dd")); }

}  // namespace

SchedRepeat repeatOf(const std::string& text)
{
    for (const RepeatName& row : kRepeats)
        if (row.text == text)
            return row.repeat;
    return SchedRepeat::Daily;
}

bool SchedEvent::occursOn(const QDate& day) const
{
    switch (repeatOf(repeat)) {
    case SchedRepeat::Once:
        return onceDate(*this).isValid() && onceDate(*this) == day;
    case SchedRepeat::Weekdays:
        return day.dayOfWeek() <= 5;
    case SchedRepeat::Weekends:
        return day.dayOfWeek() >= 6;
    case SchedRepeat::Days:
        return std::find(days.begin(), days.end(), day.dayOfWeek()) != days.end();
    case SchedRepeat::Daily:
        break;
    }
    return true;
}

SchedulerData schedulerFromJson(const Json& value)
{
    SchedulerData data;
    if (!value.is_object())
        return data;
    readKey(value, "enabled", data.enabled, [](const Json& v) { return v.is_boolean(); });
    if (const auto events = value.find("events"); events != value.end() && events->is_array())
        for (const Json& event : *events)
            data.events.push_back(eventFromJson(event));
    return data;
}

Json schedulerToJson(const SchedulerData& data)
{
    Json events = Json::array();
    for (const SchedEvent& e : data.events) {
        Json event{{"id", e.id},           {"enabled", e.enabled}, {"time", e.time},
                   {"repeat", e.repeat},   {"date", e.date},       {"days", e.days},
                   {"function", e.function}, {"input", e.input},   {"value", e.value},
                   {"note", e.note},       {"lastRun", e.lastRun}, {"lastOccurrence", e.lastOccurrence}};
        putStoredBy(event, e.storedBy);
        events.push_back(std::move(event));
    }
    return Json{{"enabled", data.enabled}, {"events", std::move(events)}};
}

// Read by hand: the clock calls it for every event four times a second.
QTime parseSchedTime(const std::string& text)
{
    const std::string value = QString::fromStdString(text).trimmed().toStdString();
    int fields[3] = {0, 0, 0};
    int count = 0;
    std::size_t pos = 0;
    while (count < 3) {
        const std::size_t start = pos;
        int number = 0;
        // Digits past the second are counted, not added: a long run of them
        // is refused below and must not overflow on the way.
        for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos)
            if (pos - start < 2)
                number = number * 10 + (value[pos] - '0');
        const std::size_t digits = pos - start;
        // Hours take one or two digits, minutes and seconds exactly two.
        if (digits == 0 || digits > 2 || (count > 0 && digits != 2))
            return {};
        fields[count++] = number;
        if (pos == value.size())
            break;
        if (value[pos++] != ':')
            return {};
    }
    if (pos != value.size() || count < 2)
        return {};
    return QTime(fields[0], fields[1], fields[2]);  // invalid beyond 23:59:59
}

QDateTime nextRun(const SchedEvent& event, const QDateTime& now)
{
    const QTime time = parseSchedTime(event.time);
    if (!time.isValid())
        return {};
    if (repeatOf(event.repeat) == SchedRepeat::Once) {
        const QDate day = onceDate(event);
        if (!day.isValid())
            return {};
        const QDateTime run(day, time);
        return run > now ? run : QDateTime();
    }
    for (int k = 0; k <= 7; ++k) {
        const QDate day = now.date().addDays(k);
        if (!event.occursOn(day))
            continue;
        const QDateTime run(day, time);
        if (run > now)
            return run;
    }
    return {};
}

std::string eventLabel(const Store& store, const SchedEvent& e)
{
    if (!e.note.empty())
        return e.note;
    std::string label = e.function.empty() ? "(no function)" : e.function;
    if (!e.input.empty())
        label += " " + inputLabel(store, e.input);
    // The label is shown on the studio clock and to the web: a stream's key
    // stays out of it, as the as-run log keeps it out.
    if (!e.value.empty())
        label += " = " + valueShown(e.function, e.value);
    return label;
}

std::string repeatText(const SchedEvent& e)
{
    const QLocale english(QLocale::English);
    switch (repeatOf(e.repeat)) {
    case SchedRepeat::Once: {
        const QDate day = onceDate(e);
        return "Once " + (day.isValid() ? english.toString(day, QStringLiteral("ddd d MMM yyyy")).toStdString()
                                        : std::string("(no date)"));
    }
    case SchedRepeat::Days: {
        std::string text;
        for (int day = 1; day <= 7; ++day)
            if (std::find(e.days.begin(), e.days.end(), day) != e.days.end())
                text += (text.empty() ? "" : ", ") + std::string(kDayNames[std::size_t(day - 1)]);
        return text.empty() ? "No days" : text;
    }
    default:
        return e.repeat;
    }
}

std::string nextRunText(const QDateTime& when, const QDateTime& now)
{
    if (!when.isValid())
        return "—";
    const QString clock = when.toString(QStringLiteral("HH:mm:ss"));
    if (when.date() == now.date())
        return clock.toStdString();
    if (when.date() == now.date().addDays(1))
        return "Tomorrow " + clock.toStdString();
    return QLocale(QLocale::English).toString(when, QStringLiteral("ddd d MMM HH:mm:ss")).toStdString();
}

std::string countdownText(std::int64_t ms)
{
    const std::int64_t s = std::max<std::int64_t>(ms / 1000, 0);
    char text[48];
    if (s < 86400)
        std::snprintf(text, sizeof text, "%02lld:%02d:%02d", static_cast<long long>(s / 3600), int(s / 60 % 60),
                      int(s % 60));
    else
        std::snprintf(text, sizeof text, "%lldd %02d:%02d:%02d", static_cast<long long>(s / 86400),
                      int(s / 3600 % 24), int(s / 60 % 60), int(s % 60));
    return text;
}

}  // namespace kvn::showctl
