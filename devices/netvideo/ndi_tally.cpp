// The tally of the NDI receivers: each told whether its input is on
// programme and on preview, on every tally change and every 500 ms (the
// module's timer), so that a receiver made after the last change learns it
// too. Each receiver sends only changes to its source.
#include "devices/netvideo/ndi_functions.h"

#include "devices/netvideo/ndi_source.h"
#include "engine/engine.h"
#include "engine/running_sources.h"
#include "engine/tally.h"
#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"

namespace kvn::ndi {

void syncTally(Engine& engine)
{
    const std::set<std::string>& programme = engine.tally().programmeSet();
    const std::set<std::string>& preview = engine.tally().previewSet();
    for (const InputState& input : engine.store().state.inputs) {
        if (inputKind(input.type).sourcePicker != SourcePicker::Ndi || !input.virtualOf.empty())
            continue;
        if (auto* source = dynamic_cast<NdiSource*>(engine.sources().sourceFor(input.key)))
            source->setTally(programme.contains(input.key), preview.contains(input.key));
    }
}

}  // namespace kvn::ndi
