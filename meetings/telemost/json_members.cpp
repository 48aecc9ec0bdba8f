/*
 * Finds a member through one function that falls back to a shared null value, so the typed readers
 * only have to check the type of what they get.
 */
#include "meetings/telemost/json_members.h"

#include <nlohmann/json.hpp>

namespace kvn::telemost {

const Json& memberOf(const Json& object, const char* key)
{
    // Static because callers receive a reference to it. A found member is instead a reference into
    // the object and lasts no longer than that.
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

std::string textMember(const Json& object, const char* key)
{
    const Json& value = memberOf(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::optional<bool> flagMember(const Json& object, const char* key)
{
    const Json& value = memberOf(object, key);
    return value.is_boolean() ? std::optional<bool>(value.get<bool>()) : std::nullopt;
}

}  // namespace kvn::telemost
