/*
 * Records what happens during a MultiCorder take: its files, its length and when the programme
 * changed. beginTake starts the clock and listens to the store, each store change may add a
 * switch, and endTake moves the take to the last one and schedules the export. All functions work
 * on one shared state, so a new take replaces the one in progress.
 */
#include "outputs/nle/take.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/nle/timeline_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kvn::nle {

namespace {

struct TakeState {
    std::optional<Take> current;
    std::optional<Take> last;
    QElapsedTimer clock;
    double transitionStart = -1;  // take clock; -1: no transition followed
    QPointer<Store> store;
    QMetaObject::Connection changes;
    int checkMs = 500;
    ExportHost host;  // of the current take
};

TakeState& takeState()
{
    static TakeState s;
    return s;
}

// A transition or a T-bar move under way on the main mix.
bool programmeMoving(const ProductionState& production) { return production.transitionActive; }

std::string programmeKey(const ProductionState& production) { return production.active.value_or(std::string()); }

void followStore(Store& store)
{
    TakeState& s = takeState();
    // The pointer clears itself when the store is destroyed, so a new store at the same address is
    // still connected afresh.
    if (s.store == &store && s.changes)
        return;
    QObject::disconnect(s.changes);
    s.store = &store;
    s.changes = QObject::connect(&store, &Store::changed, &store, &recordProgramSwitch);
}

}  // namespace

void beginTake(Store& store, double fps, int width, int height, const std::string& folder, const std::string& name,
               const ExportHost& host, std::shared_ptr<const HeldFolder> held)
{
    TakeState& s = takeState();
    s.host = host;
    s.current = Take{};
    s.clock.start();
    Take& take = *s.current;
    take.fps = fps;
    take.width = width;
    take.height = height;
    take.folder = folder;
    take.held = std::move(held);
    take.name = name;
    // A switch at 0 records what was on air from the start, before any change arrives.
    take.switches.push_back({0, programmeKey(store.state)});
    s.transitionStart = programmeMoving(store.state) ? 0 : -1;
    followStore(store);
}

void addTakeFile(const TakeFile& file)
{
    // Files that arrive while no take is running are dropped.
    if (takeState().current)
        takeState().current->files.push_back(file);
}

void cancelTake()
{
    takeState().current.reset();
    takeState().transitionStart = -1;
}

void endTake(bool exportTimelines, ReadyCheck ready)
{
    TakeState& s = takeState();
    if (!s.current)
        return;
    s.current->endMs = double(s.clock.elapsed());
    s.last = std::move(s.current);
    // Moving from an optional leaves it engaged, so without this reset the ended take would still
    // count as running.
    s.current.reset();
    s.transitionStart = -1;
    if (!exportTimelines || s.last->files.empty())
        return;
    // A copy, because another take may replace the last one before the timer fires.
    auto take = std::make_shared<const Take>(*s.last);
    const ExportHost host = s.host;
    // If the context object is destroyed first, Qt drops the call.
    QTimer::singleShot(s.checkMs, host.context ? host.context : QCoreApplication::instance(),
                       [take, ready = std::move(ready), host] { exportWhenReady(take, ready, 0, host); });
}

bool hasTake() { return takeState().current || takeState().last; }

std::vector<std::string> lastTakeFiles(std::string& error)
{
    if (!takeState().last) {
        error = kNoTakeYet;
        return {};
    }
    return writeTimelines(*takeState().last, error);
}

void recordProgramSwitch()
{
    TakeState& s = takeState();
    if (!s.current || !s.store)
        return;
    const ProductionState& production = s.store->state;
    const double now = double(s.clock.elapsed());
    const bool moving = programmeMoving(production);
    // Just the first change of a transition sets its start; later ones must not move it.
    if (moving && s.transitionStart < 0)
        s.transitionStart = now;
    const std::string key = programmeKey(production);
    std::vector<ProgramSwitch>& switches = s.current->switches;
    if (switches.empty() || switches.back().key != key) {
        double t = now;
        // A transition begun at 1000 ms whose key changes at 2000 ms is logged at 1500 ms.
        if (s.transitionStart >= 0)  // the middle of the transition, never before the switch before
            t = std::max((s.transitionStart + now) / 2, switches.empty() ? 0.0 : switches.back().ms);
        switches.push_back({t, key});
        if (s.host.log)
            s.host.log("MultiCorder programme switch at " + std::to_string(std::llround(t)) + " ms: " +
                       (key.empty() ? std::string("none") : key));
    }
    // Cleared after the switch is stored, so a key change that arrives together with the
    // transition's end still gets the midpoint.
    if (!moving)
        s.transitionStart = -1;
}

const std::optional<Take>& currentTake() { return takeState().current; }
const std::optional<Take>& lastTake() { return takeState().last; }
void resetTakes()
{
    takeState().current.reset();
    takeState().last.reset();
    takeState().transitionStart = -1;
}
// Zero and negative intervals become 1 ms.
void setCheckIntervalMs(int ms) { takeState().checkMs = std::max(1, ms); }
int checkIntervalMs() { return takeState().checkMs; }

}  // namespace kvn::nle
