#pragma once
// Reading the service's JSON without exceptions: a missing or wrongly typed
// member reads as empty. Include in .cpp files only (full JSON header).
#include <nlohmann/json.hpp>
#include <string>

namespace kvn::teams {

// The member `key` of an object; null for anything else.
inline const nlohmann::json& memberOf(const nlohmann::json& object, const char* key)
{
    static const nlohmann::json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it != object.end() ? *it : none;
}

// A string member; empty when absent or of another type.
inline std::string textOf(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = memberOf(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Compact, keys sorted, invalid UTF-8 replaced.
inline std::string compactJson(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kvn::teams
