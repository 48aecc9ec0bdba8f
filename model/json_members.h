#pragma once
// Reading one member of a stored JSON object into a field: a missing member
// or one of another type keeps the field's value (the default).
#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>

namespace kvn {

template <class T>
void readMember(const nlohmann::json& object, const char* key, T& field)
{
    const auto it = object.find(key);
    if (it == object.end())
        return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean())
            field = it->template get<bool>();
    } else if constexpr (std::is_same_v<T, double>) {
        if (it->is_number())
            field = it->template get<double>();
    } else {
        if (it->is_string())
            field = it->template get<std::string>();
    }
}

}  // namespace kvn
