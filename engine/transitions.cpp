// The mixes as the tick and the render plan see them: each mix's preview and
// active input, and the switch at the end of a transition run.
#include "engine/engine.h"

#include "model/store.h"

namespace kvn {

std::pair<std::optional<std::string>, std::optional<std::string>> Engine::mixPA(const std::string& mix) const
{
    if (mix == "main")
        return {store_->state.preview, store_->state.active};
    const InputState* input = store_->inputByKey(mix);
    if (!input || !input->mix)
        return {};
    return {input->mix->preview, input->mix->active};
}

void Engine::setPA(const std::string& mix, const std::optional<std::string>& preview,
                   const std::optional<std::string>& active)
{
    if (mix != "main") {
        const InputState* input = store_->inputByKey(mix);
        if (!input || !input->mix)
            return;
    }
    store_->patch(
        [&](ProductionState& show) {
            if (mix == "main") {
                show.preview = preview;
                show.active = active;
                return;
            }
            for (InputState& input : show.inputs)
                if (input.key == mix && input.mix) {
                    input.mix->preview = preview;
                    input.mix->active = active;
                    return;
                }
        },
        true);
}

// The switch at the end of a run: the incoming input goes on air and, when
// it came from the preview, the outgoing one takes its place there.
void Engine::finishRun(const std::string& mix, Run run)
{
    transitionRuns.erase(mix);
    const auto [preview, active] = mixPA(mix);
    setPA(mix, run.to == preview ? run.from : preview, run.to);
    if (mix == "main") {
        store_->patch(
            [](ProductionState& show) {
                show.transitionActive = false;
                show.transitionProgress = 0;
            },
            false);
    }
}

}  // namespace kvn
