#pragma once
// Reading the service's JSON: a missing key, or a container that is no
// object, reads as null; a value of another type reads as the default.
#include "model/json.h"

#include <nlohmann/json.hpp>
#include <string>

namespace kvn::mtslink {

inline const Json& member(const Json& object, const char* key)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

inline std::string text(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

inline bool flag(const Json& object, const char* key, bool otherwise)
{
    const Json& value = member(object, key);
    return value.is_boolean() ? value.get<bool>() : otherwise;
}

}  // namespace kvn::mtslink
