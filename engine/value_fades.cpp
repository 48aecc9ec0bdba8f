// Timed level changes of an input's, the master's or a bus's volume: started
// here by the volume-fade functions, moved by the frame tick.
#include "engine/engine.h"

#include "engine/audio_function_steps.h"
#include "model/store.h"

#include <algorithm>
#include <cmath>

namespace kvn {

// GUI thread.
void Engine::startValueFade(int kind, const std::string& target, double to, double durationMs)
{
    if (!std::isfinite(to))
        return;  // a level nobody can hear
    double from = 0;
    ProductionAudio& audio = store_->state.audio;
    if (kind == 0) {
        if (const InputState* input = store_->inputByKey(target))
            from = input->audio.volume;
    } else if (kind == 1) {
        from = audio.master.volume;
    } else if (kind == 2 && !target.empty()) {
        from = busOfLetter(audio, target.front()).volume;
    }
    std::erase_if(valueFades, [&](const ValueFade& fade) { return fade.kind == kind && fade.target == target; });
    valueFades.push_back({.kind = kind,
                          .target = target,
                          .from = from,
                          .to = std::clamp(to, 0.0, 100.0),
                          .start = nowMs(),
                          .duration = durationMs > 1 ? durationMs : 1.0});
}

}  // namespace kvn
