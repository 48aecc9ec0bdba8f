/*
 * Runs the caller's change on the first input whose key matches, looking it up inside the store
 * patch so that no earlier index or pointer is relied on.
 */
#include "engine/input_patch.h"

#include "model/store.h"

namespace kvn {

void patchInputByKey(Store& store, const std::string& key, const std::function<void(InputState&)>& change,
                     bool structural)
{
    store.patch(
        [&](ProductionState& show) {
            for (InputState& input : show.inputs)
                if (input.key == key) {
                    change(input);
                    return;
                }
        },
        structural);
}

}  // namespace kvn
