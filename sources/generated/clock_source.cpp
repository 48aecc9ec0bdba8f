// The Clock's source: its run state derived on demand from a base value, a
// steady anchor time and the mode, the handling of zero, and the state kept
// in the input's own params so that it survives presets and restarts.
#include "app/engine_host.h"
#include "model/api_error.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/generated/clock.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDateTime>
#include <QPainter>
#include <QTime>

#include <chrono>
#include <cmath>
#include <limits>

namespace kvn::gen {
namespace {

// Marks that CountdownTo has no earlier reading to compare with. NaN is unequal even to itself, so
// it must be tested with std::isnan and not with ==.
constexpr double kNoRemaining = std::numeric_limits<double>::quiet_NaN();

// The order must match the list from clockModes(), because clockModeOf casts a list index straight
// to this enum: index 2 becomes Countdown.
enum class ClockMode { TimeOfDay, CountdownTo, Countdown, Stopwatch, TimeSince };

ClockMode clockModeOf(const Params& params)
{
    const int index = int(clockModes().indexOf(QString::fromStdString(paramText(params, "mode", "Time of Day"))));
    // indexOf gives -1 for a text that is not in the list, and such a clock runs as Time of Day.
    return index < 0 ? ClockMode::TimeOfDay : ClockMode(index);
}

// Only these modes can be started and paused; the others are worked out from the wall clock and a
// parameter.
bool keepsRunState(ClockMode mode) { return mode == ClockMode::Countdown || mode == ClockMode::Stopwatch; }

bool endsNegative(const Params& params)
{
    const std::string end = paramText(params, "end", "Stop at Zero");
    return end == "Count Negative" || end == "Count Negative + Blink";
}

double clockDuration(const Params& params) { return paramNumber(params, "duration", 300); }

// The clock keeps its parameters and run state in its host's show; a clock
// without a host keeps them only in itself.
void patchClock(EngineHost* host, const std::string& key, const Json& patch)
{
    if (host)
        patchParams(host->store(), key, patch, true);
}

QTime clockTarget(const Params& params)
{
    const QTime target =
        QTime::fromString(QString::fromStdString(paramText(params, "target", "20:00:00")), QStringLiteral("HH:mm:ss"));
    // A text that does not parse as HH:mm:ss, such as "25:00:00", falls back to 20:00.
    return target.isValid() ? target : QTime(20, 0);
}

}  // namespace

ClockTime ClockTime::system()
{
    // Elapsed time uses the steady clock, which does not jump when the system time is changed. Its
    // zero point has no meaning outside the current run of the system, so the saved state carries
    // wall-clock milliseconds instead.
    return {[] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
            },
            [] { return QDateTime::currentMSecsSinceEpoch(); }};
}

std::map<std::string, ClockSource*>& clockRegistry()
{
    // The map does not own its sources: each one adds itself in its constructor and removes itself
    // in its destructor. It has no lock of its own, which is why queuePersist posts its lookup to
    // another thread's event loop instead of doing it on the render worker.
    static std::map<std::string, ClockSource*> registry;
    return registry;
}

ClockSource::ClockSource(const InputState& input, EngineHost* host, ClockTime time)
    : GenSource(input, host), time_(std::move(time)), lastRemaining_(kNoRemaining)
{
    const Params params = parseParams(clockSchema(), paramsOf(input));
    const ClockMode mode = clockModeOf(params);
    baseValue_ = mode == ClockMode::Countdown ? clockDuration(params) : 0;
    if (const auto run = params.find("run"); run != params.end() && run->is_object()) {
        running_ = run->value("running", false) && keepsRunState(mode);
        if (const auto value = run->find("value"); value != run->end() && value->is_number())
            baseValue_ = value->get<double>();
        if (running_) {
            const auto epoch = run->find("epoch");
            const double written = epoch != run->end() && epoch->is_number() ? epoch->get<double>() : double(time_.wallMs());
            const double elapsed = (double(time_.wallMs()) - written) / 1000.0;
            // The time since the state was written is made up for here. A running countdown saved
            // at 120 and loaded 30 seconds later resumes at 90, a stopwatch at 150. Without a
            // stored epoch the elapsed time is about zero.
            baseValue_ += mode == ClockMode::Countdown ? -elapsed : elapsed;
        }
    }
    anchorTime_ = time_.steadySeconds();
    countsDown_ = mode == ClockMode::Countdown;
    if (mode == ClockMode::Countdown && baseValue_ <= 0) {
        completed_ = true;  // a zero passed while the clock was not live fires nothing
        // A countdown saved at 20 and loaded 50 seconds later stands at -30. With an end that
        // counts on below zero it keeps running from there; otherwise it is stopped at 0.
        if (!endsNegative(params)) {
            running_ = false;
            baseValue_ = 0;
        }
    }
    clockRegistry()[id] = this;
}

ClockSource::~ClockSource()
{
    // The worker has to stop here because this class's members are already destroyed by the time a
    // base class destructor runs.
    stopWorker();
    auto& registry = clockRegistry();
    // A newer source with the same id may have replaced this entry, so it is erased only if it
    // still points to this object.
    if (const auto found = registry.find(id); found != registry.end() && found->second == this)
        registry.erase(found);
}

Params ClockSource::currentParams() { return parseParams(clockSchema(), paramsSnapshot()); }

double ClockSource::currentValue()
{
    if (!running_)
        return baseValue_;
    const double passed = time_.steadySeconds() - anchorTime_;
    return countsDown_ ? baseValue_ - passed : baseValue_ + passed;
}

bool ClockSource::isRunning()
{
    std::lock_guard lock(stateLock_);
    return running_;
}

void ClockSource::play()
{
    const Params params = currentParams();
    // The mode is checked first because startClock throws in the modes without a run state, and
    // playing the input should not fail for that.
    if (paramBool(params, "linkPlay", false) && keepsRunState(clockModeOf(params)))
        startClock();
}

void ClockSource::pause()
{
    const Params params = currentParams();
    if (paramBool(params, "linkPlay", false) && keepsRunState(clockModeOf(params)))
        pauseClock();
}

void ClockSource::restart() { reset(); }

void ClockSource::startClock()
{
    const Params params = currentParams();
    const ClockMode mode = clockModeOf(params);
    if (!keepsRunState(mode))
        throw ApiError("Start is available in Countdown and Stopwatch mode");
    {
        std::lock_guard lock(stateLock_);
        // Moving the anchor of a running clock without first folding the elapsed time into
        // baseValue_ would lose that time, so a second start changes nothing.
        if (running_)
            return;
        // A countdown brought to zero by ClockAdd while paused has completed_ still false. It is
        // not refilled, and its completion fires on the next live frame after the start.
        if (mode == ClockMode::Countdown && baseValue_ <= 0 && completed_) {
            baseValue_ = clockDuration(params);  // a finished countdown starts again in full
            completed_ = false;
        }
        running_ = true;
        anchorTime_ = time_.steadySeconds();
    }
    // persist takes stateLock_ itself, so the block above must have released it first.
    persist();
}

void ClockSource::pauseClock()
{
    {
        std::lock_guard lock(stateLock_);
        if (!running_)
            return;
        // Must come before running_ is cleared, since currentValue returns the old base for a
        // clock that is not running. A countdown started at 300 and paused after 12 seconds keeps
        // 288.
        baseValue_ = currentValue();
        running_ = false;
        anchorTime_ = time_.steadySeconds();
    }
    persist();
}

void ClockSource::reset()
{
    const Params params = currentParams();
    {
        std::lock_guard lock(stateLock_);
        running_ = false;
        // Clearing this lets the next pass through zero fire the completion again.
        completed_ = false;
        anchorTime_ = time_.steadySeconds();
        zeroTime_ = 0;
        baseValue_ = clockModeOf(params) == ClockMode::Countdown ? clockDuration(params) : 0;
        lastRemaining_ = kNoRemaining;
    }
    persist();
}

void ClockSource::set(double x, const std::string& text)
{
    const Params params = currentParams();
    switch (clockModeOf(params)) {
    case ClockMode::TimeOfDay:
        throw ApiError("ClockSet is not available in Time of Day mode");
    case ClockMode::Countdown: {
        {
            std::lock_guard lock(stateLock_);
            // running_ is left alone, so a running countdown goes on from the new value. Setting
            // zero or less marks it completed, so it fires nothing and the next start refills it
            // from the duration.
            baseValue_ = x;
            anchorTime_ = time_.steadySeconds();
            completed_ = x <= 0;
        }
        patchClock(host(), id, Json{{"duration", std::max(x, 0.0)}});
        break;
    }
    case ClockMode::Stopwatch: {
        std::lock_guard lock(stateLock_);
        baseValue_ = std::max(x, 0.0);
        anchorTime_ = time_.steadySeconds();
        break;
    }
    case ClockMode::CountdownTo: {
        // Wraps any number of seconds into one day, negative ones too: -3600 becomes 82800, which
        // is 23:00:00, and 90000 becomes 3600, which is 01:00:00.
        const double d = std::fmod(std::fmod(x, 86400.0) + 86400.0, 86400.0);
        const QString target = QTime(0, 0).addSecs(int(d)).toString(QStringLiteral("HH:mm:ss"));
        patchClock(host(), id, Json{{"target", target.toStdString()}});
        std::lock_guard lock(stateLock_);
        // Forgets the last reading so that a jump to a target already passed is not taken for the
        // countdown reaching zero.
        lastRemaining_ = kNoRemaining;
        break;
    }
    case ClockMode::TimeSince: {
        QDateTime since = QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
        // Without a valid date the number counts as time already elapsed: 90 puts the start 90
        // seconds before now.
        if (!since.isValid())
            since = QDateTime::fromMSecsSinceEpoch(time_.wallMs() - std::int64_t(x * 1000));
        patchClock(host(), id, Json{{"since", since.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString()}});
        break;
    }
    }
    persist();
}

void ClockSource::add(double x)
{
    const Params params = currentParams();
    const ClockMode mode = clockModeOf(params);
    switch (mode) {
    case ClockMode::TimeOfDay:
        throw ApiError("ClockAdd is not available in Time of Day mode");
    case ClockMode::Countdown:
    case ClockMode::Stopwatch: {
        std::lock_guard lock(stateLock_);
        // The elapsed time is folded in before the anchor moves. A countdown with base 100 that
        // has run 30 seconds and gets 60 more stands at 130.
        baseValue_ = currentValue() + x;
        anchorTime_ = time_.steadySeconds();
        if (mode == ClockMode::Stopwatch)
            baseValue_ = std::max(baseValue_, 0.0);
        else if (baseValue_ > 0)
            completed_ = false;
        break;
    }
    case ClockMode::CountdownTo: {
        // QTime::addSecs wraps at midnight, so 23:59:30 plus 60 gives 00:00:30. The fmod keeps the
        // amount below one day, which fits an int.
        const QTime target = clockTarget(params).addSecs(int(std::lround(std::fmod(x, 86400.0))));
        patchClock(host(), id, Json{{"target", target.toString(QStringLiteral("HH:mm:ss")).toStdString()}});
        std::lock_guard lock(stateLock_);
        lastRemaining_ = kNoRemaining;
        break;
    }
    case ClockMode::TimeSince: {
        QDateTime since = QDateTime::fromString(QString::fromStdString(paramText(params, "since", "")), Qt::ISODate);
        if (!since.isValid())
            since = QDateTime::fromMSecsSinceEpoch(time_.wallMs());
        // More elapsed time means an earlier start, hence the minus sign: adding 60 moves `since`
        // one minute back.
        since = since.addSecs(-std::int64_t(std::llround(x)));
        patchClock(host(), id, Json{{"since", since.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString()}});
        break;
    }
    }
    persist();
}

void ClockSource::applyParams(const Params& oldValues, const Params& newValues)
{
    const Params before = parseParams(clockSchema(), oldValues);
    const Params after = parseParams(clockSchema(), newValues);
    const ClockMode mode = clockModeOf(after);
    bool store = false;
    {
        std::lock_guard lock(stateLock_);
        // Kept as a member because currentValue has no parameters at hand to read the mode from.
        countsDown_ = mode == ClockMode::Countdown;
        if (mode != clockModeOf(before)) {
            running_ = false;
            completed_ = false;
            zeroTime_ = 0;
            baseValue_ = mode == ClockMode::Countdown ? clockDuration(after) : 0;
            anchorTime_ = time_.steadySeconds();
            lastRemaining_ = kNoRemaining;
            store = true;
        } else if (mode == ClockMode::Countdown && clockDuration(after) != clockDuration(before) && !running_ &&
                   std::fabs(baseValue_ - clockDuration(before)) < 1e-6) {
            // With the duration changed from 300 to 600, a paused clock at 300 moves to 600, while
            // one paused at 240 keeps its 240.
            baseValue_ = clockDuration(after);  // still standing at its full old duration
            completed_ = false;
            store = true;
        }
        if (after.value("target", Json()) != before.value("target", Json()) ||
            after.value("timezone", Json()) != before.value("timezone", Json()))
            lastRemaining_ = kNoRemaining;
    }
    // persist writes into the input's own params, so it is called only when the run state was
    // changed here, and after the lock is released.
    if (store)
        persist();
}

// `live` is true for the render path and false for the panel. Only a live call may mark a
// completion, stop the clock at zero or call onCompleted.
ClockDisplay ClockSource::computeDisplay(const Params& params, bool live)
{
    const ClockMode mode = clockModeOf(params);
    if (mode == ClockMode::Countdown) {
        bool fire = false;
        bool running = false;
        double v = 0;
        double sinceZero = 0;
        {
            std::lock_guard lock(stateLock_);
            const double now = time_.steadySeconds();
            v = currentValue();
            if (running_ && v <= 0 && !completed_ && live) {
                completed_ = true;
                // v is zero or negative here, so this goes back to the exact moment: at 1000.2
                // with v at -0.2, zero was passed at 1000.0.
                zeroTime_ = now + v;  // the instant zero was passed
                fire = true;
                if (!endsNegative(params)) {
                    running_ = false;
                    baseValue_ = 0;
                    anchorTime_ = now;
                    v = 0;
                }
            }
            if (v > 0)
                zeroTime_ = 0;
            else if (zeroTime_ == 0)
                zeroTime_ = now;
            sinceZero = v > 0 ? 0 : now - zeroTime_;
            running = running_;
        }
        if (fire) {
            // Called after the lock is released, so a handler may call back into this clock's
            // methods that take it.
            if (onCompleted)
                onCompleted();
            queuePersist();
        }
        ClockDisplay display = countdownDisplay(params, v, clockDuration(params), sinceZero);
        if (!running && v > 0)
            display.blinkOff = false;  // a paused clock never blinks off
        return display;
    }
    if (mode == ClockMode::Stopwatch) {
        double v = 0;
        {
            std::lock_guard lock(stateLock_);
            v = currentValue();
        }
        return stopwatchDisplay(params, std::max(v, 0.0));
    }
    if (mode == ClockMode::CountdownTo) {
        double remaining = 0;
        ClockDisplay display = wallClockDisplay(params, &remaining, time_.wallMs());
        // A panel call returns before lastRemaining_ is touched; otherwise its polling could use
        // up the step past zero and the live path would never see it.
        if (!live)
            return display;
        bool fire = false;
        {
            std::lock_guard lock(stateLock_);
            // Fires only on the step from a positive reading to zero or below: 0.4 followed by
            // -0.1 fires once, and the next reading finds -0.1 stored and does not.
            fire = !std::isnan(lastRemaining_) && lastRemaining_ > 0 && remaining <= 0;
            lastRemaining_ = remaining;
        }
        if (fire && onCompleted)
            onCompleted();
        return display;
    }
    return wallClockDisplay(params, nullptr, time_.wallMs());
}

// Render worker: asks the GUI thread to store the state zero left behind.
void ClockSource::queuePersist()
{
    QObject* context = host() ? host()->context() : QCoreApplication::instance();
    if (!context)
        return;
    // The lambda carries the key and not `this`, because the source may be gone when the queued
    // call runs. The lookup then finds nothing, or the source that took its place.
    QMetaObject::invokeMethod(
        context,
        [key = id] {
            const auto& registry = clockRegistry();
            if (const auto found = registry.find(key); found != registry.end())
                found->second->persist();
        },
        Qt::QueuedConnection);
}

void ClockSource::persist()
{
    Json run;
    PlayState state = PlayState::Paused;
    {
        std::lock_guard lock(stateLock_);
        // Value and epoch are taken together under the lock; the constructor relies on this pair
        // to work out how far a running clock has moved since.
        run = Json{{"running", running_}, {"value", currentValue()}, {"epoch", double(time_.wallMs())}};
        // Running comes before Completed, so a countdown that goes on below zero is still reported
        // as running.
        state = running_ ? PlayState::Running : completed_ ? PlayState::Completed : PlayState::Paused;
    }
    if (EngineHost* engine = host())
        engine->store().patch(
            [&](ProductionState& show) {
                for (InputState& input : show.inputs) {
                    if (input.key != id)
                        continue;
                    if (!input.source.params)
                        input.source.params = JsonValue::emptyObject();
                    input.source.params->editObject()["run"] = run;
                    setPlayState(input, state);
                }
            },
            false);
    requestRedraw();
}

QString ClockSource::panelText()
{
    // Passing false keeps the panel's polling from firing the completion.
    const ClockDisplay display = computeDisplay(currentParams(), false);
    if (display.hidden)
        return QStringLiteral("--");
    QString text = (display.overtime ? QStringLiteral("-") : QString()) + display.timeText;
    if (!display.suffix.isEmpty())
        text += QLatin1Char(' ') + display.suffix;
    return text;
}

bool ClockSource::needsRedraw(const Params& values, double, std::int64_t, bool changed)
{
    const Params params = parseParams(clockSchema(), values);
    // This live call also moves the clock past zero, so completion depends on needsRedraw being
    // called, even for frames that turn out unchanged.
    display_ = computeDisplay(params, true);
    std::string key = clockRedrawKey(params, display_);
    // The key decides whether the picture would differ; `changed` forces a redraw even when it is
    // the same.
    if (!changed && key == lastRedrawKey_)
        return false;
    lastRedrawKey_ = std::move(key);
    return true;
}

bool ClockSource::render(QImage& picture, const Params& values, double, std::int64_t, bool)
{
    QPainter painter(&picture);
    // Draws the display that needsRedraw stored and does not read the time again, so needsRedraw
    // has to run first.
    drawClock(painter, picture.width(), picture.height(), parseParams(clockSchema(), values), display_);
    return true;
}

}  // namespace kvn::gen
