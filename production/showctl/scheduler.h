#pragma once
// The Scheduler: named function calls at times of day (once, daily, on
// weekdays, at weekends or on chosen days), kept in the show's ext
// "scheduler", checked four times a second, with a run log of the last 500
// runs. GUI thread only.
#include "model/json.h"
#include "model/stored_by.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTime>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {
class Presets;
class Store;
struct FunctionCall;
}  // namespace kvn

namespace kvn::showctl {

// How an event repeats; a stored text that is none of these reads as Daily.
enum class SchedRepeat { Once, Daily, Weekdays, Weekends, Days };
SchedRepeat repeatOf(const std::string& text);

struct SchedEvent {
    std::string id;
    bool enabled = true;
    std::string time = "12:00:00";  // local time of day
    std::string repeat = "Daily";   // "Once", "Daily", "Weekdays", "Weekends", "Days"
    std::string date;               // "yyyy-MM-dd", for Once
    std::vector<int> days;          // ISO week days 1 (Monday) to 7, for Days
    std::string function;
    std::string input;
    std::string value;
    std::string note;
    double lastRun = 0;         // ms since the epoch; 0: never
    double lastOccurrence = 0;  // the occurrence that last fired by the clock
    // Who from past this user stored it (a show opened at a caller's
    // request, another account's file); its call runs as them.
    StoredBy storedBy;

    bool occursOn(const QDate& date) const;
    bool operator==(const SchedEvent&) const = default;
};

struct SchedulerData {
    bool enabled = true;
    std::vector<SchedEvent> events;

    bool operator==(const SchedulerData&) const = default;
};

SchedulerData schedulerFromJson(const Json& value);  // lenient, never throws
Json schedulerToJson(const SchedulerData& data);

struct SchedLogEntry {
    QDateTime time;
    std::string label;
    std::string function;
    bool ok = false;
    std::string error;  // "No function" for an event without one
    bool manual = false;
};

struct SchedNext {
    int index = -1;
    QDateTime when;  // invalid when there is none
};

// "HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"; invalid otherwise.
QTime parseSchedTime(const std::string& text);
// The first run strictly after `now`, within today and the seven days after.
QDateTime nextRun(const SchedEvent& event, const QDateTime& now);
// The note, else the call: function, input label, " = " value.
std::string eventLabel(const Store& store, const SchedEvent& event);
std::string repeatText(const SchedEvent& event);
std::string nextRunText(const QDateTime& when, const QDateTime& now);
std::string countdownText(std::int64_t ms);

// What the Scheduler uses of the program; the clock is injectable.
struct SchedulerEnv {
    Store* store = nullptr;
    // The call as `caller`: an event's storer's, model/stored_by.h.
    std::function<bool(const FunctionCall& call, const Caller& caller, std::string* error)> execute;
    std::function<std::int64_t()> nowMs;  // ms since the epoch; the system clock when empty
};

class Scheduler : public QObject {
    Q_OBJECT

public:
    explicit Scheduler(SchedulerEnv env, QObject* parent = nullptr);

    // The process Scheduler, made by the show-control module's init (install).
    static Scheduler& instance();
    static Scheduler& install(SchedulerEnv env);

    // Loads, follows preset loads and store changes, and ticks every 250 ms;
    // the last five seconds before the start are still due.
    void start(Presets* presets);
    void load();
    void followStore();
    // The only way the document changes.
    void update(const std::function<void(SchedulerData&)>& change, bool structural);
    void setEnabled(bool on);
    // By hand, also when disabled; kvn::ApiError "Event not found: n".
    void runEvent(int index);
    // "SchedulerRunEvent": a 1-based number or a note (case ignored).
    void runByValue(const std::string& value);
    void clearLog();
    SchedNext nextEvent() const;
    // Examines the occurrences since the last tick (at most the last 60 s)
    // and runs the due ones in time order (a show from elsewhere whose
    // events are held logs them instead); a started Scheduler ticks again
    // at the next occurrence's time when that is nearer than 250 ms.
    void tick();

    // The call through the program (the window's on/off button).
    bool runFunction(const FunctionCall& call, std::string* error);
    // The Scheduler's clock: the injected one, else the system's.
    std::int64_t nowMs() const;
    QDateTime now() const;
    // Replaces the injected clock (a test hook); empty: the system's.
    void setClock(std::function<std::int64_t()> nowMs);

    const SchedulerData& data() const { return data_; }
    const std::deque<SchedLogEntry>& log() const { return log_; }

Q_SIGNALS:
    void dataChanged();
    void logChanged();

private:
    void runDue();
    // An occurrence of a held show's event (model/program_trust.h): logged, not run.
    void hold(const std::string& id);
    void fire(const std::string& id, bool manual, std::int64_t occurrenceMs);

    SchedulerEnv env_;
    SchedulerData data_;
    std::unique_ptr<Json> stored_;
    std::int64_t lastCheckMs_ = 0;
    std::deque<SchedLogEntry> log_;
    QTimer timer_;
};

}  // namespace kvn::showctl
