// editScore: every scoreboard parameter change as one store patch, and the
// Last Preset save that follows it, at once and then at most once per
// 150 ms, so that a clock start or stop reaches last.kavr within about
// 150 ms however many edits arrive.
#include "production/presenter/score_clocks.h"

#include "model/input_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::presenter {

void Scoreboards::editScore(const std::string& key, const std::function<void(ScoreParams&)>& edit, bool structural)
{
    store_.patch(
        [&](ProductionState& show) {
            InputState* input = nullptr;
            for (InputState& candidate : show.inputs)
                if (candidate.key == key) {
                    input = &candidate;
                    break;
                }
            if (!input)
                return;
            ScoreParams params = readScoreParams(*input);
            edit(params);  // throws before anything is written
            const Json written = scoreParamsJson(params);
            if (!input->source.params)
                input->source.params = JsonValue::emptyObject();
            Json& target = input->source.params->editObject();
            for (auto it = written.begin(); it != written.end(); ++it)
                target[it.key()] = it.value();
        },
        structural);
    scheduleSave();
}

void Scoreboards::scheduleSave()
{
    if (saveTimer_.isActive())
        return;
    if (!savedOnce_ || nowMs() - lastSaveMs_ > 150) {
        saveNow();
        lastSaveMs_ = nowMs();
        savedOnce_ = true;
        return;
    }
    saveTimer_.start();
}

void Scoreboards::saveNow()
{
    store_.advanceRevision();
    if (saveLast_)
        saveLast_();
}

}  // namespace kvn::presenter
