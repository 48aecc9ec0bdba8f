// Layers files as the Import of the input's layers reads them, against a
// show of three inputs, one of them the input importing.
#include "model/input_defaults.h"
#include "model/input_state.h"
#include "ui/inputsettings/layers_file.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<kvn::InputState> inputs = [] {
        std::vector<kvn::InputState> list;
        for (int n = 1; n <= 3; ++n) {
            list.push_back(kvn::makeInputState("Colour", n, "Input " + std::to_string(n)));
            list.back().key = "key-" + std::to_string(n);
        }
        return list;
    }();
    kvn::InputState own = inputs[0];
    const kvn::LayersFile read =
        kvn::readLayersFile(std::string_view(reinterpret_cast<const char*>(data), size), inputs, own.key);
    if (read.error.empty())
        kvn::applyImportedLayers(own, read.layers);
    return 0;
}
