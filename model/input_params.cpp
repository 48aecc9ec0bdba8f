/*
 * Both overloads end in one lookup that tests the input, then its params, then their JSON type, so
 * each test guards the next dereference.
 */
#include "model/input_params.h"

#include "model/input_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn {

Json inputParams(const Store& store, std::string_view key)
{
    const InputState* input = store.inputByKey(key);
    if (!input || !input->source.params || !input->source.params->isObject())
        return Json::object();
    return input->source.params->get();
}

Json inputParams(std::string_view key) { return inputParams(Store::instance(), key); }

}  // namespace kvn
