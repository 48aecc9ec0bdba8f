/*
 * Keeps a meeting's set-up inside the params of its inputs. Lookups return pointers into the
 * store's own JSON and copy nothing. Changes go through Store::patch, after a check that a
 * matching input exists, and edit the state that patch hands over.
 */
#include "meetings/common/setup_storage.h"

#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::meeting {

namespace {

// The input's params as an object to edit (made one when unset or another type).
Json& editParams(InputState& input)
{
    // Params of another JSON type are discarded here, not converted, because keys can only be set
    // on an object.
    if (!input.source.params || !input.source.params->isObject())
        input.source.params = JsonValue::emptyObject();
    return input.source.params->editObject();
}

}  // namespace

const Json* storedSetup(const InputState& input)
{
    if (!input.source.params || !input.source.params->isObject())
        return nullptr;
    const Json& params = input.source.params->get();
    const auto meeting = params.find("meeting");
    // Points into the input's own params, so use it before they are next changed.
    return meeting == params.end() ? nullptr : &*meeting;
}

const Json* findStoredSetup(const Store& store, const std::string& typeName, const std::string& inputKey)
{
    // The keyed input is accepted whatever its type. If it exists but keeps no set-up, the search
    // still goes on to the inputs of `typeName`.
    if (const InputState* input = store.inputByKey(inputKey))
        if (const Json* setup = storedSetup(*input))
            return setup;
    for (const InputState& input : store.state.inputs)
        if (input.type == typeName)
            if (const Json* setup = storedSetup(input))
                return setup;
    return nullptr;
}

void storeSetup(Store& store, const std::string& typeName, const Json& setup, const std::string& resolution)
{
    bool any = false;
    for (const InputState& input : store.state.inputs)
        any |= input.type == typeName;
    if (!any)
        return;
    store.patch(
        [&](ProductionState& show) {
            for (InputState& input : show.inputs) {
                if (input.type != typeName)
                    continue;
                Json& params = editParams(input);
                params["meeting"] = setup;
                // The set-up is overwritten on each matching input, but a resolution already
                // present stays, so inputs can differ in it.
                if (!params.contains("resolution"))
                    params["resolution"] = resolution;
            }
        },
        true);
}

void setInputParam(Store& store, const std::string& inputKey, const std::string& name, const Json& value)
{
    if (!store.inputByKey(inputKey))
        return;
    store.patch(
        [&](ProductionState& show) {
            // Looks the input up again by key, because the edit has to land in `show` and not in
            // the input found above.
            for (InputState& input : show.inputs)
                if (input.key == inputKey)
                    editParams(input)[name] = value;
        },
        true);
}

}  // namespace kvn::meeting
