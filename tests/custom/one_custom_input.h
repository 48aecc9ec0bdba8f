#pragma once
// A show of one custom input on the process-wide store, for the tests of
// the pages, the panel and the editor.
#include "model/production_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>
#include <string>

namespace kvn::test {

inline void showOneCustomInput(const std::string& key, const Json& params = Json::object(),
                               const std::string& title = "Synth")
{
    Store::instance().patch(
        [&](ProductionState& s) {
            s.inputs.clear();
            InputState input;
            input.key = key;
            input.type = "Custom";
            input.title = title;
            input.source.params = JsonValue(params);
            s.inputs.push_back(input);
        },
        true);
    Store::instance().renumberInputs();
}

inline void emptyShow()
{
    Store::instance().patch([](ProductionState& s) { s.inputs.clear(); }, true);
}

}  // namespace kvn::test
