// The per-frame tick: every time-based effect moves on, every source does its
// frame's work, and the frame's render plan goes to the compositor. Each step
// belongs to the component named; the tick only fixes their order and the
// announcements after them. The show changes only as run state here, and
// the store is touched at most every 66 ms when something moved.
#include "engine/engine.h"

#include "engine/engine_parts.h"
#include "engine/status_alerts.h"

#include <algorithm>
#include <utility>

namespace kvn {

// GUI thread; callers catch and log what it throws.
void Engine::tick(double now)
{
    Parts& p = *parts_;
    const std::uint64_t count = p.pacer.countTick();
    bool changed = false;
    bool mixChanged = false;

    changed |= p.switcher.advanceTransitions(now);
    changed |= p.overlays.advance(now);
    if (p.switcher.advanceFadeToBlack(now))
        changed = mixChanged = true;
    if (p.audio.advanceValueFades(now))
        changed = mixChanged = true;
    changed |= p.sources.tick(now);

    p.tally.computeTally();
    p.pacer.checkInputHealth(now);
    p.pacer.chooseGenlockInput();

    p.planner.submitPlan();
    p.audio.readMeters();

    const StereoLevel master = p.audio.masterLevels();
    checkAlerts(*store_, now, std::max(master.left, master.right), p.pacer.frameRate(),
                inputAlert(store_->state, p.tally.programmeSet(), p.sources.troubles()));
    if (mixChanged || std::exchange(p.mixAtNextTick, false))
        p.audio.applyMixConfig();
    Q_EMIT frameRendered();
    if (count % 2 == 0)
        p.tally.publishActs();

    if (p.pacer.updateStatistics(now)) {
        changed = true;
        p.dropNotices.check(now);
    }
    if (changed)
        p.pacer.touchStore(now);
}

}  // namespace kvn
