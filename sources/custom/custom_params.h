#pragma once
// A custom input's state in its source params ("values", "controls",
// "ports", "assign"): the merged control and port lists, the stored values
// and the sources a port can be wired to. GUI thread only.
#include "sources/custom/custom_controls.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace kvn::custom {

struct SourceChoice {
    QString label;
    std::string value;  // what "assign" stores
};

// A copy of the input's params when they are an object, else {}.
Json customParams(const std::string& inputKey);
// Shallow merge of the object's members into the params, through the store.
void patch(const std::string& inputKey, const Json& object, bool structural);

// The script's controls (from the Hub) with the user's merged in by name.
std::vector<ControlDef> controlsFor(const std::string& inputKey);
// The script's ports followed by the user's new ones.
std::vector<PortDef> portsFor(const std::string& inputKey);

// The stored value coerced to the control, or its default; never fails.
Json currentValue(const Json& params, const ControlDef& control);
// Stores a coerced value (a button is pressed instead); throws ApiError.
void setValue(const std::string& inputKey, const std::string& name, const Json& value);

// A toggle flips; a button press goes to the running source; throws
// ApiError for other kinds and unknown names.
void trigger(const std::string& inputKey, const std::string& name);
// Asks the running source to restart its script; nothing without one.
void reload(const std::string& inputKey);

// Where presses and reloads reach the running custom sources: the custom
// source installs these; without them both do nothing.
struct RunningSourceHooks {
    std::function<void(const std::string& inputKey, const std::string& control)> press;
    std::function<void(const std::string& inputKey)> reload;
};
void setRunningSourceHooks(RunningSourceHooks hooks);

std::vector<SourceChoice> sourceChoices(const std::string& inputKey, const std::string& kind);

}  // namespace kvn::custom
