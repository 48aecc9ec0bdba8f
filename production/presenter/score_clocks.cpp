// The scoreboards' clocks: values computed from a base and a start instant,
// written into the record as base value plus wall-clock start on every
// clock event.
#include "production/presenter/score_clocks.h"

#include "model/store.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>

namespace kvn::presenter {

namespace {

double steadyNow()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double wallNow() { return double(QDateTime::currentMSecsSinceEpoch()); }

// Atomic because nowMs may be called on any thread while these are replaced.
std::atomic<double (*)()> steadySource{&steadyNow};
std::atomic<double (*)()> wallSource{&wallNow};

// The limit of a counting-up clock in the record's period.
double limitOf(const ScoreParams& params)
{
    return sportPreset(params).stopAtPeriodEnd ? periodEnd(params, params.period) : -1;
}

// Wraps to 0, since adding to INT_MAX would overflow. Revisions are compared only for being
// different, so their order does not matter.
int nextRev(int rev) { return rev == INT_MAX ? 0 : rev + 1; }

}  // namespace

double nowMs()
{
    // The origin of the source in use when first asked; a test's source
    // installed before the first reading counts from its own origin.
    static const double origin = steadySource.load()();
    return steadySource.load()() - origin;
}

// Takes the age of `t` off the current wall time: with the wall at 1000000 and nowMs at 5000, t =
// 3000 gives 998000.
double wallClockMs(double t) { return std::floor(wallSource.load()()) - (nowMs() - t); }

void setTimeSource(TimeSource source)
{
    steadySource.store(source.steadyMs ? source.steadyMs : &steadyNow);
    wallSource.store(source.wallMs ? source.wallMs : &wallNow);
}

void ScoreRt::reload(const ScoreParams& params)
{
    rev = params.clockRev;
    countDown = params.countDown;
    clockMs = params.clockMs;
    shotMs = params.shotMs;
    limit = limitOf(params);
    // A record marked running but without a start moment is loaded as stopped, because the elapsed
    // time could not be worked out.
    running = params.clockRunning && params.clockStartedAt > 0;
    if (!running)
        return;
    const double now = nowMs();
    const double wall = wallClockMs(now);
    // Moves the saved wall-clock start onto the nowMs scale. Saved 10 seconds ago with 60000 left
    // and loaded at nowMs 500, startedAt becomes -9500 and a countdown reads 50000. A negative
    // start is normal here.
    startedAt = now - (wall - params.clockStartedAt);
    const double shotStart = params.shotStartedAt > 0 ? params.shotStartedAt : params.clockStartedAt;
    shotStartedAt = now - (wall - shotStart);
}

double ScoreRt::clockAt(double t) const
{
    if (!running)
        return clockMs;
    // A `t` before the start counts as no time passed, so the clock never reads more time left
    // than its base value when counting down.
    const double e = std::max(0.0, t - startedAt);
    if (countDown)
        return std::max(0.0, clockMs - e);
    const double value = clockMs + e;
    // Counting up from 590000 with a limit of 600000, 15 seconds later reads 600000 and not
    // 605000.
    return limit >= 0 && limit < value ? limit : value;
}

double ScoreRt::shotAt(double t) const
{
    if (!running)
        return shotMs;
    return std::max(0.0, shotMs - std::max(0.0, t - shotStartedAt));
}

Scoreboards::Scoreboards(Store& store, std::function<void()> saveLast, QObject* parent)
    : QObject(parent), store_(store), saveLast_(std::move(saveLast))
{
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(150);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { saveNow(); });
}

Scoreboards::~Scoreboards() = default;

std::shared_ptr<ScoreRt> Scoreboards::scoreRtFor(const std::string& key)
{
    // Locks the new record's mutex while loading it. That mutex is not recursive, so callers fetch
    // the record before they take the lock themselves.
    auto& record = records_[key];
    if (!record) {
        record = std::make_shared<ScoreRt>();
        const ScoreParams params = scoreParamsFor(store_, key);
        std::lock_guard lock(record->mutex);
        record->reload(params);
    }
    return record;
}

void Scoreboards::syncScoreRt(const std::string& key, const ScoreParams& params)
{
    const auto rt = scoreRtFor(key);
    std::lock_guard lock(rt->mutex);
    // An equal revision means the parameters hold what this record wrote or loaded itself, so the
    // running base and start are left alone.
    if (params.clockRev != rt->rev) {
        rt->reload(params);
        return;
    }
    rt->countDown = params.countDown;
    rt->limit = limitOf(params);
}

ClockState Scoreboards::clockState(const std::string& key)
{
    const auto rt = scoreRtFor(key);
    // One instant for both clocks, so the pair belongs to the same moment.
    const double now = nowMs();
    std::lock_guard lock(rt->mutex);
    return {rt->clockAt(now), rt->shotAt(now), rt->running};
}

void Scoreboards::setClock(const std::string& key, double ms)
{
    const auto rt = scoreRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        rt->clockMs = ms > 0 ? ms : 0;  // NaN too
        // Rebasing the start together with the value keeps a running clock from subtracting the
        // time that passed before the set.
        rt->startedAt = nowMs();
    }
    persist(key, {}, false);
}

void Scoreboards::clockStart(const std::string& key)
{
    const ScoreParams params = scoreParamsFor(store_, key);
    if (!sportPreset(params).clock)
        return;
    const auto rt = scoreRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        // A running clock must not be started again: moving its start without folding in the
        // elapsed time would lose that time. A clock already at its end stays stopped.
        if (rt->running || (rt->countDown && rt->clockMs <= 0) || (rt->limit >= 0 && rt->clockMs >= rt->limit))
            return;
        // A spent shot clock is refilled; left at zero, it would make autoStop end the run again
        // at once in a sport that uses it.
        if (params.shotClock && rt->shotMs <= 0)
            rt->shotMs = params.shotLengthMs;
        rt->running = true;
        rt->startedAt = rt->shotStartedAt = nowMs();
    }
    // The clock runs from this moment, but the record is written in a later turn. Nothing is lost
    // by the delay, because persist writes the stored start instant and not the time of writing.
    QTimer::singleShot(0, this, [this, key] { persist(key, {}, false); });
}

void Scoreboards::clockStop(const std::string& key)
{
    const auto rt = scoreRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        if (!rt->running)
            return;
        const double now = nowMs();
        // Both values must be folded in while `running` is still true, since clockAt and shotAt
        // return the bare base for a stopped clock.
        rt->clockMs = rt->clockAt(now);
        rt->shotMs = rt->shotAt(now);
        rt->running = false;
    }
    persist(key, {}, false);
}

void Scoreboards::setShotClock(const std::string& key, double ms)
{
    // Written as a negation so that NaN, which fails every comparison, also takes the full length.
    if (!(ms >= 0))
        ms = scoreParamsFor(store_, key).shotLengthMs;
    const auto rt = scoreRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        rt->shotMs = ms;
        rt->shotStartedAt = nowMs();
    }
    persist(key, {}, false);
}

void Scoreboards::periodStep(const std::string& key, int delta)
{
    const ScoreParams params = scoreParamsFor(store_, key);
    // Widened so that a large delta cannot overflow. The clamp needs maxPeriods to be at least 1;
    // stepping past the last period gives the same period and nothing is written.
    const long long wanted = (long long)params.period + delta;
    const int period = int(std::clamp<long long>(wanted, 1, maxPeriods(params)));
    if (period == params.period)
        return;
    const auto rt = scoreRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        rt->running = false;
        rt->clockMs = periodStart(params, period);
        rt->shotMs = params.shotLengthMs;
    }
    // The period and its clock values go into one patch, so the record never holds the new period
    // with the old clock.
    persist(key,
            [period](ScoreParams& p) {
                p.period = period;
                p.addedTime = 0;
                if (p.sport == "Basketball" || p.sport == "Generic")
                    p.home.fouls = p.away.fouls = 0;
                // Holds for stepping into period 3 from either side, so going back from 4 refills
                // the timeouts as well.
                if (p.sport == "Basketball" && period == 3)
                    p.home.timeouts = p.away.timeouts = p.timeouts;
            },
            true);
}

void Scoreboards::scoreReset(const std::string& key)
{
    const auto rt = scoreRtFor(key);
    {
        std::lock_guard lock(rt->mutex);
        rt->running = false;
    }
    editScore(key,
              [](ScoreParams& p) {
                  resetGame(p);
                  p.clockRunning = false;
                  p.clockStartedAt = p.shotStartedAt = 0;
              },
              true);
    syncScoreRt(key, scoreParamsFor(store_, key));
}

void Scoreboards::autoStop(const std::string& key)
{
    const auto rt = scoreRtFor(key);
    bool atEnd = false;
    {
        std::lock_guard lock(rt->mutex);
        if (!rt->running)
            return;
        const double value = rt->clockAt(nowMs());
        atEnd = rt->countDown ? value <= 0 : rt->limit >= 0 && value >= rt->limit;
    }
    if (!atEnd) {
        const ScoreParams params = scoreParamsFor(store_, key);
        if (params.shotClock && sportPreset(params).shot) {
            std::lock_guard lock(rt->mutex);
            // The lock was released for reading the parameters, so `running` is checked again.
            atEnd = rt->running && rt->shotAt(nowMs()) <= 0;
        }
    }
    // Further ticks may queue more stops before the first one runs; clockStop returns early once
    // the clock is stopped, so the extra ones do nothing.
    if (atEnd)
        QTimer::singleShot(0, this, [this, key] { clockStop(key); });
}

void Scoreboards::persist(const std::string& key, const std::function<void(ScoreParams&)>& edit, bool structural)
{
    const auto rt = scoreRtFor(key);
    bool running = false;
    double clockMs = 0;
    double shotMs = 0;
    double clockStartedAt = 0;
    double shotStartedAt = 0;
    {
        std::lock_guard lock(rt->mutex);
        running = rt->running;
        clockMs = rt->clockMs;
        shotMs = rt->shotMs;
        // A stopped clock is written with both start moments at 0. For a running one the base
        // values stay those of the start instants, so value and start always match.
        if (running) {
            clockStartedAt = wallClockMs(rt->startedAt);
            shotStartedAt = wallClockMs(rt->shotStartedAt);
        }
    }
    int rev = rt->rev;
    editScore(key,
              [&](ScoreParams& p) {
                  p.clockMs = clockMs;
                  p.shotMs = shotMs;
                  p.clockRunning = running;
                  p.clockStartedAt = clockStartedAt;
                  p.shotStartedAt = shotStartedAt;
                  // Runs after the clock values are written and may override them;
                  // refreshAfterPersist takes such changes back into a stopped record.
                  if (edit)
                      edit(p);
                  p.clockRev = nextRev(p.clockRev);
                  rev = p.clockRev;
              },
              structural);
    refreshAfterPersist(key, rev);
}

void Scoreboards::refreshAfterPersist(const std::string& key, int rev)
{
    const ScoreParams params = scoreParamsFor(store_, key);
    const auto rt = scoreRtFor(key);
    std::lock_guard lock(rt->mutex);
    // Taking over the revision just written keeps the next syncScoreRt from reloading this
    // record's own change.
    rt->rev = rev;
    rt->countDown = params.countDown;
    rt->limit = limitOf(params);
    // A running clock keeps its own base and start, which the patch was computed from.
    if (!rt->running) {
        rt->clockMs = params.clockMs;
        rt->shotMs = params.shotMs;
    }
}

}  // namespace kvn::presenter
