// Fade to black: a timed change of the output's black level that the tick
// advances; pressed again during a fade it turns back from the level reached.
// GUI thread.
#include "engine/engine.h"

#include "model/store.h"

namespace kvn {

void Engine::fadeToBlack()
{
    const double target = store_->state.fadeToBlack ? 0.0 : 1.0;
    const double duration = store_->settings.options.ftbDuration;
    fadeToBlackRun = {.start = nowMs(),
                      .from = store_->state.fadeLevel,
                      .to = target,
                      .duration = duration >= 1 ? duration : 1.0,
                      .active = true};
    store_->patch([target](ProductionState& show) { show.fadeToBlack = target == 1.0; }, false);
}

}  // namespace kvn
