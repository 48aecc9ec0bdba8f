#pragma once
// The layers file: an input's layer slots as a JSON document (format
// "Kavren-layers") with the title and number of each slot's input, so that
// another production finds the inputs again. Widget-free.
#include "model/layer_settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct InputState;

// The document for `input`'s layers (all of them), two-space indent, keys
// ascending; titles and numbers looked up in `inputs`.
std::string layersFileText(const InputState& input, const std::vector<InputState>& inputs);

// What a layers file gives: at most the first ten slots, each rebuilt from
// the defaults and its inputs resolved against `inputs` (by key, else by
// title, else by number; never `ownKey`). `error` is set, and `layers`
// empty, when the text does not read as a layers file.
struct LayersFile {
    std::vector<LayerState> layers;
    std::string error;
};
LayersFile readLayersFile(std::string_view text, const std::vector<InputState>& inputs, const std::string& ownKey);

// Puts the read slots into the first slots of `input` (as many as both
// have); the later slots keep their state.
void applyImportedLayers(InputState& input, const std::vector<LayerState>& layers);

}  // namespace kvn
