#pragma once
// The vocabulary of a custom input's script: one control, one port, how a
// JSON declaration becomes one, and how any incoming value becomes what a
// control of its kind stores.
#include "model/json.h"

#include <QString>

#include <nlohmann/json.hpp>  // a control keeps its default by value
#include <string>
#include <vector>

namespace kvn::custom {

struct ControlDef {
    std::string name;
    std::string type;  // one of kControlKinds after parsing
    std::string label;
    std::string group;
    Json defaultValue;
    double min = 0.0;
    double max = 1.0;
    double step = 0.0;
    std::vector<std::string> options;
    bool declared = false;  // the script declared it (not the user)
};

struct PortDef {
    std::string name;
    std::string kind;  // "video" or "audio"
    std::string label;
    bool declared = false;
};

// The nine kinds, in the order they are recognised.
inline constexpr const char* kControlKinds[] = {"button", "toggle", "slider", "knob",  "number",
                                                "text",   "choice", "color",  "xy"};

// Never fails: a non-object declaration gives a control with an empty name.
ControlDef parseControlDef(const Json& declaration, bool declared);
Json controlToJson(const ControlDef& control);

// The value a control of that kind stores; throws ApiError with the text
// the caller receives.
Json coerceValue(const ControlDef& control, const Json& value);

// The member's text when it is a string, else empty.
std::string stringField(const Json& object, const char* key);
// Bools, numbers and texts read like stod; never throws.
bool toNumber(const Json& value, double& out);

// Fixed-point text with as many decimals as the step (or the span) needs.
QString formatValue(double value, const ControlDef& control);

}  // namespace kvn::custom
