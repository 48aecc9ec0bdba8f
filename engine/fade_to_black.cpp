// Fade to black: a timed change of the output's black level that the tick
// advances; pressed again during a fade it turns back from the level reached.
// GUI thread.
#include "engine/switcher.h"

#include "engine/frame_pacer.h"
#include "model/store.h"

#include <algorithm>

namespace kvn {

void Switcher::fadeToBlack()
{
    const double target = store_.state.fadeToBlack ? 0.0 : 1.0;
    const double duration = store_.settings.options.ftbDuration;
    fadeToBlackRun_ = {.start = pacer_.nowMs(),
                       .from = store_.state.fadeLevel,
                       .to = target,
                       .duration = duration >= 1 ? duration : 1.0,
                       .active = true};
    store_.patch([target](ProductionState& show) { show.fadeToBlack = target == 1.0; }, false);
}

// Every tick.
bool Switcher::advanceFadeToBlack(double now)
{
    FadeToBlackRun& run = fadeToBlackRun_;
    if (!run.active)
        return false;
    const double k = std::min((now - run.start) / std::max(run.duration, 1.0), 1.0);
    store_.patchRunState([&](ProductionState& show) { show.fadeLevel = run.from + (run.to - run.from) * k; });
    if (k >= 1)
        run.active = false;
    return true;
}

}  // namespace kvn
