/*
 * Turns an input's layer slots into JSON text and back. Export writes the title and number of the
 * input a slot shows, and import falls back on those two when the key names none of the present
 * inputs. Reading leaves the live input alone: it builds a separate list of slots, which a second
 * step copies over the existing ones. Whatever the reader throws becomes an error text beside an
 * empty list, so a half-read file changes nothing.
 */
#include "ui/inputsettings/layers_file.h"

#include "model/input_state.h"
#include "ui/inputsettings/position_geometry.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace kvn {

namespace {

constexpr std::size_t kFileSlots = 10;

const InputState* byKey(const std::vector<InputState>& inputs, const std::string& key)
{
    for (const InputState& in : inputs)
        if (in.key == key)
            return &in;
    return nullptr;
}

// The input a read slot names: its key, else its title, else its number.
const InputState* resolve(const Json& element, const std::vector<InputState>& inputs)
{
    if (const auto key = element.find("input"); key != element.end() && key->is_string())
        if (const InputState* found = byKey(inputs, key->get<std::string>()))
            return found;
    if (const auto title = element.find("inputTitle"); title != element.end() && title->is_string()) {
        const std::string wanted = title->get<std::string>();
        for (const InputState& in : inputs)
            if (in.title == wanted)
                return &in;
    }
    if (const auto number = element.find("inputNumber"); number != element.end() && number->is_number()) {
        // A number outside the inputs' range (1e300, say) names none.
        const double n = number->get<double>();
        // The range is tested before int(n), because converting a double that does not fit an int
        // is undefined. A fraction such as 2.5 is turned away by the floor test instead of being
        // cut to 2.
        if (std::isfinite(n) && n >= 1 && n <= double(std::numeric_limits<int>::max()) && n == std::floor(n))
            for (const InputState& in : inputs)
                if (in.number == int(n))
                    return &in;
    }
    return nullptr;
}

}  // namespace

std::string layersFileText(const InputState& input, const std::vector<InputState>& inputs)
{
    Json layers = Json::array();
    for (const LayerState& layer : input.layers) {
        Json element = layer;
        // An empty slot, or one whose key names no present input, gets null for both. The reader's
        // is_string and is_number tests then pass over them.
        const InputState* shown = layer.input ? byKey(inputs, *layer.input) : nullptr;
        element["inputTitle"] = shown ? Json(shown->title) : Json(nullptr);
        element["inputNumber"] = shown ? Json(shown->number) : Json(nullptr);
        layers.push_back(std::move(element));
    }
    const Json document = {{"format", "Kavren-layers"}, {"layers", std::move(layers)}};
    return dumpJson(document, 2) + "\n";
}

LayersFile readLayersFile(std::string_view text, const std::vector<InputState>& inputs, const std::string& ownKey)
{
    LayersFile file;
    try {
        const Json root = parseJson(text);
        if (!root.is_object())
            throw std::runtime_error("the file is not a JSON object");
        const auto layers = root.find("layers");
        if (layers == root.end())
            throw std::runtime_error("the file has no \"layers\"");
        // These count as a file without layers, not as an error: list and error both stay empty,
        // and applying the result changes nothing.
        if (layers->is_null() || (layers->is_object() && layers->empty()))
            return file;
        if (!layers->is_array())
            throw std::runtime_error("\"layers\" is not an array");
        // The place in the array is the slot number. An entry that is no object still adds a
        // default slot, so in [5, {...}] the object stays in slot 2.
        for (std::size_t k = 0; k < layers->size() && k < kFileSlots; ++k) {
            const Json& element = (*layers)[k];
            LayerState slot;
            if (element.is_object()) {
                Json known = Json::object();
                // The input is left out of this copy, because it has to go through resolve() and
                // the ownKey test first.
                for (const char* name : {"enabled", "position", "cropping", "border"})
                    if (const auto value = element.find(name); value != element.end())
                        known[name] = *value;
                known.get_to(slot);
                slot.position = clampedPosition(slot.position);
                const InputState* found = resolve(element, inputs);
                // An entry that resolves to the importing input itself keeps its other settings
                // but shows no input.
                if (found && found->key != ownKey)
                    slot.input = found->key;
            }
            file.layers.push_back(std::move(slot));
        }
    } catch (const std::exception& error) {
        file.layers.clear();
        file.error = error.what();
    }
    return file;
}

void applyImportedLayers(InputState& input, const std::vector<LayerState>& layers)
{
    for (std::size_t k = 0; k < layers.size() && k < input.layers.size(); ++k)
        input.layers[k] = layers[k];
}

}  // namespace kvn
