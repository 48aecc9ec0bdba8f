/*
 * Reads typed values out of a JSON argument and answers errors as JSON. A caller first gets the
 * object and checks the error text, then asks for members by key; a missing member or one of the
 * wrong type yields the fallback, or false or an empty string.
 */
#include "devices/sdi/hook_args.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn::sdi::hooks {

std::string errorJson(const std::string& text)
{
    return dumpJson(Json{{"error", text}});
}

Json argumentObject(const std::string& arg, std::string& error)
{
    // A parse failure and valid JSON that is no object both end at the same error below.
    try {
        Json j = parseJson(arg);
        if (j.is_object())
            return j;
    } catch (const std::exception&) {
    }
    error = "bad json";
    return nullptr;
}

double number(const Json& j, const char* key, double fallback)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

int integer(const Json& j, const char* key, int fallback)
{
    const double value = number(j, key, fallback);
    // Clamped before the cast, since converting an out-of-range double to int is undefined; 3e9
    // becomes 2147483647.
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0)) : fallback;
}

bool flag(const Json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

std::string text(const Json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace kvn::sdi::hooks
