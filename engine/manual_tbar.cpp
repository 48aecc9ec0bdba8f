// The manual T-bar of a mix: moving it off 0 starts a manual run towards
// the preview (or takes over the timed run under way), reaching 1 switches,
// and going back to 0 drops the run without a switch. GUI thread.
#include "engine/switcher.h"

#include "engine/frame_pacer.h"
#include "model/store.h"

#include <algorithm>

namespace kvn {

namespace {

// A run the T-bar starts is always a fade.
constexpr const char* kTbarEffect = "Fade";

}  // namespace

void Switcher::setTbar(const std::string& mix, double position)
{
    const double v = position > 0 ? std::min(position, 1.0) : 0.0;  // NaN reads as 0
    const bool main = isMainMix(mix);
    const auto showTbar = [&](double tbar) {
        store_.patch([tbar](ProductionState& show) { show.tbar = tbar; }, false);
    };
    auto running = runs_.find(mix);
    if (running == runs_.end()) {
        const auto [preview, active] = mixPA(mix);
        if (v <= 0 || !preview) {
            if (main)
                showTbar(v);
            return;
        }
        runs_[mix] = TransitionRun{.from = active, .to = preview, .effect = kTbarEffect, .start = pacer_.nowMs(),
                                   .duration = 0, .manual = true};
        announceTransition(mix, active, preview, true);
        running = runs_.find(mix);
        if (running == runs_.end()) {  // a trigger of the switch took it over
            if (main)
                showTbar(0);
            return;
        }
    }
    running->second.manual = true;
    running->second.position = v;
    const TransitionRun run = running->second;
    if (main)
        store_.patch(
            [v](ProductionState& show) {
                show.tbar = v;
                show.transitionActive = true;
                show.transitionProgress = v;
            },
            false);
    if (v >= 1) {
        finishRun(mix, run);
        if (main)
            showTbar(0);
    } else if (v <= 0) {
        runs_.erase(mix);
        if (main)
            store_.patch(
                [](ProductionState& show) {
                    show.transitionActive = false;
                    show.transitionProgress = 0;
                },
                false);
    }
}

}  // namespace kvn
