/*
 * Reads and writes the params of a custom input and works out the controls, ports and source
 * choices that the pages show. Declarations come from two places, the hub's status for the
 * script's own and the params for the user's, and controlsFor and portsFor merge them by opposite
 * rules. Changes of values go through patch into the store, while button presses and reloads go to
 * the hooks given to setRunningSourceHooks and leave the params untouched. Unknown control names
 * end in an ApiError.
 */
#include "sources/custom/custom_params.h"

#include "model/api_error.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/custom/custom_hub.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

// A static inside the function is built on first use, so the hooks can be set or read at any point
// of the start-up.
RunningSourceHooks& runningHooks()
{
    static RunningSourceHooks hooks;
    return hooks;
}

// The result points into `controls`, so the caller must keep that vector alive and unchanged while
// using it.
const ControlDef* findControl(const std::vector<ControlDef>& controls, const std::string& name)
{
    for (const ControlDef& control : controls)
        if (control.name == name)
            return &control;
    return nullptr;
}

[[noreturn]] void noControl(const std::string& name)
{
    throw ApiError("No control named \"" + name + "\"");
}

// Returns a copy, as callers pass the temporary from customParams and a reference would dangle. A
// missing member gives JSON null, which fails the callers' type checks just like a wrong type.
Json paramsMember(const Json& params, const char* key)
{
    const auto it = params.find(key);
    return it != params.end() ? *it : Json();
}

}  // namespace

// Replaces both hooks together. Until they are set, presses and reloads do nothing.
void setRunningSourceHooks(RunningSourceHooks hooks) { runningHooks() = std::move(hooks); }

// Always returns an object, empty for an unknown input or one without usable params, so callers
// can search it without a check.
Json customParams(const std::string& inputKey)
{
    const InputState* input = Store::instance().inputByKey(inputKey);
    if (!input || !input->source.params || !input->source.params->isObject())
        return Json::object();
    return input->source.params->get();
}

// Merges only the top level: {"rate": "Half"} over {"script": "a.py", "rate": "Full"} keeps the
// script and changes the rate. A null value is stored as null and does not remove the member. An
// unknown key changes no input.
void patch(const std::string& inputKey, const Json& object, bool structural)
{
    Store::instance().patch(
        [&](ProductionState& state) {
            for (InputState& input : state.inputs) {
                if (input.key != inputKey)
                    continue;
                Json params = input.source.params && input.source.params->isObject() ? input.source.params->get()
                                                                                      : Json::object();
                for (const auto& [name, value] : object.items())
                    params[name] = value;
                input.source.params = JsonValue(std::move(params));
                return;
            }
        },
        structural);
}

// The user's declaration wins over the script's of the same name and takes its place in the order.
// With a and b from the script and b and c from the user, the result is a, the user's b, then c.
std::vector<ControlDef> controlsFor(const std::string& inputKey)
{
    std::vector<ControlDef> controls = Hub::instance().status(inputKey).controls;
    const Json user = paramsMember(customParams(inputKey), "controls");
    if (!user.is_array())
        return controls;
    for (const Json& declaration : user) {
        ControlDef control = parseControlDef(declaration, false);
        if (control.name.empty())
            continue;
        auto same = std::find_if(controls.begin(), controls.end(),
                                 [&](const ControlDef& c) { return c.name == control.name; });
        if (same != controls.end())
            *same = std::move(control);
        else
            controls.push_back(std::move(control));
    }
    return controls;
}

// Here the script wins: a user's port is dropped if one of the same name and kind is already
// listed. Any kind other than "audio" is read as "video".
std::vector<PortDef> portsFor(const std::string& inputKey)
{
    std::vector<PortDef> ports = Hub::instance().status(inputKey).ports;
    const Json user = paramsMember(customParams(inputKey), "ports");
    if (!user.is_array())
        return ports;
    for (const Json& declaration : user) {
        if (!declaration.is_object() || !declaration.contains("name") || !declaration["name"].is_string())
            continue;
        PortDef port;
        port.name = declaration["name"].get<std::string>();
        port.kind = stringField(declaration, "kind") == "audio" ? "audio" : "video";
        port.label = declaration.contains("label") && declaration["label"].is_string()
                         ? declaration["label"].get<std::string>()
                         : port.name;
        if (port.name.empty())
            continue;
        const bool listed = std::any_of(ports.begin(), ports.end(), [&](const PortDef& p) {
            return p.name == port.name && p.kind == port.kind;
        });
        if (!listed)
            ports.push_back(std::move(port));
    }
    return ports;
}

// Does not change the params: a stored value that cannot be used stays there, and the default is
// returned in its place.
Json currentValue(const Json& params, const ControlDef& control)
{
    const Json values = params.is_object() ? paramsMember(params, "values") : Json();
    if (values.is_object()) {
        const auto it = values.find(control.name);
        if (it != values.end()) {
            try {
                return coerceValue(control, *it);
            } catch (...) {
                // a stored value that no longer fits gives the default
            }
        }
    }
    return control.defaultValue;
}

// The value is coerced before anything else, so what is compared and stored has the control's own
// type. An unknown name throws.
void setValue(const std::string& inputKey, const std::string& name, const Json& value)
{
    const std::vector<ControlDef> controls = controlsFor(inputKey);
    const ControlDef* control = findControl(controls, name);
    if (!control)
        noControl(name);
    const Json coerced = coerceValue(*control, value);
    // A button has no stored value: true presses it and false does nothing.
    if (control->type == "button") {
        if (coerced.get<bool>())
            trigger(inputKey, name);
        return;
    }
    Json values = paramsMember(customParams(inputKey), "values");
    if (!values.is_object())
        values = Json::object();
    // An equal stored value ends here without a patch. A value equal to the default is still
    // written if none is stored yet.
    if (const auto it = values.find(name); it != values.end() && *it == coerced)
        return;
    values[name] = coerced;
    patch(inputKey, Json{{"values", std::move(values)}}, true);
}

// Presses a button or flips a toggle; other types throw. The calls between setValue and trigger
// cannot go round in circles, since setValue calls here only for buttons and this calls back only
// for toggles.
void trigger(const std::string& inputKey, const std::string& name)
{
    const std::vector<ControlDef> controls = controlsFor(inputKey);
    const ControlDef* control = findControl(controls, name);
    if (!control)
        noControl(name);
    if (control->type == "toggle") {
        const Json now = currentValue(customParams(inputKey), *control);
        // A stored true becomes false; anything that is not a boolean counts as off and becomes
        // true.
        setValue(inputKey, name, !(now.is_boolean() && now.get<bool>()));
        return;
    }
    if (control->type != "button")
        throw ApiError("\"" + name + "\" is not a button");
    if (runningHooks().press)
        runningHooks().press(inputKey, name);
}

void reload(const std::string& inputKey)
{
    if (runningHooks().reload)
        runningHooks().reload(inputKey);
}

// Lists what a port can be wired to. The label is for display, the value is what "assign" stores;
// inputs are stored by key, so a new title does not break the wiring. "None" must stay first, as
// the port boxes fall back to row 0.
std::vector<SourceChoice> sourceChoices(const std::string& inputKey, const std::string& kind)
{
    const ProductionState& show = Store::instance().state;
    std::vector<SourceChoice> choices{{QStringLiteral("None"), ""}};
    auto inputLabel = [](const InputState& input) {
        // The title is put in last, so a percent sign with a digit in it is not taken for a
        // placeholder.
        return QStringLiteral("Input %1: %2").arg(input.number).arg(QString::fromStdString(input.title));
    };
    if (kind == "audio") {
        choices.push_back({QStringLiteral("Master (without this input)"), "Master"});
        // Seven buses, from "BusA" for 0 to "BusG" for 6.
        for (int i = 0; i < 7; ++i) {
            const QChar letter(char16_t(u'A' + i));
            QString label = QStringLiteral("Bus %1").arg(letter);
            const std::string& busName = show.audio.buses.bus(i).name;
            if (!busName.empty())
                label += QStringLiteral(" (") + QString::fromStdString(busName) + QLatin1Char(')');
            choices.push_back({label, "Bus" + std::string(1, char('A' + i))});
        }
        for (const InputState& input : show.inputs)
            if (input.key != inputKey && input.hasAudio)
                choices.push_back({inputLabel(input), "ch:" + input.key});
        return choices;
    }
    // The input itself is left out here and offered at the end as feedback, under the same "in:"
    // form.
    for (const InputState& input : show.inputs)
        if (input.key != inputKey)
            choices.push_back({inputLabel(input), "in:" + input.key});
    choices.push_back({QStringLiteral("Output"), "Output"});
    // The first output has no number, so the numbered ones run from "Output 2" to "Output 4".
    for (int n = 2; n <= 4; ++n)
        choices.push_back({QStringLiteral("Output %1").arg(n), "Output " + std::to_string(n)});
    choices.push_back({QStringLiteral("Preview"), "Preview"});
    choices.push_back({QStringLiteral("MultiView"), "MultiView"});
    choices.push_back({QStringLiteral("This input's own picture (feedback)"), "in:" + inputKey});
    return choices;
}

}  // namespace kvn::custom
