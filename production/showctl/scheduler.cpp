// The Scheduler service: its document in the show, the 250 ms check of the
// clock with a catch-up of at most 60 s, runs by hand and the run log.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/preset_ext.h"
#include "model/presets.h"
#include "model/program_trust.h"
#include "model/store.h"
#include "model/text.h"
#include "production/showctl/rundown_data.h"
#include "production/showctl/scheduler.h"

#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace kvn::showctl {

namespace {

constexpr std::int64_t kCatchUpMs = 60000;
// The longest time between two looks at the clock (a clock set or jumped,
// events edited); a due occurrence nearer than that gets a tick of its own.
constexpr int kTickMs = 250;
constexpr std::int64_t kStartGraceMs = 5000;
constexpr std::size_t kLogLines = 500;
// What the log says of an occurrence held by the show's trust (the open's words).
const std::string& heldText()
{
    static const std::string text = std::string("held: ") + kHeldBecause + " (" + kHowToAllow + ")";
    return text;
}

// Whether `time` may fall into the window between the local times of day
// `from` and `now` on a day that holds the window's start (`fromSide`) or
// its end (`nowSide`): two hours of slack on each side cover any change of
// the clocks.
bool nearWindow(const QTime& time, int from, int now, bool fromSide, bool nowSide)
{
    constexpr int kSlackMs = 2 * 3600 * 1000;
    const int t = time.msecsSinceStartOfDay();
    const int low = fromSide ? from - kSlackMs : -kSlackMs;
    const int high = nowSide ? now + kSlackMs : 86'400'000 + kSlackMs;
    return t >= low && t <= high;
}

Scheduler*& processScheduler()
{
    static Scheduler* scheduler = nullptr;
    return scheduler;
}

}  // namespace

Scheduler::Scheduler(SchedulerEnv env, QObject* parent)
    : QObject(parent), env_(std::move(env)), stored_(std::make_unique<Json>(nullptr))
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Scheduler::tick);
}

Scheduler& Scheduler::instance() { return *processScheduler(); }

Scheduler& Scheduler::install(SchedulerEnv env)
{
    processScheduler() = new Scheduler(std::move(env));  // lives until exit
    return *processScheduler();
}

std::int64_t Scheduler::nowMs() const
{
    return env_.nowMs ? env_.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime Scheduler::now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }

void Scheduler::setClock(std::function<std::int64_t()> nowMs)
{
    env_.nowMs = std::move(nowMs);
    lastCheckMs_ = this->nowMs();  // a jump of the clock fires nothing it skipped
}

bool Scheduler::runFunction(const FunctionCall& call, std::string* error)
{
    return env_.execute && env_.execute(call, Caller{.origin = CallOrigin::Scheduler}, error);
}

void Scheduler::start(Presets* presets)
{
    lastCheckMs_ = nowMs() - kStartGraceMs;
    load();
    if (presets)
        connect(presets, &Presets::loaded, this, &Scheduler::load);
    connect(env_.store, &Store::changed, this, &Scheduler::followStore);
    timer_.start(kTickMs);
}

void Scheduler::load()
{
    const Json stored = presetExt(*env_.store, "scheduler");
    data_ = schedulerFromJson(stored);
    for (SchedEvent& e : data_.events)
        if (e.id.empty())
            e.id = newId();
    *stored_ = stored;
    Q_EMIT dataChanged();
}

void Scheduler::followStore()
{
    if (presetExt(*env_.store, "scheduler") != *stored_)
        load();
}

void Scheduler::update(const std::function<void(SchedulerData&)>& change, bool structural)
{
    change(data_);
    for (SchedEvent& e : data_.events)
        if (e.id.empty())
            e.id = newId();
    *stored_ = schedulerToJson(data_);
    setPresetExt(*env_.store, "scheduler", *stored_, structural);
    Q_EMIT dataChanged();
}

void Scheduler::setEnabled(bool on)
{
    if (data_.enabled == on)
        return;
    update([on](SchedulerData& d) { d.enabled = on; }, true);
}

void Scheduler::runEvent(int index)
{
    if (index < 0 || index >= int(data_.events.size()))
        throw ApiError("Event not found: " + std::to_string(static_cast<long long>(index) + 1));
    fire(data_.events[std::size_t(index)].id, true, 0);
}

void Scheduler::runByValue(const std::string& value)
{
    const std::string text(trimmed(value));
    if (text.empty())
        throw ApiError("Value = event number or note");
    long long number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, fault] = std::from_chars(text.data(), end, number);
    if (stop == end && fault == std::errc()) {
        if (number < 1 || number > (long long)data_.events.size())
            throw ApiError("Event not found: " + std::to_string(number));
        runEvent(int(number - 1));
        return;
    }
    if (stop == end && fault == std::errc::result_out_of_range)
        throw ApiError("Event not found: " + text);
    for (std::size_t i = 0; i < data_.events.size(); ++i) {
        if (equalsIgnoreCase(data_.events[i].note, text)) {
            runEvent(int(i));
            return;
        }
    }
    throw ApiError("Event not found: " + value);
}

void Scheduler::clearLog()
{
    log_.clear();
    Q_EMIT logChanged();
}

SchedNext Scheduler::nextEvent() const
{
    const QDateTime at = now();
    SchedNext next;
    for (std::size_t i = 0; i < data_.events.size(); ++i) {
        const SchedEvent& e = data_.events[i];
        if (!e.enabled || e.function.empty())
            continue;
        const QDateTime run = nextRun(e, at);
        if (run.isValid() && (!next.when.isValid() || run < next.when))
            next = {int(i), run};
    }
    return next;
}

void Scheduler::tick()
{
    runDue();
    if (!timer_.isActive())
        return;  // ticked by hand (tests)
    // A fixed 250 ms tick would run an event up to 250 ms after its time.
    int wait = kTickMs;
    if (data_.enabled)
        if (const SchedNext next = nextEvent(); next.when.isValid())
            wait = int(std::clamp<std::int64_t>(next.when.toMSecsSinceEpoch() - nowMs(), 1, kTickMs));
    timer_.start(wait);
}

void Scheduler::runDue()
{
    const std::int64_t now = nowMs();
    std::int64_t from = lastCheckMs_;
    lastCheckMs_ = now;
    if (!data_.enabled)
        return;
    from = std::max(from, now - kCatchUpMs);
    if (from >= now)
        return;
    const QDateTime fromLocal = QDateTime::fromMSecsSinceEpoch(from);
    const QDateTime nowLocal = QDateTime::fromMSecsSinceEpoch(now);
    const int fromTime = fromLocal.time().msecsSinceStartOfDay();
    const int nowTime = nowLocal.time().msecsSinceStartOfDay();
    std::vector<QDate> days = {fromLocal.date()};
    if (nowLocal.date() != days.front())
        days.push_back(nowLocal.date());
    std::vector<std::pair<std::int64_t, std::string>> due;
    for (const SchedEvent& e : data_.events) {
        const QTime time = parseSchedTime(e.time);
        if (!e.enabled || e.function.empty() || !time.isValid())
            continue;
        for (std::size_t d = 0; d < days.size(); ++d) {
            const QDate& day = days[d];
            // Far from the window in local time of day: not due (the exact
            // instant, daylight saving and all, is made only near it).
            if (!nearWindow(time, fromTime, nowTime, d + 1 < days.size() || days.size() == 1, d > 0 || days.size() == 1))
                continue;
            if (!e.occursOn(day))
                continue;
            const std::int64_t c = QDateTime(day, time).toMSecsSinceEpoch();
            if (from < c && c <= now && c != std::int64_t(e.lastOccurrence))
                due.push_back({c, e.id});
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [c, id] : due) {
        if (env_.store->state.schedulerHeld)
            hold(id);
        else
            fire(id, false, c);
    }
}

void Scheduler::hold(const std::string& id)
{
    const auto found = std::find_if(data_.events.begin(), data_.events.end(), [&](const SchedEvent& e) { return e.id == id; });
    if (found == data_.events.end())
        return;
    SchedLogEntry entry{now(), eventLabel(*env_.store, *found), found->function, false, heldText(), false};
    qInfo("Scheduler: %s %s", entry.label.c_str(), heldText().c_str());
    log_.push_front(std::move(entry));
    if (log_.size() > kLogLines)
        log_.resize(kLogLines);
    Q_EMIT logChanged();
}

void Scheduler::fire(const std::string& id, bool manual, std::int64_t occurrenceMs)
{
    const auto found = std::find_if(data_.events.rbegin(), data_.events.rend(),
                                    [&](const SchedEvent& e) { return e.id == id; });
    if (found == data_.events.rend())
        return;
    const SchedEvent event = *found;
    const double ranAt = double(nowMs());
    update(
        [&](SchedulerData& d) {
            for (SchedEvent& e : d.events) {
                if (e.id != id)
                    continue;
                e.lastRun = ranAt;
                if (!manual)
                    e.lastOccurrence = double(occurrenceMs);
            }
        },
        false);
    bool ok = false;
    std::string error = "No function";
    if (!event.function.empty()) {
        error.clear();
        ok = env_.execute && env_.execute(makeFunctionCall(event.function, event.input, event.value),
                                          storedActionCaller(CallOrigin::Scheduler, event.storedBy), &error);
    }
    SchedLogEntry entry{now(), eventLabel(*env_.store, event), event.function, ok, ok ? std::string() : error, manual};
    qInfo("Scheduler: %s %s%s%s", entry.label.c_str(), ok ? "ran" : "failed: ", ok ? "" : entry.error.c_str(),
          manual ? " (by hand)" : "");
    log_.push_front(std::move(entry));
    if (log_.size() > kLogLines)
        log_.resize(kLogLines);
    Q_EMIT logChanged();
}

}  // namespace kvn::showctl
