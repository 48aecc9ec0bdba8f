// Which Replay input configures the instant replay.
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/text.h"
#include "replay/replay_engine.h"

namespace kvn {

// The first match in input order wins, so a second Replay input titled without " - B" configures
// nothing.
const InputState* replayInput(const Store& store)
{
    for (const InputState& input : store.state.inputs)
        if (inputKind(input.type).role == InputRole::Replay && !input.title.ends_with(" - B"))
            return &input;
    return nullptr;
}

const ReplaySource* replayConfig(const Store& store)
{
    // The result points at the store's own settings, not at a copy.
    const InputState* input = replayInput(store);
    return input && input->source.replay ? &*input->source.replay : nullptr;
}

}  // namespace kvn
