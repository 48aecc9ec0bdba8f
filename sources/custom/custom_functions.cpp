/*
 * Carries out the three script functions on one custom input. handleFunction checks the name, lets
 * resolveCustomInput find the target and then dispatches, so a wrong input is reported before a
 * wrong value. customSet splits name=value and either passes the text on or adds to the number the
 * control holds now.
 */
#include "sources/custom/custom_functions.h"

#include "engine/engine.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/custom/custom_params.h"

#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

const std::string kCustomType = "Custom";

std::string trimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void customSet(const std::string& key, const std::string& value)
{
    // The first = splits, so the value itself may contain more of them. A leading = is refused,
    // which also keeps name.back() below off an empty string.
    const auto eq = value.find('=');
    if (eq == std::string::npos || eq == 0)
        throw ApiError("Value must be name=value");
    std::string name = value.substr(0, eq);
    // In "gain+=0.1" the name part is "gain+", so the operator is its last character.
    const char sign = name.back();
    const bool relative = sign == '+' || sign == '-';
    if (relative)
        name.pop_back();
    name = trimBlanks(name);
    const std::string text = trimBlanks(value.substr(eq + 1));
    if (!relative) {
        setValue(key, name, Json(text));
        return;
    }
    const std::vector<ControlDef> controls = controlsFor(key);
    const auto control =
        std::find_if(controls.begin(), controls.end(), [&](const ControlDef& c) { return c.name == name; });
    if (control == controls.end())
        throw ApiError("No control named \"" + name + "\"");
    // A relative change needs a number to start from; a control holding text, a boolean or a pair
    // is refused.
    const Json now = currentValue(customParams(key), *control);
    if (!now.is_number())
        throw ApiError("\"" + name + "\" is not a number");
    double delta = 0;
    if (!toNumber(Json(text), delta))
        throw ApiError("Value must be name+=number");
    // With gain at 0.5, "gain-=0.1" sends 0.4. The sum goes through the same setValue as an
    // absolute value.
    setValue(key, name, Json(now.get<double>() + (sign == '+' ? delta : -delta)));
}

}  // namespace

std::string resolveCustomInput(const FunctionCall& call)
{
    const std::string reference = call.input();
    if (!reference.empty()) {
        const InputState* input = Engine::instance().resolveInput(reference, false);
        if (!input)
            throw ApiError("Input not found");
        if (input->type != kCustomType)
            throw ApiError("Input is not a Custom input");
        return input->key;
    }
    std::vector<std::string> keys;
    // Without a reference the choice must be unambiguous: none or several custom inputs is an
    // error, never a guess at the first.
    for (const InputState& input : Store::instance().state.inputs)
        if (input.type == kCustomType)
            keys.push_back(input.key);
    if (keys.empty())
        throw ApiError("No Custom input");
    if (keys.size() > 1)
        throw ApiError("Input missing (there are several Custom inputs)");
    return keys.front();
}

bool handleFunction(const std::string& name, const FunctionCall& call)
{
    if (name != "CustomSet" && name != "CustomTrigger" && name != "CustomReload")
        return false;
    const std::string key = resolveCustomInput(call);
    if (name == "CustomReload") {
        reload(key);
        return true;
    }
    const std::string value = call.value();
    if (name == "CustomTrigger") {
        if (value.empty())
            throw ApiError("Value missing: the name of a button or toggle");
        trigger(key, value);
        return true;
    }
    customSet(key, value);
    return true;
}

}  // namespace kvn::custom
