#pragma once
// The show the benchmarks measure: a busy production of many inputs.
#include "model/input_defaults.h"
#include "model/production_defaults.h"
#include "model/uuid.h"

namespace kvn::bench {

// A show of `count` inputs of mixed types, each with the records a busy
// production fills in: layers in use, triggers, effects, a title state.
inline ProductionState busyShow(int count)
{
    static const char* const types[] = {"Camera", "Video", "Title", "Image", "NDI", "List", "Browser", "AudioInput"};
    ProductionState show = defaultProductionState();
    show.inputs.clear();
    for (int i = 0; i < count; ++i) {
        InputSource source;
        source.path = "/media/show/clip " + std::to_string(i) + ".mp4";
        InputState input = makeInput(types[i % 8], source, "", {}, show.inputs, {}, i + 1);
        input.layers[0].input = show.inputs.empty() ? input.key : show.inputs.back().key;
        input.triggers.push_back({"OnTransitionIn", "OverlayInput1In", "Self", 0, 0, "", 0, true});
        input.effects.push_back(EffectState{makeUuid(), "LUT", true, 1.0, "/luts/film.cube", {}});
        input.audio.busVolume = {{"A", 80}, {"B", 60}};
        show.inputs.push_back(std::move(input));
    }
    show.active = show.inputs.front().key;
    show.preview = show.inputs.back().key;
    return show;
}

}  // namespace kvn::bench
