/*
 * Repairs text by passing it through validUtf8, and JSON by walking it recursively. A JSON value
 * is first only tested, and is rebuilt just when some text or member name in it is malformed.
 */
#include "devices/sdi/data/clean_text.h"
#include "model/utf8_text.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

std::string cleanText(std::string_view text) { return validUtf8(text); }

namespace {

// Stops at the first malformed text. Numbers, booleans and null hold no text and pass.
bool wellFormed(const Json& value)
{
    if (value.is_string())
        return isValidUtf8(value.get_ref<const std::string&>());
    if (value.is_array())
        return std::all_of(value.begin(), value.end(), [](const Json& element) { return wellFormed(element); });
    if (value.is_object())
        for (const auto& [name, member] : value.items())
            if (!isValidUtf8(name) || !wellFormed(member))
                return false;
    return true;
}

Json cleaned(const Json& value)
{
    if (value.is_string())
        return cleanText(value.get_ref<const std::string&>());
    if (value.is_array()) {
        // Created explicitly as an array, since a default Json is null and an empty array would
        // otherwise change type.
        Json out = Json::array();
        for (const Json& element : value)
            out.push_back(cleaned(element));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        // Two damaged names that become equal once repaired share one member, and the later value
        // wins.
        for (const auto& [name, member] : value.items())
            out[cleanText(name)] = cleaned(member);
        return out;
    }
    return value;
}

}  // namespace

Json cleanJson(const Json& value) { return wellFormed(value) ? value : cleaned(value); }

}  // namespace kvn::sdi
