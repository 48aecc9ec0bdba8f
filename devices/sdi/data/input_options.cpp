/*
 * Checks one input's settings and the shared signal records against the show's store: one function
 * reads a parameter and falls back at each missing step, the other erases records whose key the
 * store can't resolve.
 */
#include "devices/sdi/data/input_options.h"
#include "devices/sdi/data/input_records.h"
#include "model/store.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace kvn::sdi {

std::string inputDataMode(const Store& store, const std::string& inputKey)
{
    const InputState* input = store.inputByKey(inputKey);
    if (!input || !input->source.params)
        return "Auto";
    const Json& params = input->source.params->object();
    const auto mode = params.find("sdiData");
    return mode != params.end() && mode->is_string() ? mode->get<std::string>() : "Auto";
}

void dropVanishedInputs(const Store& store)
{
    // Gathered first, since erasing inside the loop would invalidate its iterator.
    std::vector<std::string> vanished;
    {
        const std::lock_guard lock(inputsMutex);
        for (const auto& [key, record] : inputs)
            if (!store.inputByKey(key))
                vanished.push_back(key);
    }
    for (const std::string& key : vanished) {
        const std::lock_guard lock(inputsMutex);
        inputs.erase(key);
    }
}

}  // namespace kvn::sdi
